'use strict';
// The settings screen, backups and the host bridge in the real window: the
// native save dialog answered by the test, files read back byte for byte,
// imports through the file chooser with their questions, hostile files, the
// libraries and notes, links handed to the desktop, a page that makes no
// request outside the application, and the wipe.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const { By, Key, until } = require('selenium-webdriver');
const { ROOT, freshDirs, launchApp, waitFor, injectionCorpus } = require('./harness');

// The shared corpus, or a failure naming where it was looked for.
const payloads = injectionCorpus();

const loaded = (app) =>
  waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
    what: 'the active profile to load',
  });

// A proxy that records every request and connection sent to it and answers
// none of them.
function recordingProxy() {
  const seen = [];
  const server = http.createServer((req, res) => {
    seen.push(`${req.method} ${req.url}`);
    res.writeHead(502).end();
  });
  server.on('connect', (req, socket) => {
    seen.push(`CONNECT ${req.url}`);
    socket.end('HTTP/1.1 502 Bad Gateway\r\n\r\n');
  });
  return new Promise((resolve) =>
    server.listen(0, '127.0.0.1', () => resolve({ seen, url: `http://127.0.0.1:${server.address().port}`, server })),
  );
}

// A desktop handler for web, mail and phone addresses that writes down every
// address it is started with, found through the XDG folders of the launch.
function recordingOpener(dirs) {
  const apps = path.join(dirs.data, 'applications');
  fs.mkdirSync(apps, { recursive: true });
  const record = path.join(dirs.root, 'opened.txt');
  const script = path.join(dirs.root, 'record-open.sh');
  fs.writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`, { mode: 0o755 });
  fs.writeFileSync(
    path.join(apps, 'velune-test-opener.desktop'),
    `[Desktop Entry]\nType=Application\nName=Registro\nExec=${script} %u\nNoDisplay=true\n` +
      'MimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;x-scheme-handler/tel;\n',
  );
  const defaults =
    '[Default Applications]\n' +
    ['http', 'https', 'mailto', 'tel'].map((s) => `x-scheme-handler/${s}=velune-test-opener.desktop`).join('\n') +
    '\n';
  fs.mkdirSync(path.join(dirs.root, 'config'), { recursive: true });
  fs.writeFileSync(path.join(dirs.root, 'config', 'mimeapps.list'), defaults);
  return () => (fs.existsSync(record) ? fs.readFileSync(record, 'utf8').split('\n').filter(Boolean) : []);
}

async function settingsApp() {
  const dirs = freshDirs();
  const dialogs = path.join(dirs.root, 'dialogs');
  const downloads = path.join(dirs.root, 'descargas');
  const files = path.join(dirs.root, 'archivos');
  for (const d of [dialogs, downloads, files]) fs.mkdirSync(d);
  const opened = recordingOpener(dirs);
  fs.writeFileSync(path.join(dirs.root, 'config', 'user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${downloads}"\n`);
  const proxy = await recordingProxy();
  const app = await launchApp({
    dirs,
    env: {
      XDG_CONFIG_HOME: path.join(dirs.root, 'config'),
      VELUNE_TEST_DIALOG_DIR: dialogs,
      VELUNE_TEST_PROXY: proxy.url,
    },
  });
  return { app, dirs, dialogs, downloads, files, opened, proxy };
}

const today = (app) => app.page('return todayISO();');
const text = (app, id) => app.page(`return document.getElementById(args[0]).textContent;`, id);

async function answerChooser(ctx, ...steps) {
  fs.writeFileSync(path.join(ctx.dialogs, 'chooser.answer'), steps.join('\n') + '\n');
}
const chooserLog = (ctx) => {
  const file = path.join(ctx.dialogs, 'chooser.log');
  return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
};

async function click(app, css) {
  const el = await app.driver.findElement(By.css(css));
  await el.click();
  return el;
}

async function openSettings(app) {
  await click(app, '[data-screen="ajustes"]');
  await waitFor(() => app.page(`return document.getElementById('ajustes').classList.contains('active');`));
}

async function openSection(app, label) {
  const summaries = await app.driver.findElements(By.css('#ajustes details.aj-sec'));
  for (const details of summaries) {
    const summary = await details.findElement(By.css('summary'));
    if ((await summary.getText()) !== label) continue;
    if ((await details.getAttribute('open')) === null) await summary.click();
    return details;
  }
  throw new Error(`no section ${label}`);
}

// Chooses a file in one of the screen's file inputs, as the user does.
async function chooseFile(app, inputId, file) {
  await app.driver.findElement(By.id(inputId)).sendKeys(file);
}

async function dialog(app) {
  await app.driver.wait(until.alertIsPresent(), 15000);
  const box = await app.driver.switchTo().alert();
  return { box, text: await box.getText() };
}

// The page's own question: waits for it, then gives its text and buttons.
async function pageQuestion(app) {
  await waitFor(() => app.page(`return document.getElementById('choice-dialog').open;`), { what: 'the page\'s question' });
  return app.page(`return { text: document.getElementById('choice-text').textContent,
    buttons: [...document.querySelectorAll('#choice-buttons button')].map((b) => b.textContent) };`);
}

// Answers it with a real click on the button labelled `label`.
async function answerPage(app, label) {
  for (const b of await app.driver.findElements(By.css('#choice-buttons button'))) {
    if ((await b.getText()) === label) return b.click();
  }
  throw new Error(`no button "${label}"`);
}

// Waits for the statistics line to read `expected` after an import.
const statSays = (app, expected) =>
  waitFor(async () => (await text(app, 'data-stat')) === expected, { what: `data-stat "${expected}"` });

function backupFile(ctx, name, value) {
  const file = path.join(ctx.files, name);
  fs.writeFileSync(file, typeof value === 'string' ? value : JSON.stringify(value));
  return file;
}

const FIXTURE = {
  version: 7,
  profile: 'default',
  exported: '2026-05-01T06:30:00.000Z',
  dreams: [
    { id: 'd-1', created: 1714545000000, date: '2026-05-01', title: 'El faro bajo el agua', body: '<p>Nadaba <b>sin miedo</b> hacia la luz.</p>', syms: ['agua', 'luz'], personajes: ['madre'], claridad: 2, impacto: 3, tipo5: 'paz', tipo5mix: ['paz'], polo: 'pura', lucidez: 1 },
  ],
  symbols: [{ name: 'agua', evoc: 'lo que fluye', source: 'default' }, { name: 'Ñandú', evoc: '', source: 'custom' }],
  people: [{ name: 'madre', source: 'default' }],
  reference: [{ termino: 'faro', texto: 'Una guía en la noche.' }],
  cfg: { sound: false, trackUrls: {}, links: { a: 'b' } },
};

test('settings, backups and the bridge in one session', async (t) => {
  const ctx = await settingsApp();
  const { app } = ctx;
  try {
    await loaded(app);
    await openSettings(app);

    await t.test('the libraries: adding, refusing a repeat and removing by a named button', async () => {
      await openSection(app, 'Tus símbolos');
      const input = await app.driver.findElement(By.id('lib-input'));
      await input.sendKeys('Bosque', Key.ENTER);
      await waitFor(async () => (await input.getAttribute('value')) === '');
      await input.sendKeys('Nube', Key.ENTER);
      await app.driver.findElement(By.css('#lib-list button[aria-label="Borrar Nube"]'));
      const rows = await app.page(`return [...document.querySelectorAll('#lib-list .libitem')].map((r) => r.querySelector('.n').textContent + ':' + r.querySelector('.src').textContent);`);
      assert.equal(rows.length, 17);
      assert.deepEqual(rows.slice(0, 3), ['agua:base', 'animal:base', 'bosque:base']);
      assert.ok(rows.includes('Nube:tuyo'));
      const remove = await app.driver.findElement(By.css('#lib-list button[aria-label="Borrar Nube"]'));
      await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', remove);
      await remove.click();
      await waitFor(async () => !(await app.page(`return !!document.querySelector('#lib-list button[aria-label="Borrar Nube"]');`)));
      assert.equal(await text(app, 'data-stat'), '0 sueños · 16 símbolos · 8 personajes');
    });

    await t.test('every control has a name and the file choosers take the keyboard focus', async () => {
      const unnamed = await app.page(`
        return [...document.querySelectorAll('#ajustes button, #ajustes input, #ajustes summary, #ajustes a:not([hidden])')]
          .map((el) => (el.getAttribute('aria-label') || el.textContent || el.getAttribute('placeholder') || '').trim())
          .filter((name) => !/\\p{L}/u.test(name));`);
      assert.deepEqual(unnamed, []);
      await app.driver.findElement(By.css('#ajustes .aj-backup button')).sendKeys(Key.TAB);
      assert.equal(await app.page('return document.activeElement.id;'), 'restore-file');
      await openSection(app, 'Notas de tus símbolos (CSV)');
      await app.driver.findElement(By.css('#ajustes details.aj-sec:last-of-type summary')).sendKeys(Key.TAB);
      assert.equal(await app.page('return document.activeElement.id;'), 'dict-file');
    });

    await t.test('a keyboard alone reaches every control of the screen and opens its sections', async () => {
      await app.page(`document.querySelectorAll('#ajustes details').forEach((d) => { d.open = false; });
        document.querySelector('[data-screen="ajustes"]').focus(); return 1;`);
      const focused = () => app.page(`const el = document.activeElement;
        return { inside: !!el.closest('#ajustes'), name: (el.getAttribute('aria-label') || el.textContent || el.getAttribute('placeholder') || '').trim().replace(/\\s+/g, ' '), tag: el.tagName };`);
      const walk = [];
      let opened = null;
      for (let i = 0; i < 120; i++) {
        await app.driver.actions().sendKeys(Key.TAB).perform();
        const el = await focused();
        if (!el.inside) continue;
        walk.push(el.name);
        if (el.name === 'Tus símbolos' && opened === null) {
          await app.driver.actions().sendKeys(Key.ENTER).perform();
          await app.driver.actions().sendKeys(Key.TAB).perform();
          opened = (await focused()).name;
          walk.push(opened);
        }
        if (walk.filter((n) => n === 'ver →').length === 2) break;
      }
      for (const name of ['Oscuro', 'Claro', 'Pequeño', 'Mediano', 'Grande', 'Principal· activo', 'Nombre del nuevo perfil', 'Crear',
        'Descargar copia Exportar .json', 'Restaurar copia (importar .json)', 'Tus símbolos', 'Nuevo símbolo', 'Añadir', 'Tus personajes',
        'Notas de tus símbolos (CSV)', 'Eliminar todo', 'ver →'])
        assert.ok(walk.includes(name), `${name} is not reached: ${walk.join(' | ')}`);
      assert.equal(opened, 'Borrar agua', 'Enter opens the section and Tab enters it');
    });

    await t.test('a backup imported through the chooser fills the profile without a question', async () => {
      await chooseFile(app, 'restore-file', backupFile(ctx, 'inicio.json', FIXTURE));
      await waitFor(() => app.page(`return dreams.length === 1 && document.getElementById('hoy').classList.contains('active');`), { what: 'the import' });
      await openSettings(app);
      assert.equal(await text(app, 'data-stat'), '1 sueño · 2 símbolos · 1 personaje');
      assert.match(await app.page(`return document.querySelector('.profile-line').textContent;`), /Principal · 1 sueño$/);
    });

    const date = await today(app);
    const chosen = path.join(ctx.files, 'copia.json');
    const expectedText = (exported) =>
      JSON.stringify({ ...FIXTURE, exported }, null, 2);

    await t.test('export goes through the real save dialog and writes the exact text', async () => {
      await answerChooser(ctx, `save ${chosen}`);
      await click(app, '#ajustes .aj-backup button');
      await waitFor(async () => (await text(app, 'backup-stat')) === `Copia guardada en ${chosen}.`, { what: 'the export' });
      assert.deepEqual(chooserLog(ctx), [`shown\tSave File\tvelune-principal-${date}.json\tJSON`]);
      const written = fs.readFileSync(chosen);
      const exported = JSON.parse(written.toString('utf8')).exported;
      assert.match(exported, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
      assert.ok(written.equals(Buffer.from(expectedText(exported), 'utf8')), 'byte for byte');
      assert.equal(written.toString('utf8').split('\n')[1], '  "version": 7,');
    });

    await t.test('the dialog asks before replacing; declining keeps the old file', async () => {
      const before = fs.readFileSync(chosen, 'utf8');
      await answerChooser(ctx, `save ${chosen}`, 'replace no', 'cancel');
      await app.page('await exportData(); return true;');
      assert.equal(chooserLog(ctx).filter((l) => l.startsWith('asked\t')).length, 1);
      assert.equal(fs.readFileSync(chosen, 'utf8'), before);
      assert.deepEqual(fs.readdirSync(ctx.downloads), [], 'a cancelled dialog offers no download');

      await answerChooser(ctx, `save ${chosen}`, 'replace yes');
      await app.page('await exportData(); return true;');
      const after = fs.readFileSync(chosen, 'utf8');
      assert.equal(after, expectedText(JSON.parse(after).exported));
      assert.equal(chooserLog(ctx).filter((l) => l.startsWith('asked\t')).length, 2);
    });

    await t.test('cancelling the dialog writes nothing and downloads nothing', async () => {
      const shown = chooserLog(ctx).length;
      await answerChooser(ctx, 'cancel');
      await app.page('await exportData(); return true;');
      assert.equal(chooserLog(ctx).length, shown + 1);
      assert.deepEqual(fs.readdirSync(ctx.downloads), []);
    });

    await t.test('a failed write falls back to a download in the download folder, never over a file, and names the file saved', async () => {
      // A name too long for the folder: the dialog accepts it, the write fails.
      const tooLong = path.join(ctx.files, 'x'.repeat(250) + '.json');
      for (const expected of [`velune-principal-${date}.json`, `velune-principal-${date} (2).json`]) {
        await answerChooser(ctx, `save ${tooLong}`);
        await click(app, '#ajustes .aj-backup button');
        const file = path.join(ctx.downloads, expected);
        // The status names the file once it is written, not before.
        await waitFor(async () => (await text(app, 'backup-stat')) === `Copia guardada en ${file}.`, { what: expected });
        const got = fs.readFileSync(file, 'utf8');
        assert.equal(got, expectedText(JSON.parse(got).exported));
      }
      assert.equal(fs.existsSync(tooLong), false);
    });

    await t.test('a download that cannot be written says so and names no file', async () => {
      // The download folder replaced by a file: nothing can be written inside it.
      const aside = ctx.downloads + '.aparte';
      fs.renameSync(ctx.downloads, aside);
      fs.writeFileSync(ctx.downloads, 'no soy una carpeta');
      try {
        await answerChooser(ctx, `save ${path.join(ctx.files, 'x'.repeat(250) + '.json')}`);
        await click(app, '#ajustes .aj-backup button');
        const stat = await waitFor(async () => {
          const shown = await text(app, 'backup-stat');
          return shown.startsWith('No se pudo guardar la copia.') && shown;
        }, { what: 'the failed download to be reported' });
        assert.match(stat, new RegExp(`^No se pudo guardar la copia\\. No se pudo escribir «${ctx.downloads}/velune-principal-${date}\\.json»: .+\\.$`));
      } finally {
        fs.rmSync(ctx.downloads);
        fs.renameSync(aside, ctx.downloads);
      }
    });

    await t.test('writeText writes only where the dialog pointed', async () => {
      const refused = await app.page(`
        const out = [];
        for (const p of args[0]) {
          try { await __HOST__.writeText(p, 'x'); out.push('written'); } catch (e) { out.push(e); }
        }
        return out;`, [path.join(ctx.dirs.root, '.bashrc'), chosen + '.bak', 'relativo.json']);
      assert.deepEqual(refused, [
        `No se puede escribir en «${path.join(ctx.dirs.root, '.bashrc')}»: solo en el archivo elegido al guardar`,
        `No se puede escribir en «${chosen}.bak»: solo en el archivo elegido al guardar`,
        'No se puede escribir en «relativo.json»: solo en el archivo elegido al guardar',
      ]);
      assert.equal(fs.existsSync(path.join(ctx.dirs.root, '.bashrc')), false);
      assert.equal(await app.page(`await __HOST__.writeText(args[0], ''); return 'ok';`, chosen), 'ok');
      assert.equal(fs.readFileSync(chosen, 'utf8'), '');
      fs.writeFileSync(chosen, expectedText(FIXTURE.exported));
    });

    await t.test('openExternal hands web, mail and phone addresses to the desktop, and nothing else', async () => {
      const results = await app.page(`
        const out = [];
        for (const url of args[0]) {
          try { out.push(await __HOST__.openExternal(url) === undefined ? 'opened' : 'value'); } catch (e) { out.push(e); }
        }
        return out;`, ['https://example.org/escuela?x=1', 'mailto:hola@example.org', 'file:///etc/passwd', 'javascript:alert(1)', 'velune://localhost/index.html',
        'mailto:hola@example.org?subject=x&attach=/etc/passwd', 'https://example.org/\u202Egpj.exe']);
      assert.deepEqual(results, [
        'opened', 'opened',
        'No se puede abrir la dirección «file:///etc/passwd»: Velune solo abre direcciones web, de correo y de teléfono seguras',
        'No se puede abrir la dirección «javascript:alert(1)»: Velune solo abre direcciones web, de correo y de teléfono seguras',
        'No se puede abrir la dirección «velune://localhost/index.html»: Velune solo abre direcciones web, de correo y de teléfono seguras',
        'No se puede abrir la dirección «mailto:hola@example.org?subject=x&attach=/etc/passwd»: Velune solo abre direcciones web, de correo y de teléfono seguras',
        'No se puede abrir la dirección «https://example.org/\u202Egpj.exe»: Velune solo abre direcciones web, de correo y de teléfono seguras',
      ]);
      await waitFor(() => ctx.opened().length === 2, { what: 'the handler to record both addresses' });
      assert.deepEqual(ctx.opened().sort(), ['https://example.org/escuela?x=1', 'mailto:hola@example.org']);
      // The build configures no maker or donation address: no link leads nowhere.
      assert.deepEqual(await app.page(`return ['maker-web-row', 'school-link', 'support-card'].map((id) => document.getElementById(id).hidden);`), [true, true, true]);
    });

    await t.test('a frame inside the page gets no bridge, even from the same origin', async () => {
      const got = await app.page(`
        const frame = document.createElement('iframe');
        frame.src = 'privacidad.html';
        document.body.appendChild(frame);
        await new Promise((r) => frame.addEventListener('load', r, { once: true }));
        const w = frame.contentWindow;
        let direct;
        try {
          await w.webkit.messageHandlers.veluneHost.postMessage({ op: 'openExternal', url: 'https://example.org/desde-un-marco' });
          direct = 'answered';
        } catch (e) { direct = String(e && e.message || e); }
        frame.remove();
        return { host: typeof w.__HOST__, direct };`);
      assert.deepEqual(got, { host: 'undefined', direct: 'Operación no permitida para este documento' });
    });

    await t.test('import into another profile: the profile question and the replacement question', async () => {
      const input = await app.driver.findElement(By.id('new-profile-input'));
      await input.sendKeys('Viajes', Key.ENTER);
      await waitFor(() => app.page(`return activeProfile === 'Viajes' && symbols.length === 16;`), { what: 'the new profile' });
      await openSettings(app);

      // Choose the active profile: the file goes into it.
      await chooseFile(app, 'restore-file', chosen);
      assert.deepEqual(await pageQuestion(app), {
        text: 'Esta copia es del perfil «Principal» y ahora usas «Viajes». ¿En qué perfil quieres importarla?',
        buttons: ['Importar en «Principal»', 'Importar en «Viajes»', 'Cancelar'],
      });
      await answerPage(app, 'Importar en «Viajes»');
      await waitFor(() => app.page(`return activeProfile === 'Viajes' && dreams.length === 1 && document.getElementById('hoy').classList.contains('active');`), { what: 'the import into Viajes' });
      assert.deepEqual(await app.page('return [dreams, symbols, people, reference, cfg];'),
        [FIXTURE.dreams, FIXTURE.symbols, FIXTURE.people, FIXTURE.reference, FIXTURE.cfg]);

      // Choose the file's profile, then decline replacing the default profile's dream: nothing changes.
      await openSettings(app);
      await chooseFile(app, 'restore-file', chosen);
      await pageQuestion(app);
      await answerPage(app, 'Importar en «Principal»');
      let q = await dialog(app);
      assert.equal(q.text, 'Se sustituirán 1 sueño de «Principal» por 1 del archivo.');
      await q.box.dismiss();
      // The chooser is cleared once the import is over, whatever its outcome.
      await waitFor(() => app.page(`return document.getElementById('restore-file').value === '';`));
      assert.equal(await app.page('return activeProfile;'), 'Viajes');

      // Replace Viajes's journal with a file of two dreams, confirming.
      const two = { ...FIXTURE, profile: 'Viajes', dreams: [...FIXTURE.dreams, { ...FIXTURE.dreams[0], id: 'd-2', title: 'Segundo' }] };
      await chooseFile(app, 'restore-file', backupFile(ctx, 'dos.json', two));
      q = await dialog(app);
      assert.equal(q.text, 'Se sustituirán 1 sueño de «Viajes» por 2 del archivo.');
      await q.box.accept();
      await waitFor(() => app.page(`return dreams.length === 2 && document.getElementById('hoy').classList.contains('active');`), { what: 'the replacement' });
      assert.deepEqual(await app.page(`return JSON.parse((await storage.get('dj_Viajes_dreams')).value).map((d) => d.id);`), ['d-1', 'd-2']);
      assert.deepEqual(await app.page(`return JSON.parse((await storage.get('dj_profiles')).value);`), ['default', 'Viajes']);
    });

    await t.test('hostile files change nothing or only what they may', async () => {
      await openSettings(app);
      const before = await app.page('return JSON.stringify([activeProfile, dreams, symbols, people, reference, cfg]);');
      const big = path.join(ctx.files, 'grande.json');
      fs.writeFileSync(big, '{"dreams":[' + '{"id":"x","title":"relleno"},'.repeat(3_600_000) + '{}]}');
      const cases = [
        ['not JSON', 'notas.json', 'esto no es una copia', 'No se pudo leer el archivo.'],
        ['the JSON null', 'nulo.json', 'null', 'No se pudo leer el archivo.'],
        ['a list', 'lista.json', '[{"id":"a"}]', 'El archivo no es una copia de Velune.'],
        ['a record without the members', 'otro.json', '{"nombre":"x","items":[1]}', 'El archivo no es una copia de Velune.'],
        ['deep nesting', 'hondo.json', '{"dreams":' + '['.repeat(300000) + ']'.repeat(300000) + '}', 'No se pudo leer el archivo.'],
        ['a file of 100 MB', big, null, 'El archivo es demasiado grande para ser una copia de Velune.'],
        ['a newer version', 'futura.json', '{"version":999,"profile":"default","dreams":[],"cfg":{"sound":true}}',
          'Esta copia es de una versión más reciente de Velune. Actualiza Velune para importarla.'],
        ['a version that is no number', 'abc.json', '{"version":"abc","profile":"default","dreams":[]}', 'El archivo no es una copia de Velune.'],
      ];
      for (const [what, name, body, expected] of cases) {
        await app.page(`document.getElementById('data-stat').textContent = ''; return 1;`);
        await chooseFile(app, 'restore-file', body === null ? name : backupFile(ctx, name, body));
        await statSays(app, expected);
        assert.equal(await app.page('return JSON.stringify([activeProfile, dreams, symbols, people, reference, cfg]);'), before, what);
      }
      fs.rmSync(big);

      // Prototype members are never merged; entries that are not records are dropped.
      const poisoned = '{"profile":"Viajes","dreams":[{"id":"p1","title":"bien","__proto__":{"polluted":1}},5,"x",null,[1],{"id":"p1"},{"id":""}],' +
        '"symbols":"no es una lista","cfg":{"__proto__":{"polluted":1},"constructor":{"prototype":{"polluted":1}},"prototype":1,"sound":true}}';
      await chooseFile(app, 'restore-file', backupFile(ctx, 'veneno.json', poisoned));
      const q = await dialog(app);
      assert.equal(q.text, 'Se sustituirán 2 sueños de «Viajes» por 3 del archivo.');
      await q.box.accept();
      await waitFor(() => app.page(`return dreams.length === 3 && document.getElementById('hoy').classList.contains('active');`), { what: 'the poisoned import' });
      const state = await app.page(`return {
        ids: dreams.map((d) => d.id), own: Object.keys(dreams[0]), plain: Object.getPrototypeOf(cfg) === Object.prototype,
        polluted: ({}).polluted === undefined && cfg.polluted === undefined, cfgKeys: Object.keys(cfg).sort(), symbols: symbols.length };`);
      assert.equal(state.ids[0], 'p1');
      assert.notEqual(state.ids[1], 'p1', 'a repeated id gets a fresh one');
      assert.match(state.ids[2], /^[0-9a-f-]{36}$/);
      assert.deepEqual(state.own, ['id', 'title']);
      assert.equal(state.plain, true);
      assert.equal(state.polluted, true);
      assert.deepEqual(state.cfgKeys, ['links', 'sound', 'trackUrls']);
      assert.equal(state.symbols, 2, 'a member that is not a list leaves its list as it was');
    });

    await t.test('hostile names from a file show as written and run nothing', async () => {
      const hostile = payloads.slice(0, 120);
      const profile = '<img src=x onerror=alert(1)>"\'';
      const file = { profile, dreams: [], symbols: hostile.map((name) => ({ name, evoc: '', source: 'custom' })) };
      await openSettings(app);
      await chooseFile(app, 'restore-file', backupFile(ctx, 'hostil.json', file));
      const asked = await pageQuestion(app);
      assert.match(asked.text, /^Esta copia es del perfil «<img src=x onerror=alert\(1\)>"'»/);
      await answerPage(app, `Importar en «${profile}»`);
      await waitFor(() => app.page(`return activeProfile === args[0] && document.getElementById('hoy').classList.contains('active');`, profile), { what: 'the hostile profile' });
      await openSettings(app);
      await openSection(app, 'Tus símbolos');
      const shown = await app.page(`return {
        rows: [...document.querySelectorAll('#lib-list .libitem .n')].map((n) => n.textContent),
        chip: [...document.querySelectorAll('.profile-chip')].map((c) => c.textContent),
        top: document.getElementById('tp-name').textContent };`);
      assert.deepEqual([...shown.rows].sort(), [...hostile].map((s) => s.replace(/\r\n?/g, '\n')).sort());
      assert.ok(shown.chip.includes(profile + '· activo'));
      assert.equal(shown.top, profile);
      // Removing one hostile name removes exactly that one.
      const victim = hostile.find((s) => !/[\r\n]/.test(s));
      const remove = await app.driver.findElement(By.css(`#lib-list button[aria-label="${('Borrar ' + victim).replace(/["\\]/g, '\\$&')}"]`));
      await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" });', remove);
      await remove.click();
      await waitFor(() => app.page('return symbols.length === args[0];', hostile.length - 1), { what: 'the removal' });
      assert.equal(await app.page('return symbols.some((s) => s.name === args[0]);', victim), false);
    });

    await t.test('symbol notes from a file and from pasted lines', async () => {
      await app.driver.findElement(By.css('.profile-chip:not(.on)')).click();
      await waitFor(() => app.page(`return activeProfile === 'default' && symbols.length === 2;`));
      await openSettings(app);
      await openSection(app, 'Notas de tus símbolos (CSV)');
      await chooseFile(app, 'dict-file', backupFile(ctx, 'notas.csv', 'agua, fuente de vida, y de calma\r\nespejo\n , nota\nluz,\nNube, lo que pasa'));
      await waitFor(async () => (await text(app, 'dict-stat')) === '2 notas añadidas.');
      await chooseFile(app, 'dict-file', backupFile(ctx, 'roto.json', '{"agua": '));
      await waitFor(async () => (await text(app, 'dict-stat')) === 'No se pudo leer el archivo.');
      const paste = await app.driver.findElement(By.id('dict-paste'));
      await paste.sendKeys('Ñandú, corre sin volar');
      await click(app, '.aj-notes-btn');
      await waitFor(async () => (await text(app, 'dict-stat')) === '1 nota añadida.');
      assert.equal(await paste.getAttribute('value'), '');
      assert.deepEqual(await app.page(`return JSON.parse((await storage.get('dj_default_symbols')).value).map((s) => [s.name, s.evoc, s.source]);`), [
        ['agua', 'fuente de vida, y de calma', 'default'],
        ['Ñandú', 'corre sin volar', 'custom'],
        ['Nube', 'lo que pasa', 'dict'],
      ]);
    });

    await t.test('an ordinary session asks nothing of anyone', async () => {
      for (const screen of ['hoy', 'diario', 'audios', 'ensenanzas', 'diccionario', 'ajustes', 'hoy']) {
        await click(app, `[data-screen="${screen === 'audios' ? 'sonidos-tab' : screen === 'ensenanzas' ? 'aprender' : screen}"]`);
        if (screen === 'diario') {
          const search = await app.driver.findElements(By.id('search'));
          if (search.length) await search[0].sendKeys('faro');
        }
      }
      // The fonts are the application's own and have been drawn by now.
      assert.equal(await app.page(`await document.fonts.ready; return [...document.fonts].filter((f) => f.status === 'loaded').length > 0;`), true);
      assert.deepEqual(ctx.proxy.seen, []);
      // Positive control: a request that the policy lets out does reach the proxy.
      await app.page(`const a = new Audio('https://example.org/control.mp3'); a.play().catch(() => {}); return 1;`);
      await waitFor(() => ctx.proxy.seen.length > 0, { what: 'the control request at the proxy' });
      assert.match(ctx.proxy.seen[0], /example\.org/);
    });

    await t.test('the wipe takes the kept draft too, and says so', async () => {
      // Marks this document, so the wait below knows the reloaded one.
      await app.page(`await storage.set('dj_draft', '{"title":"a medio escribir"}'); window.__beforeWipe = true; return 1;`);
      await openSettings(app);
      await click(app, '#ajustes .aj-danger button');
      let q = await dialog(app);
      assert.match(q.text, /sueño que tengas a medio escribir/);
      await q.box.accept();
      q = await dialog(app);
      await q.box.sendKeys('BORRAR');
      await q.box.accept();
      q = await dialog(app);
      assert.equal(q.text, 'Todos tus datos han sido eliminados de este dispositivo.');
      await q.box.accept();
      // The page reloads: a query caught by the unload is asked again.
      await waitFor(() => app.page('return !window.__beforeWipe && typeof symbols !== "undefined" && symbols.length > 0 && !!window.storage;').catch(() => false), { what: 'the reloaded page' });
      assert.deepEqual(await app.page(`return [await storage.get('dj_draft'), await storage.get('dj_Viajes_dreams'), activeProfile];`), [null, null, 'default']);
    });
  } finally {
    await app.quit();
    ctx.proxy.server.close();
    fs.rmSync(ctx.files, { recursive: true, force: true });
  }
});

test('an import killed while it is being written leaves the profile whole: before or after, never between', async (t) => {
  const oldDreams = Array.from({ length: 50 }, (_, i) => ({ id: `old-${i}`, created: i, date: '2026-01-01', title: `Antiguo ${i}` }));
  const body = '<p>' + 'Subía por una escalera de agua que no acababa nunca. '.repeat(20) + '</p>';
  const newDreams = Array.from({ length: 12000 }, (_, i) => ({ id: `new-${i}`, created: i, date: '2026-02-01', title: `Nuevo ${i}`, body }));
  let app = await launchApp();
  const dirs = app.dirs;
  const big = path.join(dirs.root, 'grande.json');
  fs.writeFileSync(big, JSON.stringify({ profile: 'default', dreams: newDreams, symbols: [{ name: 'nuevo', evoc: '', source: 'custom' }] }));
  // The journal's write-ahead log changes as soon as the import's
  // transaction starts to be written: the moment to kill.
  const wal = path.join(dirs.data, 'com.tessaluna.velune', 'journal.sqlite3-wal');
  const walState = () => {
    try {
      const s = fs.statSync(wal);
      return `${s.size}:${s.mtimeMs}`;
    } catch {
      return 'none';
    }
  };
  try {
    const outcomes = [];
    // Killed this many milliseconds after the first write of the import
    // reached the log; the last import is left to finish.
    for (const delay of [0, 15, 40, 90, null]) {
      await loaded(app);
      await app.page(`dreams = args[0]; await saveDreams(); symbols = [{ name: 'viejo', evoc: '', source: 'custom' }]; await saveSymbols(); return 1;`, oldDreams);
      await openSettings(app);
      const base = walState();
      await chooseFile(app, 'restore-file', big);
      const q = await dialog(app);
      await q.box.accept();
      if (delay === null) {
        await waitFor(() => app.page(`return document.getElementById('hoy').classList.contains('active');`), { what: 'the import to finish', timeout: 60000 });
      } else {
        await waitFor(() => walState() !== base, { what: 'the transaction to be written', timeout: 60000, interval: 1 });
        await new Promise((r) => setTimeout(r, delay));
      }
      await app.kill9();
      app = await launchApp({ dirs });
      await loaded(app);
      const got = await app.page(`return { n: dreams.length, first: dreams[0] && dreams[0].id, last: dreams.length && dreams[dreams.length - 1].id, syms: symbols.map((s) => s.name) };`);
      const before = got.n === 50 && got.first === 'old-0' && got.last === 'old-49' && got.syms.join() === 'viejo';
      const after = got.n === 12000 && got.first === 'new-0' && got.last === 'new-11999' && got.syms.join() === 'nuevo';
      assert.ok(before || after, `killed ${delay} ms into the write: a half-replaced profile ${JSON.stringify(got)}`);
      outcomes.push(before ? 'before' : 'after');
    }
    t.diagnostic(`kills ended ${outcomes.join(', ')}`);
    assert.equal(outcomes.at(-1), 'after');
  } finally {
    await app.quit();
    fs.rmSync(big, { force: true });
  }
});

test('alert and confirm are the desktop\'s own dialogs', async () => {
  const dirs = freshDirs();
  const dialogs = path.join(dirs.root, 'dialogs');
  fs.mkdirSync(dialogs);
  const log = () => {
    const file = path.join(dialogs, 'dialogs.log');
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
  };
  const answer = (reply) => fs.writeFileSync(path.join(dialogs, 'dialogs.answer'), reply + '\n');
  const app = await launchApp({ dirs, env: { VELUNE_TEST_DIALOG_DIR: dialogs, VELUNE_TEST_NATIVE_DIALOGS: '1' } });
  try {
    await loaded(app);
    // alert shows its message and does not hold the page.
    assert.equal(await app.page(`alert('Copia lista.'); return 'después';`), 'después');
    await waitFor(() => log().includes('shown\talert\tCopia lista.'), { what: 'the alert' });
    answer('ok');
    await waitFor(() => log().includes('answered\tCopia lista.'), { what: 'the alert to close' });

    // confirm holds the page until it is answered, both ways. It is asked a
    // moment after the call that starts it, so WebDriver has its reply first.
    for (const [reply, expected] of [['ok', true], ['cancel', false]]) {
      const question = `¿Seguimos? (${reply})`;
      await app.page(`window.__answer = 'pendiente'; setTimeout(() => { window.__answer = confirm(args[0]); }, 300); return 1;`, question);
      await waitFor(() => log().includes(`shown\tconfirm\t${question}`), { what: question });
      answer(reply);
      await waitFor(() => log().includes(`answered\t${question}`), { what: `the answer to ${question}` });
      // The engine may still count the dialog as open for a moment after the
      // answer; a refused query is asked again.
      await waitFor(() => app.page('return window.__answer === args[0];', expected).catch(() => false), { what: `the answer to ${question}` });
    }

    // An alert followed at once by a reload is still there to be read.
    await app.page(`window.__antes = true; setTimeout(() => { alert('Todos tus datos han sido eliminados de este dispositivo.'); location.reload(); }, 300); return 1;`);
    await waitFor(() => log().includes('shown\talert\tTodos tus datos han sido eliminados de este dispositivo.'), { what: 'the farewell' });
    await waitFor(async () => {
      try {
        return await app.page('return window.__antes === undefined && typeof symbols !== "undefined" && symbols.length > 0;');
      } catch {
        return false;
      }
    }, { what: 'the reload' });
    answer('ok');
    await waitFor(() => log().includes('answered\tTodos tus datos han sido eliminados de este dispositivo.'), { what: 'the farewell to close' });
  } finally {
    await app.quit();
  }
});
