'use strict';
// Writing with the keyboard in the real window: the link to the editor, the
// format commands acting where the caret was, undo and redo by real key
// presses (they pass through GTK, as a person's do) in the dream's body, after
// a format command, and in an ordinary text field; Ctrl+S saves the dream; the
// date field reads and takes day, month and year, in Spanish order.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { By, Key } = require('selenium-webdriver');
const { ROOT, TITLE, launchApp, waitFor } = require('./harness');

const SEND_KEYS = path.join(process.env.VELUNE_BUILD_DIR || path.join(ROOT, 'build'), 'send-keys');

const ready = (app) =>
  waitFor(() => app.page('return !!document.getElementById("f-body") && !!document.querySelector("#clar-row button")'), {
    what: 'the editor to be drawn',
  });

function pressKeys(...chords) {
  const result = spawnSync(SEND_KEYS, [TITLE, ...chords], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`send-keys failed: ${result.stderr}`);
}

const press = async (app, element) => {
  await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
  await element.click();
};

// Presses each chord and waits for what it should leave behind.
async function walk(read, steps) {
  for (const [chord, expected] of steps) {
    pressKeys(chord);
    await waitFor(async () => (await read()) === expected, { what: `${chord} to leave ${JSON.stringify(expected)}` });
  }
}

// The dream list as the native store holds it.
const storedDreams = (app) =>
  app.page('const r = await storage.get(profileKey("dreams")); return r ? JSON.parse(r.value) : [];');

describe('writing with the keyboard', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await ready(app);
  });
  after(() => app.quit());

  const titleValue = () => app.page('return document.getElementById("f-title").value;');
  const bodyMarkup = () => app.page('return document.getElementById("f-body").innerHTML;');

  test('in a text field', async () => {
    const title = app.driver.findElement(By.id('f-title'));
    await press(app, title);
    await title.sendKeys('La casa de las dos puertas');
    await walk(titleValue, [
      ['ctrl+z', ''],
      ['ctrl+shift+z', 'La casa de las dos puertas'],
      ['ctrl+z', ''],
      ['ctrl+y', 'La casa de las dos puertas'],
    ]);
  });

  test('in the body, typing and a format command each one step', async () => {
    const body = app.driver.findElement(By.id('f-body'));
    await press(app, body);
    await body.sendKeys('una escalera sin fin');
    await body.sendKeys(Key.chord(Key.CONTROL, 'a'));
    await press(app, app.driver.findElement(By.css('#fmt-bar button[title="Negrita"]')));
    await waitFor(async () => (await bodyMarkup()) === '<b>una escalera sin fin</b>', { what: 'the bold text' });
    await walk(bodyMarkup, [
      ['ctrl+z', 'una escalera sin fin'],
      ['ctrl+z', ''],
      ['ctrl+shift+z', 'una escalera sin fin'],
      ['ctrl+y', '<b>una escalera sin fin</b>'],
    ]);
    // The editor counts an undone edit as a change still to save.
    assert.match(await app.driver.findElement(By.id('save-btn-main')).getAttribute('class'), /\bunsaved\b/);
  });

  test('a key the page answers itself stays the page’s', async () => {
    // The page takes the first Ctrl+Z; only the second reaches the host, so
    // one step is undone, not two.
    await app.page(
      `window.__taken = 0;
       const take = (ev) => {
         if (!ev.ctrlKey || ev.key !== 'z') return;
         ev.preventDefault();
         window.__taken++;
         document.removeEventListener('keydown', take, true);
       };
       document.addEventListener('keydown', take, true);
       return true;`,
    );
    pressKeys('ctrl+z', 'ctrl+z');
    await waitFor(async () => (await bodyMarkup()) !== '<b>una escalera sin fin</b>', { what: 'the second Ctrl+Z' });
    assert.equal(await bodyMarkup(), 'una escalera sin fin');
    assert.equal(await app.page('return window.__taken;'), 1);
  });

  test('Ctrl+S saves the dream from the title and from the body, as its button says', async () => {
    const d = app.driver;
    assert.match(await d.findElement(By.id('save-btn-main')).getAttribute('title'), /Ctrl\+S/);
    await press(app, d.findElement(By.id('f-title')));
    pressKeys('ctrl+s');
    await waitFor(async () => (await storedDreams(app)).length === 1, { what: 'the dream saved from the title' });
    const [first] = await storedDreams(app);
    assert.equal(first.title, 'La casa de las dos puertas');
    assert.equal(first.body, 'una escalera sin fin');

    const body = d.findElement(By.id('f-body'));
    await press(app, body);
    await body.sendKeys('Un río que subía');
    pressKeys('ctrl+s');
    await waitFor(async () => (await storedDreams(app)).length === 2, { what: 'the dream saved from the body' });
    assert.equal((await storedDreams(app))[1].body, 'Un río que subía');
  });

  test('the date field takes day, month and year in that order', async () => {
    const d = app.driver;
    await press(app, d.findElement(By.id('f-title')));
    await d.actions().keyDown(Key.SHIFT).sendKeys(Key.TAB).keyUp(Key.SHIFT).perform();
    assert.equal(await app.page('return document.activeElement.id;'), 'f-date');
    // Stepping back lands on the field's last part; typing starts at its first.
    await app.page('const f = document.getElementById("f-date"); f.blur(); f.focus(); return true;');
    await d.actions().sendKeys('07', Key.TAB, '03', Key.TAB, '2024').perform();
    await waitFor(async () => (await app.page('return document.getElementById("f-date").value;')) === '2024-03-07', {
      what: 'the seventh of March',
    });
    // The page's own formats follow the same language, whatever the desktop's.
    assert.deepEqual(
      await app.page(`return [navigator.language,
        new Date(Date.UTC(2024, 2, 7)).toLocaleDateString(undefined, { timeZone: 'UTC' })];`),
      ['es-ES', '7/3/2024'],
    );
  });

  test('the first Tab offers "Saltar al editor", which leads to the title from any screen', async () => {
    const d = app.driver;
    for (const screen of ['hoy', 'diario']) {
      await press(app, d.findElement(By.css(`[data-screen="${screen}"]`)));
      await app.page('document.activeElement.blur(); return true;');
      pressKeys('Tab');
      await waitFor(async () => (await app.page('return document.activeElement.id;')) === 'skip-editor', { what: 'the skip link' });
      const link = await app.page(`const r = document.activeElement.getBoundingClientRect();
        return [document.activeElement.textContent, r.top >= 0 && r.bottom <= innerHeight];`);
      assert.deepEqual(link, ['Saltar al editor', true], `the link shows on ${screen}`);
      pressKeys('Return');
      await waitFor(async () => (await app.page('return document.activeElement.id;')) === 'f-title', { what: 'the title' });
      assert.equal(await app.page('return document.querySelector(".screen.active").id;'), 'hoy');
    }
  });

  // A block command reached by keyboard or by mouse acts on the block where
  // the caret was, not on the start of the text.
  const BLOCK_CASES = [
    { how: 'keys', label: 'Título 1', tag: 'h1' },
    { how: 'mouse', label: 'Lista', tag: 'li' },
    { how: 'keys', label: 'Lista numerada', tag: 'li' },
  ];
  for (const c of BLOCK_CASES) {
    test(`"${c.label}" by ${c.how === 'keys' ? 'keyboard' : 'mouse'} formats the block with the caret`, async () => {
      const d = app.driver;
      const body = d.findElement(By.id('f-body'));
      await press(app, body);
      await body.sendKeys(Key.chord(Key.CONTROL, 'a'));
      await body.sendKeys(Key.BACK_SPACE);
      await body.sendKeys('primera');
      for (const keys of [Key.ENTER, 'segunda', Key.ENTER, 'tercera']) await body.sendKeys(keys);
      // The caret goes to the middle block.
      await body.sendKeys(Key.ARROW_UP);
      if (c.how === 'keys') {
        pressKeys('Tab');
        await waitFor(async () => (await app.page('return !!document.activeElement.closest("#fmt-bar");')), { what: 'the toolbar' });
        await d.actions().sendKeys(Key.HOME).perform();
        for (let i = 0; i < 12 && (await d.switchTo().activeElement().getAccessibleName()) !== c.label; i++) {
          await d.actions().sendKeys(Key.ARROW_RIGHT).perform();
        }
        assert.equal(await d.switchTo().activeElement().getAccessibleName(), c.label);
        pressKeys('Return');
      } else {
        await d.findElement(By.css(`#fmt-bar button[title="${c.label}"]`)).click();
      }
      await waitFor(async () => (await app.page(`return !!document.querySelector('#f-body ${c.tag}');`)), { what: `a ${c.tag}` });
      const formatted = await app.page(`return Array.from(document.querySelectorAll('#f-body ${c.tag}'), (e) => e.textContent);`);
      assert.deepEqual(formatted, ['segunda'], await app.page('return document.getElementById("f-body").innerHTML;'));
      assert.equal(await app.page('return document.activeElement.id;'), 'f-body', 'the caret is back in the text');
    });
  }
});
