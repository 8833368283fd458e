'use strict';
// The teachings screen in the real window: every article, the tips and the
// meditation open without a script error, every catalogue item leads
// somewhere, and the screen can be walked with the keyboard alone.

const test = require('node:test');
const assert = require('node:assert/strict');
const { By, Key } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

test('teachings: tabs, every item, the way back and the keyboard', async () => {
  const app = await launchApp();
  const { driver } = app;
  try {
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), { what: 'the active profile' });
    await app.page(`
      window.__ensErrors = [];
      window.addEventListener('error', (e) => window.__ensErrors.push(String(e.message)));`);

    const bodyState = () => app.page(`
      const b = document.getElementById('ensenanzas-body');
      const t = (s) => { const el = b.querySelector(s); return el ? el.textContent.trim() : null; };
      return {
        index: t('.ens-h'), title: t('.ens-d-title'), sub: t('.ens-d-sub'),
        reading: !!b.querySelector('.learn-body > *, .ens-med p, .ens-tips li'),
        pressed: [...document.querySelectorAll('#ens-tabs [aria-pressed="true"]')].map((x) => x.dataset.tab),
        screens: [...document.querySelectorAll('.screen.active')].map((s) => s.id),
        top: document.getElementById('ensenanzas-main').scrollTop,
        focus: document.activeElement && (document.activeElement.dataset.tab || document.activeElement.className),
      };`);
    // The tab row stays on top of the column, so a control is brought to the
    // middle of the view before the click, as a user would scroll to it.
    const press = async (el) => {
      await driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', el);
      await el.click();
    };
    const click = async (css) => press(await driver.findElement(By.css(css)));
    const waitBody = (what, check) => waitFor(async () => { const s = await bodyState(); return check(s) && s; }, { what });

    // Entering draws the first tab; the side column comes 80 ms later.
    await click('[data-screen="aprender"]');
    await waitFor(() => app.page('return document.querySelectorAll("#ens-quickref .ens-qcard").length === 9;'), { what: 'the quick reference' });
    let s = await bodyState();
    assert.deepEqual(s.pressed, ['esenciales']);
    assert.equal(s.index, 'Esenciales');
    assert.equal(await app.page('return document.querySelectorAll("#ensenanzas-body .ens-tipcard").length;'), 4);

    // The first tab is long: from its foot, its links land at the top.
    await app.page('const m = document.getElementById("ensenanzas-main"); m.scrollTop = m.scrollHeight;');
    await waitFor(() => app.page('return document.getElementById("ensenanzas-main").scrollTop > 0;'), { what: 'the index to scroll' });
    const firstTab = [
      ['Kármico, lúcido, luminoso y viaje astral', 'Las cuatro clases de sueño'],
      ['A qué chakra llama cada sueño', 'Los cinco elementos'],
    ];
    for (const [label, title] of firstTab) {
      await app.page('const m = document.getElementById("ensenanzas-main"); m.scrollTop = m.scrollHeight;');
      await press(await driver.findElement(By.xpath(`//*[@id="ensenanzas-body"]//button[.//span[text()="${label}"]]`)));
      s = await waitBody(title, (x) => x.title === title);
      assert.ok(s.reading, title);
      assert.equal(s.top, 0, `${title} opens at its top`);
      await click('#ensenanzas-body .ens-back');
      await waitBody('the first index', (x) => x.index === 'Esenciales');
    }

    // Every article and the course of the second tab.
    await app.page('const m = document.getElementById("ensenanzas-main"); m.scrollTop = m.scrollHeight;');
    await press(await driver.findElement(By.xpath('//*[@id="ensenanzas-body"]//button[.//span[text()="Artículos y formación"]]')));
    s = await waitBody('the second tab', (x) => x.index === 'Enseñanzas');
    assert.deepEqual(s.pressed, ['basicas']);
    assert.equal(s.top, 0);
    const listed = await app.page('return [...document.querySelectorAll("#ensenanzas-body .ens-item-t")].map((x) => x.textContent);');
    assert.equal(listed.length, 9);
    for (let i = 0; i < listed.length; i++) {
      await app.page('const m = document.getElementById("ensenanzas-main"); m.scrollTop = m.scrollHeight;');
      const buttons = await driver.findElements(By.css('#ensenanzas-body .ens-item'));
      await press(buttons[i]);
      s = await waitBody(listed[i], (x) => x.title !== null);
      assert.ok(s.reading, `${listed[i]} has its text`);
      assert.ok(s.sub, `${listed[i]} has its line`);
      assert.equal(s.top, 0);
      assert.equal(s.focus, 'ens-back');
      await click('#ensenanzas-body .ens-back');
      s = await waitBody('the second index', (x) => x.index === 'Enseñanzas');
      assert.deepEqual(s.pressed, ['basicas']);
    }

    // Every catalogue item opens something: the book's level cards and the
    // top bar reach the ones this screen does not list.
    const hub = await app.page('return HUB.flatMap((sec) => sec.items.map((it) => [it.id, it.kind]));');
    for (const [id, kind] of hub) {
      await app.page('go("hoy");');
      await app.page('openContent(arguments[0]);', id);
      if (kind === 'sounds') {
        await waitBody('the sound screen', (x) => x.screens.join() === 'audios');
        continue;
      }
      s = await waitBody(id, (x) => x.screens.join() === 'ensenanzas' && x.title !== null);
      assert.ok(s.reading, `${id} shows its text`);
    }
    await click('[data-screen="sonidos-tab"]');
    await waitBody('the sound screen from the top bar', (x) => x.screens.join() === 'audios');

    // Keyboard only: from the top bar to the second tab, into an item, back.
    await click('[data-screen="aprender"]');
    await waitBody('the teachings screen', (x) => x.screens.join() === 'ensenanzas' && x.index !== null);
    await app.page('document.querySelector("[data-screen=aprender]").focus();');
    await waitFor(async () => {
      const f = (await bodyState()).focus;
      if (f === 'basicas') return true;
      await driver.actions().sendKeys(Key.TAB).perform();
      return false;
    }, { what: 'the keyboard to reach the second tab' });
    await driver.actions().sendKeys(Key.ENTER).perform();
    await waitBody('the second tab by keyboard', (x) => x.pressed.join() === 'basicas' && x.index === 'Enseñanzas');
    await driver.actions().sendKeys(Key.TAB).perform();
    await waitFor(async () => (await bodyState()).focus === 'nubaria', { what: 'the third tab' });
    await driver.actions().sendKeys(Key.TAB, Key.ENTER).perform();
    s = await waitBody('an article by keyboard', (x) => x.title === 'El sentido de los sueños');
    assert.equal(s.focus, 'ens-back');
    await driver.actions().sendKeys(Key.ENTER).perform();
    s = await waitBody('back by keyboard', (x) => x.index === 'Enseñanzas');
    assert.equal(s.focus, 'basicas');

    // No control of the screen is named by a bare glyph.
    const unnamed = await app.page(`
      return [...document.querySelectorAll('#ensenanzas button')].filter((b) => {
        const c = b.cloneNode(true);
        c.querySelectorAll('[aria-hidden="true"]').forEach((n) => n.remove());
        const name = b.getAttribute('aria-label') || c.textContent;
        return !/\\p{L}{2}/u.test(name);
      }).map((b) => b.outerHTML.slice(0, 80));`);
    assert.deepEqual(unnamed, []);

    assert.deepEqual(await app.page('return window.__ensErrors;'), []);
  } finally {
    await app.quit();
  }
});
