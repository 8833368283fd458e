'use strict';
// The statistics screen in the real window: a journal restored through the
// settings' file chooser, its figures read on the screen, each kind of mark
// clicked (or reached by keyboard) opening the diary on exactly its dreams,
// and the tables holding the charts' numbers.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { By, Key } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

const addDays = (iso, n) => new Date(Date.parse(iso + 'T00:00:00Z') + n * 86400000).toISOString().slice(0, 10);

// Five dreams around `today`; the oldest lies outside the last twelve months.
function journal(today) {
  const d = (n) => addDays(today, -n);
  return [
    { id: 'hoy', created: 5, date: today, title: 'Hoy uno', syms: ['agua'], tipo5: 'paz', lucidez: 2, claridad: 3 },
    { id: 'ayer', created: 4, date: d(1), title: 'Ayer', syms: ['Agua'], personajes: ['madre'], pesadilla: true },
    { id: 'ante', created: 3, date: d(2), title: 'Anteayer', tipo5: 'ira', recurrente: true, claridad: 3, impacto: 2 },
    { id: 'cuarenta', created: 2, date: d(40), title: 'Hace cuarenta', syms: ['fuego'], personajes: ['Madre'], tipo5: 'paz' },
    { id: 'antiguo', created: 1, date: d(400), title: 'Antiguo', syms: ['agua'], tipo5: 'paz' }
  ];
}

test('the statistics screen in one session', async (t) => {
  const app = await launchApp();
  const { driver } = app;
  const $ = (css) => driver.findElement(By.css(css));
  const titles = () => app.page(`return [...document.querySelectorAll('#diario-list .e-title')].map((e) => e.textContent).sort();`);
  const chips = () => app.page(`return [...document.querySelectorAll('#filters .fchip.act')].map((c) => c.firstChild.textContent);`);
  const openStats = async () => {
    await (await $('nav [data-screen="estadisticas"]')).click();
    await waitFor(() => app.page(`return document.getElementById('estadisticas').classList.contains('active') && !!document.querySelector('#st-elementos svg');`), { what: 'the statistics screen' });
  };
  const inDiary = (want, what) =>
    waitFor(async () => JSON.stringify(await titles()) === JSON.stringify([...want].sort()) &&
      (await app.page(`return document.getElementById('diario').classList.contains('active');`)), { what });

  try {
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0 && !!document.getElementById("restore-file");'), { what: 'the page' });
    const today = await app.page('return todayISO();');
    const dreams = journal(today);
    const byId = (ids) => dreams.filter((d) => ids.includes(d.id)).map((d) => d.title);

    await t.test('a journal restored through the chooser', async () => {
      const file = path.join(app.dirs.root, 'estadisticas.json');
      fs.writeFileSync(file, JSON.stringify({ version: 7, profile: 'default', dreams, symbols: [], people: [], reference: [], cfg: {} }));
      await (await $('nav [data-screen="ajustes"]')).click();
      await (await $('#restore-file')).sendKeys(file);
      await waitFor(() => app.page(`return dreams.length === 5 && document.getElementById('hoy').classList.contains('active');`), { what: 'the import' });
    });

    await t.test('the screen reads the figures of the journal', async () => {
      await openStats();
      const readings = await app.page(`return [...document.querySelectorAll('.st-read')].map((p) => p.textContent);`);
      assert.match(readings[1], /^Racha actual: 3 noches, hasta hoy\. La más larga: 3 noches, del /);
      assert.equal(readings[2], 'De 4 sueños, el 25 % fueron lúcidos, el 25 % pesadillas y el 25 % recurrentes.');
      assert.equal(readings[3], 'Lo que más vuelve: el símbolo «agua» (2 sueños) y el personaje «madre» (2 sueños).');
      assert.equal(readings[5], 'Predomina Paz (Agua): el 50 % de los sueños; 1 sueño sin elemento.');
      // Dreams per month, grouped here from the dates.
      const perMonth = {};
      for (const d of dreams.slice(0, 4)) perMonth[d.date.slice(0, 7)] = (perMonth[d.date.slice(0, 7)] || 0) + 1;
      const bars = await app.page(`return Object.fromEntries([...document.querySelectorAll('#st-meses .st-mark')].map((m) => [m.dataset.period, Number(m.dataset.value)]));`);
      assert.deepEqual(bars, perMonth);
      assert.equal(await app.page(`return document.body.innerHTML.includes('NaN');`), false);
    });

    // Each kind of mark, the dreams it counts, and the chips the diary shows.
    const month = today.slice(0, 7);
    const monthIds = dreams.slice(0, 4).filter((d) => d.date.slice(0, 7) === month).map((d) => d.id);
    const yesterdayMonth = addDays(today, -1).slice(0, 7);
    const MARKS = [
      ['the month of today', `#st-meses .st-mark[data-period="${month}"]`, monthIds],
      ['the night of yesterday', `night ${addDays(today, -1)}`, ['ayer']],
      ['the nightmares of yesterday\'s month', `#st-naturalezas .st-mark[data-kind="nightmare"][data-period="${yesterdayMonth}"]`, ['ayer']],
      ['the symbol agua', '#st-nombres .st-mark[data-sym="agua"]', ['hoy', 'ayer']],
      ['the person madre', '#st-nombres .st-mark[data-person="madre"]', ['ayer', 'cuarenta']],
      ['the element Paz', '#st-elementos .st-mark[data-tipo5="paz"]', ['hoy', 'cuarenta']]
    ];
    // A click in the middle of a night's cell of the calendar strip.
    const clickNight = async (iso) => {
      const at = await app.page(`
        for (const svg of document.querySelectorAll('#st-constancia svg[data-heat]')) {
          const [start, first, last, left, top, cell, size] = svg.getAttribute('data-heat').split(' ');
          if (args[0] < first || args[0] > last) continue;
          svg.scrollIntoView({ block: 'center' });
          const n = Math.round((Date.parse(args[0]) - Date.parse(start)) / 86400000);
          const box = svg.getBoundingClientRect();
          const k = box.width / Number(svg.getAttribute('width'));
          return { index: [...document.querySelectorAll('#st-constancia svg[data-heat]')].indexOf(svg),
            x: Math.round((Number(left) + Math.floor(n / 7) * Number(cell) + Number(size) / 2) * k - box.width / 2),
            y: Math.round((Number(top) + (n % 7) * Number(cell) + Number(size) / 2) * k - box.height / 2) };
        }
        return null;`, iso);
      assert.ok(at, `a strip holding ${iso}`);
      const svg = (await driver.findElements(By.css('#st-constancia svg[data-heat]')))[at.index];
      await driver.actions().move({ origin: svg, x: at.x, y: at.y }).click().perform();
    };
    for (const [what, sel, ids] of MARKS) {
      await t.test(`a click on ${what} opens exactly its dreams`, async () => {
        await openStats();
        if (sel.startsWith('night ')) {
          await clickNight(sel.slice(6));
          await inDiary(byId(ids), what);
          return;
        }
        // A mark drawn as a group is met on its bar, where the pointer sees it.
        const group = await app.page(`return document.querySelector(args[0]).tagName === 'g';`, sel);
        await (await $(group ? `${sel} rect:not(.st-hit):not(.st-track)` : sel)).click();
        await inDiary(byId(ids), what);
      });
    }

    await t.test('the chip of the months is removed by its ✕, leaving the rest of the filter', async () => {
      const MESES = ['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio', 'julio', 'agosto', 'septiembre', 'octubre', 'noviembre', 'diciembre'];
      const words = (ym) => `${MESES[Number(ym.slice(5)) - 1]} de ${Number(ym.slice(0, 4))}`;
      const first = new Date(Date.UTC(Number(month.slice(0, 4)), Number(month.slice(5)) - 12, 1)).toISOString().slice(0, 7);
      // Twelve months from January are one calendar year, and the chip says so.
      const span = first.endsWith('-01') ? `año ${Number(first.slice(0, 4))}` : `de ${words(first)} a ${words(month)}`;
      assert.deepEqual(await chips(), ['Paz', span]);
      await (await $('#filters .fchip.act.m button')).click();
      await inDiary(byId(['hoy', 'cuarenta', 'antiguo']), 'every Paz dream');
      assert.deepEqual(await chips(), ['Paz']);
    });

    await t.test('by keyboard: a table opens with Enter, a bar opens the diary with Enter', async () => {
      await openStats();
      const button = await $('#st-meses .st-table-btn');
      await button.sendKeys(Key.ENTER);
      await waitFor(() => app.page(`return !document.getElementById('st-t-meses').hidden && !!document.querySelector('#st-t-meses table caption');`), { what: 'the table' });
      assert.equal(await button.getAttribute('aria-expanded'), 'true');
      await (await $(`#st-meses .st-mark[data-period="${month}"]`)).sendKeys(Key.ENTER);
      await inDiary(byId(monthIds), 'the month by keyboard');
    });

    await t.test('every table holds the numbers of its chart', async () => {
      await openStats();
      const got = await app.page(`
        for (const b of document.querySelectorAll('.st-table-btn[aria-expanded="false"]')) b.click();
        const rows = (id, t = 0) => [...document.querySelectorAll('#st-' + id + ' table')[t].querySelectorAll('tbody tr')].map((r) => [...r.children].map((c) => c.textContent));
        const marks = (sel) => [...document.querySelectorAll(sel)];
        return {
          months: [marks('#st-meses .st-mark').map((m) => m.dataset.value), rows('meses').filter((r) => r[1] !== '0').map((r) => r[1])],
          shares: [marks('#st-meses text[data-share]').map((m) => m.dataset.share), rows('meses').map((r) => r[4])],
          nights: [marks('#st-constancia path.st-heat').flatMap((p) => p.dataset.days.split(' ').map((n) => n.replace(':', ' '))).sort(), rows('constancia', 1).map((r) => r[0] + ' ' + r[1]).sort()],
          names: [marks('#st-nombres .st-mark').map((m) => (m.dataset.sym || m.dataset.person) + ' ' + m.dataset.value), rows('nombres', 0).concat(rows('nombres', 1)).map((r) => r.join(' '))],
          ratings: [marks('#st-valoraciones .st-mark').map((m) => m.dataset.clar + ' ' + m.dataset.imp), rows('valoraciones').filter((r) => r[1] !== '0').map((r) => r[2] + ' ' + r[3])],
          elements: [marks('#st-elementos g[data-value]').map((m) => m.dataset.count + ' ' + m.dataset.value), rows('elementos').map((r) => r[1] + ' ' + r[2])]
        };`);
      for (const [name, [chart, table]] of Object.entries(got)) assert.deepEqual(chart, table, name);
      assert.deepEqual(got.names[1], ['agua 2', 'fuego 1', 'madre 2']);
    });

    await t.test('"Todo" tells the years apart and reaches the oldest dream', async () => {
      await (await driver.findElement(By.xpath('//div[@id="st-periods"]/button[text()="Todo"]'))).click();
      await waitFor(() => app.page(`return document.querySelector('#st-periods [aria-pressed="true"]').textContent === 'Todo';`), { what: 'the period' });
      assert.match(await app.page(`return document.querySelectorAll('.st-read')[2].textContent;`), /^De 5 sueños/);
      await clickNight(addDays(today, -400));
      await inDiary(['Antiguo'], 'the oldest night');
    });
  } finally {
    await app.quit();
  }
});
