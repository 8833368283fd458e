'use strict';
// What a first week of writing leans on, in the real window: a deleted dream
// comes back with "Deshacer" (by keyboard too) as the very same record, and
// lucidity is marked in the editor and found by the diary's filter.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { By } = require('selenium-webdriver');
const { ROOT, TITLE, launchApp, waitFor } = require('./harness');

const SEND_KEYS = path.join(process.env.VELUNE_BUILD_DIR || path.join(ROOT, 'build'), 'send-keys');

function pressKeys(...chords) {
  const result = spawnSync(SEND_KEYS, [TITLE, ...chords], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`send-keys failed: ${result.stderr}`);
}

const ready = (app) =>
  waitFor(() => app.page('return !!document.getElementById("f-body") && !!document.querySelector("#luc-row button")'), {
    what: 'the editor to be drawn',
  });

const storedDreams = (app) =>
  app.page('const r = await storage.get(profileKey("dreams")); return r ? JSON.parse(r.value) : [];');

// Opening a dream scrolls the editor smoothly into view; the click waits
// until the button has settled where a user would find it.
const press = async (app, element) => {
  for (let attempt = 0; ; attempt++) {
    await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center", behavior: "instant" })', element);
    try {
      return await element.click();
    } catch (e) {
      if (attempt >= 20 || e.name !== 'ElementNotInteractableError') throw e;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
};

const clickButton = async (app, container, label) => {
  const buttons = await app.driver.findElements(By.css(`#${container} button`));
  for (const b of buttons) if ((await b.getText()).trim() === label) return press(app, b);
  throw new Error(`no button "${label}" in #${container}`);
};

async function writeDream(app, title, before = async () => {}) {
  const count = (await storedDreams(app)).length;
  const field = app.driver.findElement(By.id('f-title'));
  await press(app, field);
  await field.sendKeys(title);
  await before();
  await press(app, app.driver.findElement(By.id('save-btn-main')));
  await waitFor(async () => (await storedDreams(app)).length === count + 1, { what: `"${title}" to be stored` });
}

const toast = (app) =>
  app.page(`const t = document.getElementById('undo-toast');
    const b = document.getElementById('undo-btn');
    return { shown: getComputedStyle(t).display !== 'none', text: document.getElementById('undo-text').textContent,
             live: t.getAttribute('aria-live'), focused: document.activeElement === b, button: !b.hidden };`);

describe('a week of writing', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await ready(app);
  });
  after(() => app.quit());

  test('lucidity is marked in the editor, stored as lucidez and found by the "Lúcidos" filter', async () => {
    const labels = await app.page('return [...document.querySelectorAll("#luc-row button")].map((b) => b.textContent);');
    assert.deepEqual(labels, ['Ninguna', 'Leve', 'Media', 'Alta']);
    await writeDream(app, 'Vuelo sobre el puerto', () => clickButton(app, 'luc-row', 'Media'));
    await writeDream(app, 'La cocina de la abuela');
    const stored = await storedDreams(app);
    assert.deepEqual(stored.map((d) => [d.title, d.lucidez]), [['Vuelo sobre el puerto', 2], ['La cocina de la abuela', 0]]);

    // The card carries the chip, and the filter keeps only the lucid dream.
    await press(app, app.driver.findElement(By.css('.nav-btn[data-screen="diario"]')));
    await waitFor(() => app.page('return document.querySelectorAll("#diario .card.entry").length === 2'), { what: 'the diary' });
    await clickButton(app, 'diario', 'Lúcidos');
    await waitFor(() => app.page('return document.querySelectorAll("#diario .card.entry").length === 1'), { what: 'the filter' });
    const card = await app.page('return document.querySelector("#diario .card.entry").textContent;');
    assert.match(card, /Vuelo sobre el puerto/);
    assert.match(card, /lucidez media/);
    await clickButton(app, 'diario', 'Lúcidos');

    // Opening it shows the mark; a changed mark is written back.
    await app.page(`openEditor(${JSON.stringify(stored[0].id)});`);
    await waitFor(() => app.page('return document.querySelector("#luc-row [aria-pressed=true]")?.textContent === "Media"'), {
      what: 'the stored mark in the editor',
    });
    await clickButton(app, 'luc-row', 'Alta');
    await press(app, app.driver.findElement(By.id('save-btn-main')));
    await waitFor(async () => (await storedDreams(app))[0].lucidez === 3, { what: 'the new mark to be stored' });
  });

  test('a deleted dream comes back with "Deshacer", by keyboard, as the same record in the same place', async () => {
    await writeDream(app, 'El tren sin vías');
    const before = await storedDreams(app);
    assert.equal(before.length, 3);
    const middle = before[1];

    await app.page(`openEditor(${JSON.stringify(middle.id)});`);
    await waitFor(() => app.page('return !document.getElementById("del-btn").hidden'), { what: 'the delete button' });
    await press(app, app.driver.findElement(By.id('del-btn')));
    await waitFor(async () => (await storedDreams(app)).length === 2, { what: 'the deletion to be stored' });
    const t = await toast(app);
    assert.deepEqual(t, { shown: true, text: 'Sueño borrado', live: 'polite', focused: true, button: true });

    // A real key press, through the window as a person's goes.
    pressKeys('Return');
    await waitFor(async () => (await storedDreams(app)).length === 3, { what: 'the dream to come back' });
    assert.deepEqual(await storedDreams(app), before);
    await waitFor(() => app.page('return document.querySelectorAll("#hoy-list .card.entry").length === 3'), { what: 'the list to show it' });
    assert.equal((await toast(app)).text, 'Sueño recuperado');
  });

  test('the way back stays offered for at least ten seconds', async () => {
    const before = await storedDreams(app);
    await app.page(`openEditor(${JSON.stringify(before[2].id)});`);
    await waitFor(() => app.page('return !document.getElementById("del-btn").hidden'), { what: 'the delete button' });
    await press(app, app.driver.findElement(By.id('del-btn')));
    await waitFor(async () => (await toast(app)).text === 'Sueño borrado', { what: 'the offer' });
    const shownAt = Date.now();
    await waitFor(async () => !(await toast(app)).shown, { timeout: 30000, interval: 200, what: 'the offer to end' });
    assert.ok(Date.now() - shownAt >= 10000, `offered for ${Date.now() - shownAt} ms`);
    assert.equal((await storedDreams(app)).length, 2);
  });

  test('a search says what it found, marks it (as text) and "Quitar filtros" brings the whole diary back', async () => {
    const long = 'Caminaba por una ciudad de escaleras y ventanas abiertas, sin saber adónde iba, '.repeat(3);
    await writeDream(app, '<b>Junto al río</b>', async () => {
      const body = app.driver.findElement(By.id('f-body'));
      await press(app, body);
      await body.sendKeys(long + 'hasta que llegué al Río <i>negro</i>.');
    });
    await press(app, app.driver.findElement(By.css('.nav-btn[data-screen="diario"]')));
    const found = () => app.page(`const box = document.getElementById('diary-found');
      return { shown: !box.hidden, count: document.getElementById('diary-found-count').textContent,
               cards: document.querySelectorAll('#diario-list .card.entry').length };`);
    await waitFor(async () => (await found()).cards === 3, { what: 'the whole diary' });
    assert.equal((await found()).shown, false);

    const search = app.driver.findElement(By.id('search'));
    await press(app, search);
    await search.sendKeys('rio');
    await waitFor(async () => (await found()).cards === 1, { what: 'the search' });
    assert.deepEqual(await found(), { shown: true, count: '1 sueño', cards: 1 });
    const marks = await app.page(`const card = document.querySelector('#diario-list .card.entry');
      return { marks: [...card.querySelectorAll('mark.hit')].map((m) => m.textContent),
               title: card.querySelector('.e-title').textContent, markup: card.querySelectorAll('b, i, img').length,
               excerpt: card.querySelector('.e-excerpt').textContent };`);
    assert.deepEqual(marks.marks, ['río', 'Río']);
    assert.equal(marks.title, '<b>Junto al río</b>');
    assert.equal(marks.markup, 0);
    assert.match(marks.excerpt, /^….*Río <i>negro<\/i>\.$/);

    // A filter on top: still counted; one button takes both away.
    await clickButton(app, 'diario', 'Lúcidos');
    await waitFor(async () => (await found()).count === '0 sueños', { what: 'the count of nothing' });
    await press(app, app.driver.findElement(By.id('diary-found-clear')));
    await waitFor(async () => (await found()).cards === 3, { what: 'the whole diary again' });
    assert.equal((await found()).shown, false);
    assert.equal(await app.page(`return document.getElementById('search').value + document.querySelectorAll('#filters [aria-pressed=true]').length;`), '0');
  });

  // Each choice, clicked as a user would: nothing in the classification
  // column moves, the chosen chip included.
  const CHOICES = [
    ['t5-row', 'paz'],
    ['t5-polo', 'pura'],
    ['t5-row', 'expansion'],
    ['nat-row', 'karmico'],
    ['sym-palette', 'luz'],
    ['sym-palette', 'máscara'],
    ['person-palette', 'maestro'],
    ['t5-row', 'paz'],
    ['t5-row', 'expansion'],
  ];
  test('choosing elements and chips moves no chip of the editor', async () => {
    await press(app, app.driver.findElement(By.css('.nav-btn[data-screen="hoy"]')));
    await ready(app);
    // Where every control of the column is, against the column's own top
    // (the meanings of the chosen symbols, last of the column, may grow).
    const layout = () => app.page(`const col = document.querySelector('.editor-meta-col');
      const top = col.getBoundingClientRect().top;
      const out = {};
      col.querySelectorAll('button, input').forEach((b) => {
        if (b.closest('#sym-dict')) return;
        const r = b.getBoundingClientRect();
        out[(b.closest('[id]') || col).id + ':' + (b.getAttribute('data-key') || b.id)] = [Math.round(r.left), Math.round(r.top - top), Math.round(r.width)];
      });
      return out;`);
    for (const [row, key] of CHOICES) {
      const target = await app.driver.findElement(By.css(`#${row} button[data-key="${key}"]`));
      const label = await target.getText();
      await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center", behavior: "instant" })', target);
      const before = await layout();
      const was = await target.getAttribute('aria-pressed');
      await target.click();
      await waitFor(() => app.page(`const b = [...document.querySelectorAll('#' + args[0] + ' button')].find((x) => x.getAttribute('data-key') === args[1]);
        return !!b && b.getAttribute('aria-pressed') !== args[2];`, row, key, was), { what: `"${label}" to change` });
      assert.deepEqual(await layout(), before, `after "${label}"`);
    }
  });

  test('the save button stays in view at the bottom of the window at every interface size', async () => {
    const d = app.driver;
    for (const size of ['lg', 'sm', 'md']) {
      await press(app, d.findElement(By.css('.nav-btn[data-screen="ajustes"]')));
      await press(app, d.findElement(By.css(`.design-size-btn[data-size="${size}"]`)));
      await press(app, d.findElement(By.css('.nav-btn[data-screen="hoy"]')));
      await waitFor(() => app.page('return document.getElementById("hoy").classList.contains("active");'), { what: 'the Today screen' });
      // Just after a save the button reads "✓ Guardado" and takes no click;
      // it is measured once it offers to save again.
      await waitFor(async () => (await d.findElement(By.id('save-btn-main')).getText()) === 'Guardar sueño', { what: 'the save button to be ready' });
      // With the top of the editor in view, the bar sits on the bottom edge
      // of the screen's scrolling region and nothing covers the button.
      const seen = await app.page(`document.getElementById('hoy').scrollTop = 0;
        await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
        const b = document.getElementById('save-btn-main').getBoundingClientRect();
        const bar = document.getElementById('editor-actions-main').getBoundingClientRect();
        const hit = document.elementFromPoint(b.left + b.width / 2, b.top + b.height / 2);
        const screen = document.getElementById('hoy').getBoundingClientRect();
        const over = hit ? (hit.id || hit.className || hit.tagName) : 'nothing';
        return { edge: Math.abs(screen.bottom - bar.bottom) <= 2, onTop: !!hit && hit.closest('button') === document.getElementById('save-btn-main'), over };`);
      const { over, ...where } = seen;
      assert.deepEqual(where, { edge: true, onTop: true }, `${size}: the button's middle shows ${over}`);
    }
  });
});
