'use strict';
// A journal long enough to be read in parts, in the real window: the newest
// dreams are drawn at once, the screens that need every dream say how far
// the reading is, a dream saved meanwhile is kept together with every older
// one, and after a restart the older dreams are stored exactly as before.
// The automation build answers each part late (VELUNE_TEST_PART_DELAY_MS),
// so the reading lasts long enough to act during it.

const test = require('node:test');
const assert = require('node:assert/strict');
const { By } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

const COUNT = 4500;

// The same list every time: accents, dashes and quotes in titles and
// bodies, one night per dream from 2012 on.
const GENERATE = `
  const list = [];
  const day = 86400000, start = Date.UTC(2012, 0, 1, 8);
  for (let i = 0; i < args[0]; i++) {
    const created = start + i * day;
    list.push({
      id: 'gen-' + i, created, date: new Date(created).toISOString().slice(0, 10),
      title: 'Noche ' + (i + 1) + ' — «el río»',
      body: '<p>Caminaba por la estación ' + i + '; la niña decía: «todavía no».</p>',
      syms: ['agua'], personajes: [], claridad: i % 4, impacto: 0, tipo5: null, tipo5mix: [], polo: null,
      karmico: i % 7 === 0, luminoso: false, recurrente: false, pesadilla: false,
      sueno: true, astral: false, vision: false, vidapasada: false, mensaje: false, experiencia: false
    });
  }
  return list;`;

test('a long journal read in parts', async (t) => {
  let app = await launchApp();
  const dirs = app.dirs;
  const ready = (a) => waitFor(() => a.page('return typeof symbols !== "undefined" && symbols.length > 0 && !!document.getElementById("f-body");'),
    { what: 'the editor', timeout: 30000 });
  const text = (a, css) => a.page('const e = document.querySelector(args[0]); return e ? e.textContent : null;', css);
  const LOADING = /^Cargando tu diario… [\d.]+ de 4\.?500 sueños$/;

  try {
    await ready(app);
    const saved = await app.page(`dreams = (() => { ${GENERATE} })(); return await saveDreams();`, COUNT);
    assert.equal(saved, true, 'the generated journal is saved');
    await app.closeWindow();

    app = await launchApp({ dirs, env: { VELUNE_TEST_PART_DELAY_MS: '800' } });
    const { driver } = app;
    const title = 'Escrito mientras se leía el diario';

    await t.test('the newest dreams are drawn while the diary and the summary say how far the reading is', async () => {
      await ready(app);
      await waitFor(async () => (await text(app, '#hoy-list .e-title')) === 'Noche 4500 — «el río»',
        { what: 'the newest dream on Today' });
      await driver.findElement(By.css('nav [data-screen="diario"]')).click();
      const note = await waitFor(async () => {
        const shown = await text(app, '#diario-list .journal-loading');
        return shown && LOADING.test(shown) ? shown : null;
      }, { what: 'the diary to say it is loading' });
      assert.match(note, LOADING);
      assert.equal(await app.page('return document.querySelectorAll("#diario-list .e-title").length;'), 0,
        'no card of a partial journal');
      assert.match(await text(app, '#pano-grid'), LOADING);
    });

    await t.test('a dream saved meanwhile is kept with every older dream', async () => {
      await driver.findElement(By.css('nav [data-screen="hoy"]')).click();
      await driver.findElement(By.id('f-title')).sendKeys(title);
      await driver.findElement(By.id('f-body')).sendKeys('Las puertas se abrían solas.');
      await driver.findElement(By.id('save-btn-main')).click();
      assert.match(await text(app, '#pano-grid'), LOADING, 'the save was asked for while the journal was still being read');
      await waitFor(async () => (await text(app, '#hoy-list .e-title')) === title, { what: 'the new dream on Today' });
      await waitFor(async () => !LOADING.test((await text(app, '#pano-grid')) || ''), { what: 'the reading to end', timeout: 30000 });
      const counters = await app.page('return [...document.querySelectorAll("#pano-grid .pano-n")].map((e) => e.textContent);');
      assert.equal(counters[0], '4501');
      await driver.findElement(By.css('nav [data-screen="diario"]')).click();
      await waitFor(async () => (await text(app, '#diario-list .e-title')) === title, { what: 'the diary to list the new dream first' });
      await app.closeWindow();
    });

    await t.test('after a restart the journal holds the older dreams exactly as stored and the new one', async () => {
      app = await launchApp({ dirs });
      await ready(app);
      const check = await app.page(`
        const stored = await storage.get(profileKey('dreams'));
        const list = JSON.parse(stored.value);
        const generated = (() => { ${GENERATE} })();
        return { count: list.length, older: JSON.stringify(list.slice(0, args[0])) === JSON.stringify(generated),
                 last: list[list.length - 1].title };`, COUNT);
      assert.deepEqual(check, { count: COUNT + 1, older: true, last: title });
    });
  } finally {
    await app.quit();
  }
});
