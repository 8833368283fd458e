'use strict';
// Damaged values in a real journal: a list or settings record that no longer
// parses is kept aside before anything is written over it, the user is told
// at start what was found and where the copy is, the first dream saved
// through the interface loses none of the original bytes, and entries that
// are not records stay in the stored list while the screens show the rest.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { By } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

// What each key holds when the journal is opened again.
const BAD = {
  dj_default_dreams: '[{"id":"a","created":1,"date":"2024-05-01","title":"Mar de noche"},{"id":"b","title":"La casa sin pu',
  dj_default_symbols: '{}',
  dj_default_people: '42',
  dj_default_cfg: 'null',
};
const STRAYS = '[{"id":"r1","created":1,"date":"2024-05-01","title":"Primero"},42,null,"x",[1],{"id":"r2","created":2,"date":"2024-05-02","title":"Segundo"}]';

// A personal dictionary from a hand-made backup: entries without a term.
const REF_STRAYS = '[{"termino":"Faro propio","texto":"guía"},{"texto":"sin término"},{"termino":"","texto":"vacío"},{"termino":7}]';

const stored = (app, key) => app.page('const r = await storage.get(args[0]); return r ? r.value : null;', key);
const noticeTexts = (app) => app.page('return Array.from(document.querySelectorAll("#start-notices .sn-text"), (e) => e.textContent);');
const press = async (app, element) => {
  await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
  await element.click();
};

// Writes a dream through the editor and waits until the store holds `title`.
async function saveDreamTitled(app, title, key) {
  const field = await app.driver.findElement(By.id('f-title'));
  await press(app, field);
  await field.clear();
  await field.sendKeys(title);
  await press(app, await app.driver.findElement(By.id('save-btn-main')));
  await waitFor(async () => (await app.page('return memOnly;')) || ((await stored(app, key)) || '').includes(title), {
    what: `the dream "${title}" saved or refused`,
  });
}

describe('a journal with damaged values, opened again', () => {
  let app;
  let copied;
  before(async () => {
    const first = await launchApp();
    await waitFor(() => first.page('return symbols.length > 0;'), { what: 'the first start' });
    await first.page(
      'for (const [k, v] of Object.entries(args[0])) await storage.set(k, v); return true;',
      { ...BAD, dj_Restos_dreams: STRAYS, dj_Restos_reference: REF_STRAYS, dj_profiles: '["default","Restos"]' },
    );
    await first.closeWindow();
    app = await launchApp({ dirs: first.dirs });
    await waitFor(async () => (await noticeTexts(app)).length === 4, { what: 'four notices' });
  });
  after(() => app.quit());

  test('each damaged value is named, and its bytes are kept where the notice says', async () => {
    const texts = await noticeTexts(app);
    const opening = [
      'La lista de sueños de «Principal» estaba dañada y no se pudo leer',
      'La biblioteca de símbolos de «Principal» estaba dañada y no se pudo leer',
      'La lista de personajes de «Principal» estaba dañada y no se pudo leer',
      'Los ajustes de «Principal» estaban dañados y no se pudieron leer',
    ];
    texts.forEach((t, i) => assert.ok(t.startsWith(opening[i]), t));
    // Until the host can set a value aside, the copy fails and the value is
    // protected instead; both outcomes keep every byte.
    copied = texts[0].includes('Se guardó una copia intacta en «');
    const keys = Object.keys(BAD);
    if (copied) {
      const paths = await app.page('return Array.from(document.querySelectorAll("#start-notices .sn-path"), (e) => e.textContent);');
      assert.equal(paths.length, 4);
      paths.forEach((p, i) => {
        assert.ok(p.startsWith(app.dirs.data + path.sep), p);
        assert.equal(fs.readFileSync(p, 'utf8'), BAD[keys[i]], `the copy of ${keys[i]}`);
      });
      // Seeded only after the copy: the copy holds the old text, not the seeds.
      assert.equal(JSON.parse(await stored(app, 'dj_default_symbols')).length, 16);
      assert.equal(JSON.parse(await stored(app, 'dj_default_people')).length, 8);
    } else {
      for (const t of texts) assert.match(t, /tampoco se pudo guardar una copia aparte \(.+\)\. Para no perder/);
      for (const k of keys) assert.equal(await stored(app, k), BAD[k], `${k} is untouched`);
      assert.equal(await app.page('return symbols.length;'), 0, 'nothing seeded over an uncopied list');
    }
  });

  test('the first dream saved through the editor loses none of the old bytes', async () => {
    await saveDreamTitled(app, 'Después del daño', 'dj_default_dreams');
    if (copied) {
      assert.deepEqual(JSON.parse(await stored(app, 'dj_default_dreams')).map((d) => d.title), ['Después del daño']);
      assert.equal(await app.page('return memOnly;'), false);
    } else {
      assert.equal(await stored(app, 'dj_default_dreams'), BAD.dj_default_dreams);
      assert.equal(await app.page('return !document.getElementById("memonly-banner").hidden;'), true);
    }
  });

  test('a list holding entries that are not records: the screens show the records, saves keep the rest', async () => {
    const d = app.driver;
    await press(app, await d.findElement(By.id('topbar-profile-btn')));
    const items = await d.findElements(By.css('#topbar-profile-dropdown .tpd-item'));
    let chosen = false;
    for (const item of items) if ((await item.getAttribute('textContent')).trim() === 'Restos') { await press(app, item); chosen = true; break; }
    assert.ok(chosen, 'the profile is offered');
    await waitFor(() => app.page('return activeProfile === "Restos" && symbols.length > 0;'), { what: 'the profile Restos' });

    await saveDreamTitled(app, 'Tercero', 'dj_Restos_dreams');
    const after = JSON.parse(await stored(app, 'dj_Restos_dreams'));
    assert.deepEqual(after.slice(0, 6), JSON.parse(STRAYS), 'the old entries, strays in place');
    assert.equal(after[6].title, 'Tercero');

    await press(app, await d.findElement(By.css('[data-screen="diario"]')));
    await waitFor(async () => (await d.findElements(By.css('#diario .card.entry'))).length === 3, { what: 'three cards in the diary' });

    await press(app, await d.findElement(By.css('[data-screen="diccionario"]')));
    const terms = await waitFor(async () => {
      const shown = await app.page(`return [...document.querySelectorAll('#dict-results .dw-term')].map((e) => e.textContent);`);
      return shown.length > 0 && shown;
    }, { what: 'the dictionary' });
    assert.ok(terms.includes('Faro propio'));
    assert.deepEqual(terms.filter((t) => t.trim() === '' || t === 'undefined' || t === '7'), []);
    assert.equal(await stored(app, 'dj_Restos_reference'), REF_STRAYS, 'the entries stay stored as they were');
  });
});

// The same damage where no copy can be kept: the folder for copies is taken
// by a file. What could not be kept aside must not be written over.
describe('a damaged journal whose copies cannot be kept aside', () => {
  const LIST = '["default","Viajes","Sueños de agua"';   // cut short on the disk
  let app;
  let files;
  before(async () => {
    const first = await launchApp();
    await waitFor(() => first.page('return symbols.length > 0;'), { what: 'the first start' });
    await first.page('await storage.set("dj_profiles", args[0]); await storage.set("dj_default_people", "42"); return true;', LIST);
    await first.closeWindow();
    const aside = path.join(first.dirs.data, 'com.tessaluna.velune', 'apartados');
    fs.rmSync(aside, { recursive: true, force: true });
    fs.writeFileSync(aside, 'no soy una carpeta');
    files = fs.mkdtempSync(path.join(first.dirs.root, 'archivos-'));
    // A save dialog, should one be shown, is cancelled.
    const dialogs = fs.mkdtempSync(path.join(first.dirs.root, 'dialogos-'));
    fs.writeFileSync(path.join(dialogs, 'chooser.answer'), 'cancel\n');
    app = await launchApp({ dirs: first.dirs, env: { VELUNE_TEST_DIALOG_DIR: dialogs } });
    await waitFor(async () => (await noticeTexts(app)).length === 2, { what: 'the notices' });
  });
  after(() => app.quit());

  test('importing a backup of a profile not on the list leaves the unread list as it was', async () => {
    assert.ok((await noticeTexts(app)).some((t) => /^La lista de perfiles .*no se pudo leer, y tampoco se pudo guardar una copia aparte/.test(t)));
    const file = path.join(files, 'tercero.json');
    fs.writeFileSync(file, JSON.stringify({ version: 7, profile: 'Tercero', dreams: [{ id: 't1', created: 1, date: '2024-05-01', title: 'Isla' }] }));
    await press(app, await app.driver.findElement(By.css('[data-screen="ajustes"]')));
    await app.driver.findElement(By.id('restore-file')).sendKeys(file);
    const into = await waitFor(async () => {
      const buttons = await app.driver.findElements(By.css('#choice-buttons button'));
      for (const b of buttons) if ((await b.getText()) === 'Importar en «Tercero»') return b;
      return false;
    }, { what: 'the question of the profile' });
    await into.click();
    const said = await waitFor(async () => {
      const text = await app.page('return document.getElementById("data-stat").textContent;');
      return text.startsWith('No se importó') && text;
    }, { what: 'the import to answer' });
    assert.equal(said, 'No se importó la copia: la lista de tus perfiles no se pudo leer, y añadirle «Tercero» borraría los demás. Tu diario no ha cambiado.');
    assert.equal(await stored(app, 'dj_profiles'), LIST);
    assert.equal(await stored(app, 'dj_Tercero_dreams'), null);
    assert.equal(await app.page('return activeProfile;'), 'default');
  });

  test('a backup is refused while a list could not be read, and says which', async () => {
    assert.ok((await noticeTexts(app)).some((t) => /^La lista de personajes de «Principal» estaba dañada y no se pudo leer/.test(t)));
    await press(app, await app.driver.findElement(By.css('#ajustes .aj-backup button')));
    const said = await waitFor(async () => {
      const text = await app.page('return document.getElementById("backup-stat").textContent;');
      return text !== '' && text;
    }, { what: 'the export to answer' });
    assert.equal(said, 'No se ha hecho la copia: no se pudo leer la lista de personajes, y la copia saldría sin ello. Cierra Velune y vuelve a abrirlo para intentarlo de nuevo.');
    assert.equal(await stored(app, 'dj_default_people'), '42');
  });
});
