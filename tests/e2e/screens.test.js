'use strict';
// The screens and the store in the real window: a profile switch redraws
// what is in view through the store's one announcement, every other screen
// shows the new profile when visited, using every screen meets no refusal of
// the page's script policy, and a handler in stored text that slipped past
// escaping is refused by it.

const test = require('node:test');
const assert = require('node:assert/strict');
const { By } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

const today = new Date();
const pad = (n) => String(n).padStart(2, '0');
const TODAY = `${today.getFullYear()}-${pad(today.getMonth() + 1)}-${pad(today.getDate())}`;

// Two profiles that share nothing, so every screen tells them apart.
const JOURNAL = {
  dj_profiles: ['default', 'Viajes'],
  dj_active_profile: 'default',
  dj_default_dreams: [
    { id: 'a1', created: 1, date: TODAY, title: 'La casa azul', body: '<p>Agua quieta.</p>', syms: ['casa'], personajes: ['madre'], tipo5: 'paz' }
  ],
  dj_Viajes_dreams: [
    { id: 'b1', created: 1, date: TODAY, title: 'El tren nocturno', body: '<p>Vías de plata.</p>', syms: ['tren'], personajes: ['revisor'], tipo5: 'ira' },
    { id: 'b2', created: 2, date: TODAY, title: 'El puerto', body: '<p>Barcos.</p>', syms: ['tren', 'barco'], personajes: ['revisor'], tipo5: 'ira' }
  ],
  dj_Viajes_reference: [{ termino: 'Tren', texto: 'Mi tren es el paso del tiempo.' }]
};

// What the parts always in view show.
const VIEW = `return {
  shown: [...document.querySelectorAll('.screen.active')].map((s) => s.id),
  today: [...document.querySelectorAll('#hoy-list .e-title')].map((e) => e.textContent),
  counters: [...document.querySelectorAll('#pano-grid .pano-n')].map((e) => e.textContent),
  marked: document.querySelectorAll('#sidebar-cal .has-dream').length,
  elements: [...document.querySelectorAll('#sb-elementos .sb-count')].map((e) => e.textContent).join('|'),
  profile: document.getElementById('tp-name').textContent,
  editing: !document.getElementById('del-btn').hidden
};`;

test('the screens in one session', async (t) => {
  const app = await launchApp();
  const d = app.driver;
  const click = async (css) => {
    const el = await d.findElement(By.css(css));
    await d.executeScript('arguments[0].scrollIntoView({ block: "center" })', el);
    await el.click();
  };
  const view = () => app.page(VIEW);
  try {
    await waitFor(() => app.page('return typeof openJournal === "function" && !!document.querySelector("#hoy-list")'), { what: 'the page' });
    await app.page(`for (const [k, v] of Object.entries(args[0])) await storage.set(k, typeof v === 'string' ? v : JSON.stringify(v));
      return true;`, JOURNAL);
    // Loaded again from outside the page: a reload from its own script can
    // take the document away before the script's answer is sent.
    await d.navigate().refresh();
    // The reload takes the old document away under the first looks.
    await waitFor(async () => {
      try {
        return (await view()).today.join() === 'La casa azul';
      } catch {
        return false;
      }
    }, { what: 'the main profile drawn' });
    // Every refusal of the script policy from here on.
    await app.page(`window.__violations = [];
      document.addEventListener('securitypolicyviolation', (ev) => window.__violations.push(ev.violatedDirective + ' ' + ev.blockedURI));
      return true;`);

    await t.test('a profile switch redraws what is in view through the announcement alone', async () => {
      // The dream open in the editor belongs to the profile being left.
      await click('#hoy-list .e-open');
      await waitFor(async () => (await view()).editing, { what: 'the dream opened' });
      // Taken before any screen hears the announcement (the window sees it
      // first, capturing) and right after the last screen did (the document's
      // last listener), before anything else runs.
      await app.page(`window.__seen = [];
        const look = () => (() => { ${VIEW} })();
        window.addEventListener('journal-changed', (ev) => window.__seen.push({ at: 'before', reason: ev.detail.reason, ...look() }), true);
        document.addEventListener('journal-changed', (ev) => window.__seen.push({ at: 'after', reason: ev.detail.reason, ...look() }));
        return true;`);
      await click('#topbar-profile-btn');
      await waitFor(() => app.page(`return document.getElementById('topbar-profile-dropdown').classList.contains('open');`), { what: 'the menu' });
      const items = await d.findElements(By.css('#topbar-profile-dropdown .tpd-item'));
      const names = await app.page(`return [...document.querySelectorAll('#topbar-profile-dropdown .tpd-item')].map((b) => b.querySelector('.tpd-name')?.textContent);`);
      await items[names.indexOf('Viajes')].click();
      const seen = await waitFor(async () => {
        const s = await app.page('return window.__seen;');
        return s.length === 2 ? s : null;
      }, { what: 'the announcement' });
      assert.deepEqual(seen[0], {
        at: 'before', reason: 'switch', shown: ['hoy'], today: ['La casa azul'], counters: ['1', '1', '0', '0'], marked: 1,
        elements: '1||||', profile: 'Principal', editing: true
      });
      assert.deepEqual(seen[1], {
        at: 'after', reason: 'switch', shown: ['hoy'], today: ['El puerto', 'El tren nocturno'], counters: ['2', '2', '0', '0'], marked: 1,
        elements: '|||2|', profile: 'Viajes', editing: false
      });
    });

    await t.test('every other screen shows the new profile when visited', async () => {
      await click('nav [data-screen="diario"]');
      await waitFor(async () => (await app.page(`return [...document.querySelectorAll('#diario-list .e-title')].map((e) => e.textContent).join('|');`)) === 'El puerto|El tren nocturno',
        { what: 'the diary' });
      assert.deepEqual(await app.page(`return [...document.querySelectorAll('#diario-beacons .df-name')].map((e) => e.textContent);`), ['tren', 'barco']);
      await click('nav [data-screen="estadisticas"]');
      await waitFor(() => app.page(`return /2 sueños/.test(document.querySelector('#st-naturalezas .st-read')?.textContent || '');`), { what: 'the statistics' });
      await click('nav [data-screen="diccionario"]');
      await app.page(`const f = document.getElementById('dict-search'); f.value = 'tren'; f.dispatchEvent(new Event('input', { bubbles: true })); return true;`);
      await waitFor(() => app.page(`return [...document.querySelectorAll('#dict-results .dict-word')].some((w) => /Tren/.test(w.textContent) && w.querySelector('.dw-tuyo'));`),
        { what: 'the personal entry' });
      await click('nav [data-screen="ajustes"]');
      await waitFor(() => app.page(`return document.querySelector('#profiles-ui .profile-chip.on')?.textContent.includes('Viajes') &&
        /^2 sueños/.test(document.getElementById('data-stat').textContent);`), { what: 'the settings' });
    });

    await t.test('using every screen meets no refusal of the script policy', async () => {
      const steps = [
        'nav [data-screen="hoy"]', '.fmt-btn[data-cmd="bold"]', '#t5-row .t5-btn', '#nat-row .nat-chip',
        '#onirico-row .onirico-chip', '#sym-palette .symchip[aria-pressed="false"]', '#sym-dict .sym-dict-link', '#dict-modal .dm-close',
        '#sidebar-cal [data-arg="sbPrevMonth"]', '#sidebar-cal [data-arg="sbToday"]', '#sb-tipos .sb-link', '#filters .fchip:not(.act)',
        '#df-hub-person', '#diario-beacons .df-row', '#diary-found-clear', '#sb-elementos .sb-link',
        'nav [data-screen="sonidos-tab"]', 'nav [data-screen="aprender"]', '#ens-tabs [data-arg="basicas"]', '#ensenanzas-body .ens-item',
        '#ensenanzas-body .ens-back', '#ens-tabs [data-arg="nubaria"]', '#ens-sublevels [data-arg="lucido"]', '#ensenanzas-body .ens-lvl-card',
        'nav [data-screen="diccionario"]', '#dict-results .dict-word summary', 'nav [data-screen="ajustes"]',
        '.design-size-btn[data-size="md"]', '.design-theme-btn[data-theme="dark"]', '.ulink[data-arg="privacidad"]', '.legal-close',
        '#topbar-profile-btn', '#topbar-profile-btn'
      ];
      // Each control pressed as soon as it is there.
      for (const css of steps) {
        await waitFor(() => app.page(`const el = document.querySelector(args[0]); if (!el) return false; el.click(); return true;`, css), { what: css });
      }
      // The last step answers: the menu toggled twice is closed again.
      await waitFor(() => app.page(`return !document.getElementById('topbar-profile-dropdown').classList.contains('open');`), { what: 'the menu closed' });
      assert.deepEqual(await app.page('return window.__violations;'), []);
    });

    await t.test('a handler in a stored profile name or dream title that slipped past escaping does not run', async () => {
      await app.page(`window.__ran = 0;
        createProfile('<img src="nada.png" onerror="window.__ran++">');
        return true;`);
      await waitFor(() => app.page(`return document.getElementById('tp-name').textContent.startsWith('<img');`), { what: 'the new profile' });
      // As if escaping had failed: the page's esc lets markup through.
      const shown = await app.page(`const real = esc;
        window.esc = (s) => (s === undefined || s === null ? '' : String(s));
        try {
          dreams.push({ id: 'x1', created: 9, date: todayISO(), title: '<b id="injected" onclick="window.__ran++">pulsa</b>' });
          renderHoy();
          await renderTopbarProfile();
        } finally {
          window.esc = real;
        }
        // Pressed where it is, without reaching the card's own button.
        document.getElementById('injected').dispatchEvent(new MouseEvent('click', { bubbles: false }));
        return !!document.querySelector('#topbar-profile-dropdown img[onerror]');`);
      assert.equal(shown, true, 'the raw markup reached the page');
      const refused = await waitFor(async () => {
        const v = await app.page('return window.__violations;');
        return v.length >= 2 ? v : null;
      }, { what: 'the policy to refuse both handlers' });
      assert.ok(refused.every((v) => /^script-src/.test(v)), refused.join());
      assert.equal(await app.page('return window.__ran;'), 0);
    });
  } finally {
    await app.quit();
  }
});
