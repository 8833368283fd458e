'use strict';
// The import from other journals in the real window: the native open dialog
// (answered by the test) returning files or a folder, the host reading them
// (ZIP archives through its archive reader), the preview, and the import.
// Velune's own Markdown export comes back field for field into an empty
// profile; every other shape lands on the right nights; hostile choices
// change nothing and say why.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { JSDOM } = require('jsdom');
const { By, Key } = require('selenium-webdriver');
const { freshDirs, launchApp, waitFor } = require('./harness');
const { bodyShape, normalDream } = require('../page/body-shape');

const FIXTURES = path.resolve(__dirname, '../fixtures/importar');
const ROUND_TRIP = JSON.parse(fs.readFileSync(path.resolve(__dirname, '../fixtures/importar-ida-y-vuelta.json'), 'utf8'));
const shapeDoc = new JSDOM('').window.document;

// A ZIP of `entries` ([name, text, Buffer or {zeros: bytes}]) made with
// Python's own archive module, names kept exactly as given.
function zip(file, entries) {
  const script = `
import base64, json, sys, zipfile
with zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in json.loads(sys.argv[2]):
        info = zipfile.ZipInfo(name, (2024, 3, 2, 23, 30, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        z.writestr(info, b'\\0' * data['zeros'] if 'zeros' in data else base64.b64decode(data['b64']))
`;
  const list = entries.map(([name, data]) => [name, data.zeros ? data : { b64: Buffer.from(data).toString('base64') }]);
  const r = spawnSync('python3', ['-c', script, file, JSON.stringify(list)], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
  return file;
}

function folderEntries(dir, prefix = '') {
  const out = [];
  for (const n of fs.readdirSync(dir).sort()) {
    const p = path.join(dir, n);
    if (fs.statSync(p).isDirectory()) out.push(...folderEntries(p, prefix + n + '/'));
    else out.push([prefix + n, fs.readFileSync(p)]);
  }
  return out;
}

test('importing from other journals through the native open dialog', async (t) => {
  const dirs = freshDirs();
  const dialogs = path.join(dirs.root, 'dialogs');
  const work = path.join(dirs.root, 'Descargas');
  fs.mkdirSync(dialogs);
  fs.mkdirSync(work);
  const backupFile = path.join(dirs.root, 'copia.json');
  fs.writeFileSync(backupFile, JSON.stringify(ROUND_TRIP));
  const app = await launchApp({ dirs, env: { VELUNE_TEST_DIALOG_DIR: dialogs } });
  const answer = (...steps) => fs.writeFileSync(path.join(dialogs, 'chooser.answer'), steps.join('\n') + '\n');
  const chooserLog = () => fs.readFileSync(path.join(dialogs, 'chooser.log'), 'utf8').split('\n').filter(Boolean);
  const stat = () => app.page(`return document.getElementById('import-stat').textContent;`);
  const preview = () => app.page(`
    const dlg = document.getElementById('import-dialog');
    if (!dlg.open) return null;
    return {
      lines: Array.from(document.querySelectorAll('#import-preview > p')).map((p) => p.textContent),
      items: Array.from(document.querySelectorAll('#import-preview li')).map((li) => li.textContent),
      buttons: Array.from(document.querySelectorAll('#import-buttons button')).map((b) => b.textContent),
    };`);
  const press = async (label) => {
    for (const b of await app.driver.findElements(By.css('#import-buttons button'))) {
      if ((await b.getText()) === label) return b.click();
    }
    throw new Error(`no button «${label}»`);
  };
  const dialogsShown = () => (fs.existsSync(path.join(dialogs, 'chooser.log')) ? chooserLog().length : 0);
  // Opens the import on `target` and gives the preview once it is shown. A
  // click made while the page still finishes the last import is ignored, so
  // it is made again until the dialog shows.
  const choose = async (target) => {
    answer(`open ${target}`);
    const before = dialogsShown();
    await waitFor(async () => {
      if (dialogsShown() > before) return true;
      await app.driver.findElement(By.css('[data-action="import-other"]')).click();
      return false;
    }, { what: `the open dialog for ${target}`, timeout: 30000, interval: 500 });
    let shown = null;
    await waitFor(async () => (shown = await preview()) !== null, { what: `the preview of ${target}`, timeout: 30000 });
    return shown;
  };
  const importAll = async (target, count) => {
    const shown = await choose(target);
    await press(`Importar ${count} ${count === 1 ? 'sueño' : 'sueños'}`);
    await waitFor(async () => /^Importados? /.test(await stat()), { what: 'the import', timeout: 30000 });
    return shown;
  };
  const openSettings = async () => {
    await app.driver.findElement(By.css('[data-screen="ajustes"]')).click();
    await waitFor(() => app.page(`return document.getElementById('ajustes').classList.contains('active');`));
  };
  const journal = () => app.page('return JSON.parse(JSON.stringify(dreams));');

  try {
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), { what: 'the profile' });
    await app.driver.findElement(By.id('restore-file')).sendKeys(backupFile);
    await waitFor(() => app.page(`return dreams.length === 3;`), { what: 'the backup' });
    await openSettings();

    await t.test("Velune's own Markdown export, imported into an empty profile, gives the same dreams field for field", async () => {
      const markdownStat = () => app.page(`return document.getElementById('markdown-stat').textContent;`);
      answer(`folder ${work}`);
      await app.driver.findElement(By.css('[data-action="export-markdown"]')).click();
      await waitFor(async () => /^Exportados 3 sueños/.test(await markdownStat()), { what: 'the export' });
      const exported = path.join(work, fs.readdirSync(work).find((n) => n.startsWith('Velune-Principal-')));

      const input = await app.driver.findElement(By.id('new-profile-input'));
      await input.sendKeys('Vacío', Key.ENTER);
      await waitFor(() => app.page(`return activeProfile === 'Vacío' && dreams.length === 0 && symbols.length === 16;`), { what: 'the new profile' });
      await openSettings();

      // The Markdown and YAML readers are not loaded at the start, only by the import.
      const readers = () => app.page(`return Array.from(document.querySelectorAll('script[src*="vendor/"]'), (s) => s.getAttribute('src')).sort();`);
      assert.deepEqual(await readers(), []);
      const shown = await importAll(exported, 3);
      assert.deepEqual(await readers(), ['js/vendor/markdown-it.min.js', 'js/vendor/yaml.js']);
      assert.equal(chooserLog().at(-1), 'shown\tImportar de otra aplicación\t\t');
      assert.deepEqual(shown.lines.slice(0, 2), ['Formato reconocido: archivos Markdown.',
        'Se añadirán 3 sueños, de las noches del 2 de marzo de 2024 al 1 de mayo de 2024.']);
      const back = await journal();
      assert.equal(back.length, 3);
      for (const original of ROUND_TRIP.dreams) {
        const got = back.find((d) => d.id === original.id);
        assert.ok(got, original.id);
        assert.deepEqual(normalDream(got), normalDream(original));
        assert.equal(bodyShape(shapeDoc, got.body), bodyShape(shapeDoc, original.body));
      }
      // A name the libraries lacked joined them; one they had (in another
      // case) did not come twice.
      assert.deepEqual(await app.page(`return [people.filter((p) => p.name === 'José Ñandú').length,
        symbols.filter((s) => s.name.toLowerCase() === 'luz').length];`), [1, 1]);
    });

    await t.test('every other shape lands on its own nights, with a preview of what it adds and skips', async () => {
      const cases = [
        {
          what: "a journal app's ZIP with a photo",
          target: zip(path.join(work, 'diario.zip'), folderEntries(path.join(FIXTURES, 'app-diario'))),
          count: 3,
          lines: ['Formato reconocido: la exportación JSON de una aplicación de diario.',
            'Se añadirán 3 sueños, de las noches del 10 de enero de 2024 al 3 de marzo de 2024.',
            'Se añadirán a tu biblioteca 1 símbolo nuevo: faro.',
            '1 adjunto (fotos, audios u otros archivos) no se importa: Velune solo guarda el texto de tus sueños.',
            '1 entrada está marcada como favorita; Velune no tiene favoritos, así que se importa como las demás.'],
          nights: [['2024-03-02', 'El faro'], ['2024-03-03', ''], ['2024-01-10', 'Ya estaba']],
        },
        {
          what: "a command-line journal's JSON",
          copy: 'cli.json',
          count: 2,
          lines: ['Formato reconocido: la exportación JSON de un diario de línea de órdenes.',
            'Se añadirán 2 sueños, de las noches del 1 de abril de 2024 al 2 de abril de 2024.',
            '1 entrada está marcada como favorita; Velune no tiene favoritos, así que se importa como las demás.'],
          nights: [['2024-04-01', 'Volaba sobre el mar.'], ['2024-04-02', 'Otra vez el mar.']],
        },
        {
          what: "a command-line journal's plain text",
          copy: 'cli.txt',
          count: 2,
          lines: ['Formato reconocido: el texto plano de un diario de línea de órdenes.',
            'Se añadirán 2 sueños, de las noches del 5 de abril de 2024 al 6 de abril de 2024.',
            'Se añadirán a tu biblioteca 1 símbolo nuevo: calle.',
            '1 entrada está marcada como favorita; Velune no tiene favoritos, así que se importa como las demás.'],
          nights: [['2024-04-05', 'Una casa vacía @casa'], ['2024-04-06', 'Otra noche']],
        },
        {
          what: 'a ZIP of one JSON per entry, script in a title and a body',
          target: zip(path.join(work, 'entradas.zip'), folderEntries(path.join(FIXTURES, 'entradas'))),
          count: 2,
          lines: ['Formato reconocido: archivos JSON de una entrada cada uno.',
            'Se añadirán 2 sueños, de las noches del 6 de abril de 2024 al 7 de abril de 2024.',
            'Se añadirán a tu biblioteca 1 símbolo nuevo: tren.',
            '1 adjunto (fotos, audios u otros archivos) no se importa: Velune solo guarda el texto de tus sueños.',
            '1 entrada está marcada como favorita; Velune no tiene favoritos, así que se importa como las demás.'],
          nights: [['2024-04-06', 'Bosque de noche <img src=x onerror="window.__pwned = \'title\'">'], ['2024-04-07', 'La estación']],
        },
        {
          what: 'a folder of Markdown notes',
          folder: 'notas',
          count: 3,
          nights: [['2024-05-01', 'Un río'], ['2024-05-02', 'Con cabecera'], [null, 'sin-fecha']],
        },
        {
          what: 'a dream folder',
          folder: 'suenos',
          count: 2,
          nights: [['2024-06-01', 'El tren'], ['2024-06-02', 'La playa']],
        },
      ];
      for (const c of cases) {
        let target = c.target;
        if (c.copy) {
          fs.copyFileSync(path.join(FIXTURES, c.copy), path.join(work, c.copy));
          target = target || path.join(work, c.copy);
        }
        if (c.folder) {
          target = path.join(work, c.folder);
          fs.cpSync(path.join(FIXTURES, c.folder), target, { recursive: true });
        }
        const before = (await journal()).length;
        const shown = await importAll(target, c.count);
        if (c.lines) assert.deepEqual(shown.lines, c.lines, c.what);
        const now = await journal();
        assert.equal(now.length, before + c.count, c.what);
        const added = now.slice(before).map((d) => [d.date, d.title]);
        for (const [date, title] of c.nights) {
          const got = added.find((a) => a[1] === title);
          assert.ok(got, `${c.what}: ${title}`);
          if (date) assert.equal(got[0], date, `${c.what}: ${title}`);
        }
      }
      // The same export again: every dream is already there, and the
      // preview says so without offering to import.
      const again = await choose(path.join(work, 'diario.zip'));
      assert.deepEqual(again.lines, ['Formato reconocido: la exportación JSON de una aplicación de diario.',
        'No hay ningún sueño nuevo que importar. Tu diario no cambiará.',
        '3 sueños ya están en tu diario (con el mismo identificador, o la misma noche y el mismo título) y no se importarán:',
        '1 adjunto (fotos, audios u otros archivos) no se importa: Velune solo guarda el texto de tus sueños.']);
      assert.deepEqual(again.items, ['El faro (2 de marzo de 2024)', 'Sin título (3 de marzo de 2024)', 'Ya estaba (10 de enero de 2024)']);
      assert.deepEqual(again.buttons, ['Cancelar']);
      await press('Cancelar');
      await waitFor(async () => (await stat()) === 'Importación cancelada. Tu diario no ha cambiado.', { what: 'the cancel' });

      // The imported dreams are drawn in the diary; their script never ran.
      await app.driver.findElement(By.css('[data-screen="diario"]')).click();
      await waitFor(() => app.page(`return document.body.textContent.includes('Bosque de noche <img src=x');`), { what: 'the card with the hostile title' });
      assert.equal(await app.page('return typeof window.__pwned;'), 'undefined');
      await openSettings();
    });

    await t.test('hostile choices change nothing and say why', async () => {
      const hostile = path.join(work, 'hostil');
      fs.mkdirSync(hostile);
      const file = (name, data) => { fs.writeFileSync(path.join(hostile, name), data); return path.join(hostile, name); };
      const deep = '['.repeat(200000) + ']'.repeat(200000);
      const aliasBomb = '---\na: &a ["x","x","x","x","x","x","x","x","x"]\nb: &b [*a,*a,*a,*a,*a,*a,*a,*a,*a]\n' +
        'c: &c [*b,*b,*b,*b,*b,*b,*b,*b,*b]\nd: [*c,*c,*c,*c,*c,*c,*c,*c,*c]\ndate: 2024-01-01\n---\ntexto\n';
      const enorme = path.join(hostile, 'enorme.txt');
      fs.writeFileSync(enorme, '');
      fs.truncateSync(enorme, 70 * 1024 * 1024);
      const refused = [
        [zip(path.join(hostile, 'bomba.zip'), [['1.json', { zeros: 30 << 20 }], ['2.json', { zeros: 30 << 20 }], ['3.json', { zeros: 30 << 20 }]]),
          'No se importó nada: «bomba.zip» tiene más de 64 MB de texto una vez descomprimido; Velune no lo importa, porque algo así puede llenar la memoria del equipo. Tu diario no ha cambiado.'],
        [zip(path.join(hostile, 'fuera.zip'), [['bien.md', 'x'], ['../../.bashrc.md', 'x']]),
          'No se importó nada: «fuera.zip» contiene un archivo con un nombre que sale de su carpeta («../../.bashrc.md»); Velune no lo importa. Tu diario no ha cambiado.'],
        [enorme, 'No se importó nada: «enorme.txt» ocupa más de 32 MB; es demasiado grande para ser un diario que Velune pueda importar. Tu diario no ha cambiado.'],
      ];
      const unreadable = [
        [file('latin1.txt', Buffer.from('[2024-01-01 10:00] Ca\xf1a\n', 'latin1')), 'latin1.txt: no es texto UTF-8 válido.'],
        [file('alias.md', aliasBomb), 'alias.md: su cabecera YAML usa alias (*…), que Velune no lee.'],
        [file('etiqueta.md', '---\ntitle: !!js/function "function () {}"\n---\nx\n'),
          'etiqueta.md: su cabecera YAML usa la etiqueta «tag:yaml.org,2002:js/function», que Velune no lee.'],
        [file('hondo.json', deep), 'hondo.json: tiene listas anidadas a más de 64 niveles; no parece un diario.'],
      ];
      const count = (await journal()).length;
      // The day's own copy may come at any idle moment; the copies before an
      // import are the ones an import would add.
      const snapshots = () => app.page(`return (await storage.listSnapshots()).filter((s) => s.reason === 'importacion').map((s) => s.name);`);
      const copies = await snapshots();
      for (const [target, message] of refused) {
        answer(`open ${target}`);
        await app.driver.findElement(By.css('[data-action="import-other"]')).click();
        await waitFor(async () => (await stat()) === message, { what: `the refusal of ${path.basename(target)}`, timeout: 60000 });
      }
      for (const [target, reason] of unreadable) {
        const shown = await choose(target);
        assert.deepEqual(shown.lines, ['No hay ningún sueño nuevo que importar. Tu diario no cambiará.',
          'No se pudo leer 1 entrada, que no se importará:']);
        assert.deepEqual(shown.items, [reason]);
        assert.deepEqual(shown.buttons, ['Cancelar']);
        await press('Cancelar');
        await waitFor(async () => (await stat()) === 'Importación cancelada. Tu diario no ha cambiado.', { what: 'the cancel' });
      }
      assert.equal((await journal()).length, count);
      assert.deepEqual(await snapshots(), copies);
      // A dialog closed without a choice reads nothing; the next import
      // works as before.
      const shownBefore = chooserLog().length;
      answer('cancel');
      await app.driver.findElement(By.css('[data-action="import-other"]')).click();
      await waitFor(() => chooserLog().length === shownBefore + 1, { what: 'the cancelled dialog' });
      await waitFor(() => !fs.existsSync(path.join(dialogs, 'chooser.answer')), { what: 'the cancel to be taken' });
      const next = await choose(path.join(work, 'cli.txt'));
      assert.deepEqual(next.buttons, ['Cancelar']);
      await press('Cancelar');
      await waitFor(async () => (await stat()) === 'Importación cancelada. Tu diario no ha cambiado.', { what: 'the cancel' });
    });

    await t.test('the host reads only what the open dialog returned', async () => {
      const results = await app.page(`
        const out = [];
        for (const paths of args[0]) {
          try { await __HOST__.readImport(paths); out.push('leído'); } catch (e) { out.push(e); }
        }
        return out;`, [['/etc/passwd'], [path.join(work, 'cli.json') + '/..'], []]);
      assert.deepEqual(results, [
        'No se puede leer «/etc/passwd»: solo lo elegido en el diálogo de importar',
        `No se puede leer «${path.join(work, 'cli.json')}/..»: solo lo elegido en el diálogo de importar`,
        'readImport: las rutas deben ser una lista de textos',
      ]);
    });
  } finally {
    await app.quit();
  }
});
