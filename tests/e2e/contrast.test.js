'use strict';
// Every text of every screen, in both themes, reads against what is painted
// behind it at the level its size needs (4.5:1; 3:1 for large text), measured
// from the colours the engine computes.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const { launchApp, waitFor, UNTIL_IN_PAGE } = require('./harness');
const { CONTRAST_PROBE } = require('./contrast-probe');

const day = (back) => {
  const d = new Date();
  d.setDate(d.getDate() - back);
  return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'), String(d.getDate()).padStart(2, '0')].join('-');
};
// Dreams that draw every chip, counter and calendar mark the screens have.
const DREAMS = [
  { id: 'c1', created: 1, date: day(0), title: 'La casa del lago', body: '<p>Una casa <b>azul</b> junto al agua.</p>',
    syms: ['agua', 'casa'], personajes: ['madre'], claridad: 3, impacto: 3, lucidez: 2, tipo5: 'paz', tipo5mix: ['paz'],
    polo: 'bloqueo', karmico: true, astral: true, luminoso: true },
  { id: 'c2', created: 2, date: day(1), title: 'El tren sin vías', body: '<ul><li>Una estación</li></ul>',
    syms: ['camino'], personajes: ['desconocido'], claridad: 1, impacto: 2, tipo5: 'ira', tipo5mix: ['ira', 'poder', 'expansion', 'luzclara'],
    pesadilla: true, vision: true, recurrente: true, vidapasada: true, mensaje: true, experiencia: true },
];

// Each view as a user reaches it; `open` runs in the page.
const VIEWS = [
  ['hoy', `(await until('[data-screen="hoy"]')).click();
    (await until('#hoy-list .e-open')).click();
    await until('#t5-info .t5-info');`],
  ['hoy-mezcla', `(await until('[data-screen="diario"]')).click();
    if (!document.getElementById('diary-found').hidden) document.getElementById('diary-found-clear').click();
    await until('#diario-list .card.entry + .card.entry');
    document.querySelectorAll('#diario-list .e-open')[1].click();
    await until('#t5-info .t5-info + .t5-info');`],
  ['diario', `(await until('[data-screen="diario"]')).click();
    const s = await until('#search'); s.value = 'casa'; s.dispatchEvent(new Event('input', { bubbles: true }));
    await until('#diary-found:not([hidden])');`],
  ['diario-filtros', `const s = await until('#search'); s.value = ''; s.dispatchEvent(new Event('input', { bubbles: true }));
    (await until('#filters .fchip')).click();
    (await until('#df-hub-person')).click();`],
  ['estadisticas', `(await until('[data-screen="estadisticas"]')).click(); await until('#st-body *');`],
  ['audios', `(await until('[data-screen="sonidos-tab"]')).click(); await until('.track-card');`],
  ['ensenanzas', `(await until('[data-screen="aprender"]')).click(); await until('#ensenanzas-body *');`],
  ['ensenanzas-basicas', `(await until('#ens-tabs [data-tab="basicas"]')).click();
    (await until('#ensenanzas-body .ens-item')).click();`],
  ['ensenanzas-nubaria', `(await until('#ens-tabs [data-tab="nubaria"]')).click(); await until('#ens-sublevel-body .ens-lvl-card');`],
  ['ensenanzas-capitulo', `(await until('#ens-sublevel-body .ens-lvl-card')).click(); await until('.ens-chapter');`],
  ['diccionario', `(await until('[data-screen="diccionario"]')).click();
    (await until('#dict-results summary')).click();`],
  ['ajustes', `(await until('[data-screen="ajustes"]')).click();
    document.querySelectorAll('#ajustes details').forEach((d) => { d.open = true; });`],
  ['legal', `(await until('#ajustes .ulink')).click(); await until('#legal-modal:not([hidden]) .legal-content *');`],
  ['perfiles', `document.getElementById('legal-modal').hidden = true;
    (await until('[data-screen="hoy"]')).click();
    (await until('#topbar-profile-btn')).click();
    await until('#topbar-profile-dropdown *');`],
];

test('every text reads against its background in both themes', async () => {
  const app = await launchApp();
  try {
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), { what: 'start' });
    await app.page(`
      for (const d of arguments[0]) dreams.push(d);
      await saveDreams();
      localStorage.setItem('velune_intencion_' + nocheISO(), JSON.stringify({ fecha: nocheISO(), texto: 'Volar sobre el lago', estado: 'ok' }));
      return true;`, DREAMS);
    // Loaded again from outside the page: a reload from its own script can
    // take the document away before the script's answer is sent.
    await app.driver.navigate().refresh();
    await waitFor(() => app.page('return typeof dreams !== "undefined" && dreams.length === 2 && !!document.querySelector("#hoy-list .e-open");'),
      { what: 'the dreams after the reload' });
    await app.page(`
      const still = document.createElement('style');
      still.textContent = '*, *::before, *::after { transition: none !important; animation: none !important; }';
      document.head.appendChild(still);
      window.confirm = () => true;`);
    // The frame shows on every screen: each text is told once, with the
    // first view it was seen on.
    const failures = new Map();
    for (const theme of ['dark', 'light']) {
      for (const [name, open] of VIEWS) {
        const found = await app.page(`
          ${UNTIL_IN_PAGE}
          setAppTheme(arguments[0], false);
          try {
            ${open}
          } catch (e) {
            return [{ where: 'opening the view', text: String(e.message), ratio: 0, need: 0 }];
          }
          await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
          try {
            ${CONTRAST_PROBE}
          } catch (e) {
            return [{ where: 'the probe', text: String(e.message) + ' at line ' + e.line, ratio: 0, need: 0 }];
          }`, theme, name);
        for (const f of found) {
          const what = `${theme}: ${f.where} «${f.text}» ${f.ratio}:1 < ${f.need}:1`;
          if (!failures.has(what)) failures.set(what, `${what} (${name})`);
        }
      }
    }
    assert.equal(failures.size, 0, [...failures.values()].join('\n'));
  } finally {
    await app.quit();
  }
});
