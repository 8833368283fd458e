'use strict';
// The book and the nightly intention in the real window: every level and
// chapter opens from its card, an exercise becomes tonight's intention, and
// the next morning the Today screen shows it and keeps its mark.

const test = require('node:test');
const assert = require('node:assert/strict');
const { By, until } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

const started = (app) =>
  waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
    what: 'the active profile to load',
  });

// Brings the element to the middle of its column first, clear of the tab row
// that stays on top of the teachings column.
async function click(app, css) {
  const el = await app.driver.findElement(By.css(css));
  await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', el);
  await el.click();
}
const textOf = async (app, css) => (await app.driver.findElement(By.css(css))).getText();

// Clicks the button under `css` whose visible text is `label`.
async function clickLabelled(app, css, label) {
  for (const el of await app.driver.findElements(By.css(css))) {
    if ((await el.getText()).trim() === label) return el.click();
  }
  throw new Error(`no ${css} reads "${label}"`);
}

const LEVELS = {
  'I · Kármico': [
    ['nub-mirada', 'La mirada interior'],
    ['nub-transicion-final', 'La transición final'],
    ['nub-liberacion', 'Liberación'],
    ['nub-transicion-sueno', 'La transición del sueño'],
    ['recordar', 'Cómo recordar los sueños'],
    ['interpretar', 'La interpretación de los sueños'],
  ],
  'II · Lúcido': [
    ['nub-trabajando', 'Trabajando en los sueños'],
    ['nub-desdoblamiento', 'Desdoblamiento'],
    ['nub-despertar', 'Despertar'],
    ['intencion-noche', 'Trabajando en los sueños'],
  ],
  'III · Luminoso': [
    ['nub-interpretacion', 'La interpretación de los sueños'],
    ['ondas', 'Las ondas cerebrales'],
    ['meditacion', 'Meditación para dormir profundo'],
    ['art-lugar', 'Ensoñación: preparar el lugar adecuado'],
  ],
};

const banner = (app) =>
  app.page(`
    const slot = document.getElementById('intencion-banner-slot');
    const q = (s) => slot && slot.querySelector(s) ? slot.querySelector(s).textContent.trim() : null;
    return { head: q('.int-head'), texto: q('.int-texto'), state: q('.int-state'),
      names: slot ? [...slot.querySelectorAll('.int-btn')].map((b) => b.getAttribute('aria-label')) : [],
      offer: q('[data-action="open-intention-picker"]') };`);

test('the book by levels, the picker, and the intention the next morning', async () => {
  let app = await launchApp();
  const dirs = app.dirs;
  let chosen;
  try {
    await started(app);
    await click(app, '[data-screen="aprender"]');
    // The screen draws its tabs again with the quick reference a moment later;
    // once that is filled, the tab buttons stay put.
    await waitFor(() => app.page(`return document.querySelectorAll('#ens-quickref > *').length > 0;`), {
      what: 'the teachings screen to settle',
    });
    await click(app, '#ens-tabs button:nth-child(3)');
    await app.driver.wait(until.elementLocated(By.css('.ens-lvl-card')), 10000);

    for (const [level, cards] of Object.entries(LEVELS)) {
      for (const [key, title] of cards) {
        await click(app, '#ens-tabs button:nth-child(3)');
        await clickLabelled(app, '.ens-lvl-tab', level);
        const shown = await app.driver.findElements(By.css('.ens-lvl-card'));
        assert.equal(shown.length, cards.length, `${level} shows ${cards.length} cards`);
        // Scroll the column away from its top so that the opened view must bring it back.
        const scrolled = await app.page(`
          const col = document.getElementById('ensenanzas-main');
          col.scrollTop = 10000;
          return col.scrollTop;`);
        assert.ok(scrolled > 0, 'the level view is taller than its column');
        await (await app.driver.findElement(By.css(`.ens-lvl-card[data-key="${key}"]`))).click();
        const view = await app.page(`
          const body = document.getElementById('ensenanzas-body');
          const title = body.querySelector('.ens-chapter-title, .ens-d-title');
          return { title: title && title.textContent.trim(), top: document.getElementById('ensenanzas-main').scrollTop,
            exercises: body.querySelectorAll('.ens-ex-btn').length };`);
        assert.equal(view.title, title, `${level} · ${key}`);
        assert.equal(view.top, 0, `${key} opens at its top`);
        if (key === 'intencion-noche' || key === 'nub-trabajando') assert.equal(view.exercises, 9);
      }
    }

    // Tonight's intention, chosen from the picker.
    await click(app, '#ens-tabs button:nth-child(3)');
    await clickLabelled(app, '.ens-lvl-tab', 'II · Lúcido');
    await click(app, '.ens-lvl-card[data-key="intencion-noche"]');
    const buttons = await app.driver.findElements(By.css('.ens-ex-btn'));
    chosen = (await buttons[2].findElement(By.css('.ens-ex-text')).getText()).trim();
    await click(app, '.ens-ex-btn:nth-of-type(3)');
    const alert = await app.driver.wait(until.alertIsPresent(), 10000);
    assert.equal(await alert.getText(), 'Intención guardada para esta noche: ' + chosen);
    await alert.accept();
    // Stored under the night it belongs to: before six in the morning, the
    // evening before.
    const night = await app.page('return nocheISO();');
    const stored = await app.page(`return JSON.parse((await storage.get('velune_intenciones')).value);`);
    assert.deepEqual(stored, { [night]: { fecha: night, texto: chosen, estado: null } }, 'kept in the journal');

    await click(app, '[data-screen="hoy"]');
    await waitFor(async () => (await banner(app)).texto === chosen, { what: "tonight's banner" });
    assert.equal((await banner(app)).head, 'Esta noche tu intención es:');
    assert.equal((await banner(app)).offer, null, 'tonight has its intention');

    // The night passes, and the record now belongs to the night before, as
    // an earlier version kept it: under a key of its own in the web view's
    // local storage, which the start brings into the journal.
    const yesterday = await app.page(`
      const today = nocheISO();
      const [y, m, d] = today.split('-').map(Number);
      const yesterday = new Date(Date.UTC(y, m - 1, d - 1)).toISOString().slice(0, 10);
      const rec = JSON.parse((await storage.get('velune_intenciones')).value)[today];
      rec.fecha = yesterday;
      await storage.set('velune_intenciones', '{}');
      localStorage.setItem('velune_intencion_' + yesterday, JSON.stringify(rec));
      return yesterday;`);
    await app.closeWindow();

    app = await launchApp({ dirs });
    await started(app);
    await waitFor(async () => (await banner(app)).texto === chosen, { what: "last night's banner at start" });
    assert.deepEqual(await app.page(`return [JSON.parse((await storage.get('velune_intenciones')).value),
      Object.keys(localStorage).filter((k) => k.startsWith('velune_intencion_'))];`),
    [{ [yesterday]: { fecha: yesterday, texto: chosen, estado: null } }, []], 'brought into the journal, the old key gone');
    let seen = await banner(app);
    assert.deepEqual(seen, { head: 'Anoche tu intención era:', texto: chosen, state: '¿Lo lograste?', names: ['Lo logré', 'No se logró'],
      offer: 'Elegir la intención de esta noche' });

    await click(app, '#intencion-banner-slot .int-btn-ok');
    await waitFor(async () => (await banner(app)).state === '✓ Logrado', { what: 'the mark "ok"' });
    await click(app, '#intencion-banner-slot .int-btn-fail');
    await waitFor(async () => (await banner(app)).state === '○ No se logró', { what: 'the mark "fail"' });
    await app.closeWindow();

    app = await launchApp({ dirs });
    await started(app);
    await waitFor(async () => (await banner(app)).state === '○ No se logró', { what: 'the mark after a restart' });
    seen = await banner(app);
    assert.equal(seen.texto, chosen);

    // From the banner straight to the picker, and tonight's choice replaces
    // last night's in the banner.
    await click(app, '#intencion-banner-slot [data-action="open-intention-picker"]');
    await waitFor(() => app.page('return document.activeElement && document.activeElement.id === "ens-picker-h";'),
      { what: 'the picker, with the keyboard on its heading' });
    assert.deepEqual(await app.page(`return [document.querySelector('.screen.active').id, document.querySelectorAll('.ens-ex-btn').length,
      document.getElementById('ens-picker-h').textContent];`), ['ensenanzas', 9, '🌙 Elige la intención de esta noche']);
    await click(app, '.ens-ex-btn:nth-of-type(1)');
    const saved = await app.driver.wait(until.alertIsPresent(), 10000);
    await saved.accept();
    await click(app, '[data-screen="hoy"]');
    await waitFor(async () => (await banner(app)).head === 'Esta noche tu intención es:', { what: "tonight's banner" });
    assert.equal((await banner(app)).offer, null);
  } finally {
    await app.quit();
  }
});
