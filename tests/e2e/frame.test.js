'use strict';
// The page frame in the real window: first start, navigation, appearance that
// survives restarts and the wipe, and the legal documents.

const test = require('node:test');
const assert = require('node:assert/strict');
const { By, until } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

const started = (app) =>
  waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
    what: 'the active profile to load',
  });

// The applied theme and interface scale.
const appearance = (app) =>
  app.page(`
    const root = document.documentElement;
    return [root.getAttribute('data-theme'), getComputedStyle(root).getPropertyValue('--ui-scale').trim()];`);

// Which screens are shown and which navigation buttons are marked current.
const screens = (app) =>
  app.page(`return {
    shown: [...document.querySelectorAll('.screen.active')].map((s) => s.id),
    current: [...document.querySelectorAll('[data-screen][aria-current="true"]')].map((b) => b.dataset.screen),
    others: [...document.querySelectorAll('[data-screen]:not([aria-current="true"])')]
      .every((b) => b.getAttribute('aria-current') === 'false'),
  };`);

// Every key of the native journal store and of the web view's own storage.
const storedKeys = (app) =>
  app.page(`
    const journal = [];
    for (const kind of ['dreams', 'symbols', 'people', 'reference', 'cfg'])
      if (await storage.get('dj_default_' + kind)) journal.push('dj_default_' + kind);
    for (const key of ['dj_active_profile', 'dj_profiles'])
      if (await storage.get(key)) journal.push(key);
    return { journal, local: Object.keys(localStorage).sort() };`);

test('a fresh start seeds the default profile and writes nothing else', async () => {
  const app = await launchApp();
  try {
    await started(app);
    const keys = await storedKeys(app);
    assert.deepEqual(keys.journal.sort(), ['dj_default_people', 'dj_default_symbols']);
    assert.deepEqual(keys.local, []);
    const seeded = await app.page(`
      const syms = JSON.parse((await storage.get('dj_default_symbols')).value);
      const ppl = JSON.parse((await storage.get('dj_default_people')).value);
      return { syms: syms.map((s) => [s.name, s.source, s.evoc]), ppl: ppl.map((p) => [p.name, p.source]) };`);
    assert.equal(seeded.syms.length, 16);
    assert.equal(seeded.ppl.length, 8);
    assert.deepEqual(seeded.syms[0], ['bosque', 'default', '']);
    assert.ok(seeded.syms.every(([, source]) => source === 'default'));
    assert.ok(seeded.ppl.every(([, source]) => source === 'default'));
    assert.deepEqual(seeded.ppl.at(-1), ['niño/a', 'default']);

    assert.deepEqual(await appearance(app), ['dark', '1']);
    assert.deepEqual(await screens(app), { shown: ['hoy'], current: ['hoy'], others: true });
    assert.equal(await app.page('return memOnly;'), false);
  } finally {
    await app.quit();
  }
});

test('the router shows one screen and marks its button', async () => {
  const app = await launchApp();
  try {
    await started(app);
    const state = () => screens(app);
    const clicks = [
      ['diario', 'diario', 'diario'],
      ['aprender', 'ensenanzas', 'aprender'],
      ['sonidos-tab', 'audios', 'sonidos-tab'],
      ['diccionario', 'diccionario', 'diccionario'],
      ['ajustes', 'ajustes', 'ajustes'],
      ['hoy', 'hoy', 'hoy'],
    ];
    for (const [tag, screen, current] of clicks) {
      await app.driver.findElement(By.css(`[data-screen="${tag}"]`)).click();
      const got = await waitFor(async () => {
        const s = await state();
        return s.shown[0] === screen ? s : null;
      }, { what: `screen ${screen}` });
      assert.deepEqual(got, { shown: [screen], current: [current], others: true }, tag);
    }
    await app.page(`go('no-existe'); return true;`);
    assert.deepEqual((await state()).shown, []);
    // The teachings screen draws itself again 80 ms later; nothing may throw.
    const errors = await app.page(`
      const errors = [];
      addEventListener('error', (e) => errors.push(e.message));
      for (const id of ['hoy', 'diario', 'audios', 'ensenanzas', 'ajustes', 'diccionario']) go(id);
      await new Promise((r) => setTimeout(r, 200));
      return errors;`);
    assert.deepEqual(errors, []);
  } finally {
    await app.quit();
  }
});

test('theme and scale survive a restart and the wipe resets them', async () => {
  const first = await launchApp();
  await started(first);
  await first.page(`setAppTheme('light'); setAppScale('lg'); return true;`);
  await first.closeWindow();

  const second = await launchApp({ dirs: first.dirs });
  try {
    await started(second);
    const look = () => appearance(second);
    assert.deepEqual(await look(), ['light', '1.12']);

    // The wipe asks twice through native dialogs; WebDriver answers them.
    await second.page(`
      dreams.push({ id: 'x', created: 1, date: '2026-01-01', title: 'borrable', body: '' });
      await saveDreams();
      setTimeout(() => wipeData(), 0);
      return true;`);
    const driver = second.driver;
    const confirmBox = await driver.wait(until.alertIsPresent(), 5000);
    assert.match(await confirmBox.getText(), /ATENCIÓN/);
    await confirmBox.accept();
    const promptBox = await driver.wait(until.alertIsPresent(), 5000);
    assert.match(await promptBox.getText(), /BORRAR/);
    await promptBox.sendKeys('BORRAR');
    await promptBox.accept();
    const done = await driver.wait(until.alertIsPresent(), 5000);
    assert.equal(await done.getText(), 'Todos tus datos han sido eliminados de este dispositivo.');
    await done.accept();

    await waitFor(async () => {
      try {
        return (await look())[0] === 'dark';
      } catch {
        return false;
      }
    }, { what: 'the page to reload' });
    await started(second);
    assert.deepEqual(await look(), ['dark', '1']);
    const left = await second.page(`
      return { dreams: await storage.get('dj_default_dreams'), local: Object.keys(localStorage) };`);
    assert.deepEqual(left, { dreams: null, local: [] });
  } finally {
    await second.quit();
  }
});

test('the legal documents open in the modal and close', async () => {
  const app = await launchApp();
  try {
    await started(app);
    for (const [tipo, heading] of [
      ['privacidad', 'Política de privacidad'],
      ['condiciones', 'Condiciones de uso'],
    ]) {
      await app.page(`mostrarLegal(args[0]); return true;`, tipo);
      const shown = await waitFor(
        () =>
          app.page(`
            const text = document.body.innerText;
            return text.includes(args[0]) && !text.includes('Invocando documento...') ? text : null;`, heading),
        { what: `the ${tipo} document` },
      );
      assert.ok(shown.includes('Velune - Diario de sueños'));
      await app.page(`cerrarLegal(); return true;`);
      const hidden = await app.page(`return !document.body.innerText.includes(args[0]);`, heading);
      assert.ok(hidden, `${tipo} still visible after closing`);
    }
  } finally {
    await app.quit();
  }
});
