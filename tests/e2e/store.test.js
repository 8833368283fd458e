'use strict';
// The journal store never loses a dream: a save that has fulfilled survives
// the sudden death of every process, and a journal far beyond the web view's
// own storage quota saves and loads intact.

const test = require('node:test');
const assert = require('node:assert/strict');
const { By } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

// The SHA-256 of a text, computed in the page.
const DIGEST = `const digest = async (text) => Array.from(
  new Uint8Array(await crypto.subtle.digest('SHA-256', new TextEncoder().encode(text))),
  (b) => b.toString(16).padStart(2, '0')).join('');`;

// A large journal takes a while to read on a loaded machine; its older
// dreams arrive in parts after the rest of the profile, so the profile is
// loaded once the reading of parts has ended too.
const loaded = (app, timeout = 15000) =>
  waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0 && journalLoading === null;'), {
    what: 'the active profile to load',
    timeout,
  });

test('a fulfilled save survives kill -9 of the app and its WebKit processes', async () => {
  const trials = 20;
  let app = await launchApp();
  const dirs = app.dirs;
  try {
    for (let trial = 0; trial < trials; trial++) {
      await loaded(app);
      const ids = await app.page(`return dreams.map((d) => d.id);`);
      assert.deepEqual(ids, Array.from({ length: trial }, (_, i) => `kill-${i}`), `before trial ${trial}`);
      // Non-Latin-1 text: the kind that costs the web view's storage double.
      await app.page(
        `dreams.push({ id: 'kill-' + args[0], created: Date.now(), date: '2026-12-16',
                       title: 'Sueño nº ' + args[0] + ' — lúcido ☾', body: '<p>' + 'agua '.repeat(50) + '</p>' });
         await saveDreams();
         return true;`,
        trial,
      );
      await app.kill9();
      app = await launchApp({ dirs });
    }
    await loaded(app);
    const titles = await app.page(`return dreams.map((d) => d.title);`);
    assert.equal(titles.length, trials);
    assert.equal(titles[trials - 1], `Sueño nº ${trials - 1} — lúcido ☾`);
  } finally {
    await app.quit();
  }
});

// A save that large goes to the store in slices written as one; a save made
// right behind it lands after it.
test('a journal of 20,000 dreams (about 30 MB) saves and loads intact', async () => {
  const first = await launchApp();
  await loaded(first);
  await first.driver.manage().setTimeouts({ script: 300000 });
  const written = await first.page(`${DIGEST}
    const body = '<p>' + 'Caminaba por un bosque de agua y luz — el camino se abría. '.repeat(22) + '</p>';
    for (let i = 0; i < 20000; i++)
      dreams.push({ id: 'big-' + i, created: 1700000000000 + i, date: '2026-01-01',
                    title: 'Sueño ' + i, body, syms: ['agua', 'bosque'], personajes: ['madre'],
                    claridad: i % 4, impacto: (i + 1) % 4, tipo5: 'paz', tipo5mix: ['paz'] });
    const whole = saveDreams();
    dreams[0].title = 'Sueño 0, guardado detrás';
    const behind = saveDreams();
    const saved = [await whole, await behind];
    const json = JSON.stringify(dreams);
    return { saved, length: json.length, slices: json.length / _SLICE_CHARS, sha256: await digest(json), memOnly };`);
  assert.ok(written.length > 28_000_000, `journal is only ${written.length} characters`);
  assert.ok(written.slices > 5, 'the first save went in several slices');
  assert.deepEqual(written.saved, [true, true]);
  assert.equal(written.memOnly, false);
  await first.closeWindow();

  const second = await launchApp({ dirs: first.dirs });
  try {
    await second.driver.manage().setTimeouts({ script: 300000 });
    await loaded(second, 180000);
    const read = await second.page(`${DIGEST}
      const stored = (await storage.get(profileKey('dreams'))).value;
      return { count: dreams.length, length: stored.length, sha256: await digest(stored),
               first: dreams[0].title, last: dreams[dreams.length - 1].title, body: dreams[123].body.slice(0, 41) };`);
    assert.deepEqual(read, {
      count: 20000,
      length: written.length,
      sha256: written.sha256,
      first: 'Sueño 0, guardado detrás',
      last: 'Sueño 19999',
      body: '<p>Caminaba por un bosque de agua y luz —',
    });
    // Dreams added and removed in one place of the long list: after each
    // save the store holds exactly the list the page holds.
    const steps = await second.page(`
      const changes = [
        () => dreams.push({ id: 'nuevo-final', title: 'al final' }),
        () => dreams.unshift({ id: 'nuevo-primero', title: 'al principio' }),
        () => dreams.splice(5000, 2),
        () => dreams.splice(7000, 0, { id: 'medio-1' }, { id: 'medio-2' }),
        () => { dreams[9000] = Object.assign({}, dreams[9000], { title: 'editado' }); },
      ];
      const out = [];
      for (const change of changes) {
        change();
        const saved = await saveDreams();
        const stored = await storage.get(profileKey('dreams'));
        out.push(saved && stored.value === JSON.stringify(dreams));
      }
      return out;`);
    assert.deepEqual(steps, [true, true, true, true, true]);
    // Every dream changed at once, and one of them again right behind.
    const bulk = await second.page(`
      dreams = dreams.map((d) => Object.assign({}, d, { title: d.title + ' ·' }));
      const whole = saveDreams();
      dreams[0].title = 'otra vez, detrás';
      const next = saveDreams();
      const saved = [await whole, await next];
      const stored = await storage.get(profileKey('dreams'));
      return { saved, same: stored.value === JSON.stringify(dreams), memOnly };`);
    assert.deepEqual(bulk, { saved: [true, true], same: true, memOnly: false });
  } finally {
    await second.quit();
  }
});

test('malformed messages posted straight to the store are refused and the host stays up', async () => {
  const app = await launchApp();
  try {
    await loaded(app);
    const results = await app.page(`
      const post = (m) => window.webkit.messageHandlers.veluneStorage.postMessage(m)
        .then((v) => ({ ok: true, v: String(v) }), (e) => ({ ok: false, e: String(e && e.message || e) }));
      const deep = (() => { let v = 'x'; for (let i = 0; i < 10000; i++) v = { v }; return v; })();
      const cases = {
        'not an object': 'get',
        'an array': [{ op: 'get', key: 'k' }],
        'unknown op': { op: 'drop', key: 'k' },
        'op not a text': { op: 7, key: 'k' },
        'missing key': { op: 'get' },
        'key a number': { op: 'set', key: 1, value: 'v' },
        'value missing': { op: 'set', key: 'k' },
        'extra field': { op: 'delete', key: 'k', value: 'v' },
        'deep nesting': { op: 'set', key: 'k', value: deep },
        'a value over the limit': { op: 'set', key: 'k', value: 'x'.repeat(256 * 1024 * 1024 + 1) },
        'lone surrogate': { op: 'set', key: 'k', value: 'antes \\uD800 después' },
        'bad row id': { op: 'setList', key: 'dj_default_dreams', put: 'Ñ', texts: '1', order: 'Ñ' },
        'texts that do not match the rows': { op: 'setList', key: 'dj_default_dreams', put: 'a,b', texts: '1' },
        'rows that do not fit': { op: 'setList', key: 'dj_default_dreams', put: 'zz', texts: '1' },
      };
      const out = {};
      for (const [name, message] of Object.entries(cases)) out[name] = await post(message);
      // Ten thousand at once: every one settles, in order, and the host stays up.
      const many = await Promise.all(Array.from({ length: 10000 }, (_, i) =>
        post(i % 2 ? { op: 'get', key: 'dj_active_profile' } : { op: 'nada' })));
      out.many = { settled: many.length, refused: many.filter((r) => !r.ok).length };
      out.after = await storage.set('tras-la-tormenta', 'sigue en pie — ☾').then((r) => r.value);
      out.stored = await storage.get('k');
      return out;`);
    for (const [name, result] of Object.entries(results)) {
      if (['many', 'after', 'stored'].includes(name)) continue;
      assert.equal(result.ok, false, name);
      assert.match(result.e, /^(Petición al diario rechazada|No se pudo guardar)/, `${name}: ${result.e}`);
    }
    assert.match(results['lone surrogate'].e, /carácter no válido/);
    assert.match(results['a value over the limit'].e, /demasiado grande/);
    assert.deepEqual(results.many, { settled: 10000, refused: 5000 });
    assert.equal(results.after, 'sigue en pie — ☾');
    assert.equal(results.stored, null, 'nothing refused was stored, not even cut short');

    // A frame inside the page reaches the same channel, but the store
    // answers the page's own main frame only, whatever the frame's origin.
    const tries = `
      const post = (m) => window.webkit.messageHandlers.veluneStorage.postMessage(m)
        .then(() => 'answered', (e) => String(e && e.message || e));
      return [await post({ op: 'get', key: 'dj_active_profile' }),
              await post({ op: 'set', key: 'desde-un-marco', value: 'x' }),
              await post({ op: 'listSnapshots' }),
              await post({ op: 'get', key: 'dj_active_profile', token: 'adivinado' })];`;
    const refused = Array(4).fill('Petición al diario rechazada: solo la página de Velune puede usar el diario');
    const frames = [
      ['the same origin', ''],
      ['a sandbox with an opaque origin', 'allow-scripts'],
      ['a sandbox that keeps the origin', 'allow-scripts allow-same-origin'],
    ];
    for (const [what, sandbox] of frames) {
      await app.page(`
        const frame = document.createElement('iframe');
        frame.id = 'marco';
        if (args[0]) frame.setAttribute('sandbox', args[0]);
        frame.src = 'privacidad.html';
        const loaded = new Promise((r) => frame.addEventListener('load', r, { once: true }));
        document.body.appendChild(frame);
        await loaded;
        return true;`, sandbox);
      await app.driver.switchTo().frame(await app.driver.findElement(By.id('marco')));
      try {
        assert.deepEqual(await app.page(tries), refused, what);
      } finally {
        await app.driver.switchTo().defaultContent();
      }
      await app.page(`document.getElementById('marco').remove(); return true;`);
    }
    assert.equal(await app.page(`return await storage.get('desde-un-marco');`), null);
    assert.equal(await app.page(`return (await storage.get('dj_active_profile')) !== undefined;`), true);
  } finally {
    await app.quit();
  }
});
