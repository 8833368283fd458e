'use strict';
// The Markdown export in the real window: the folder chosen through the
// native folder chooser (answered by the test), the folder written inside
// it read back from disk, a second export beside the first, a cancelled
// chooser, and the host refusing a folder the chooser never returned.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const YAML = require('yaml');
const { By } = require('selenium-webdriver');
const { freshDirs, launchApp, waitFor } = require('./harness');

const BACKUP = {
  version: 7,
  profile: 'default',
  dreams: [
    { id: 'd-1', created: 1714545000000, date: '2026-05-01', title: 'El faro: "bajo" el agua', body: '<h1>Noche</h1><p>Nadaba <b>sin miedo</b> hacia la <font size="6">luz</font>.</p><ul><li>uno</li><li>dos</li></ul>',
      syms: ['agua', 'luz'], personajes: ['madre'], claridad: 2, impacto: 3, tipo5: 'paz', tipo5mix: ['paz'], polo: 'pura', lucidez: 2, pesadilla: true },
    { id: 'd-2', created: 1714545060000, date: '2026-05-01', title: 'El faro bajo el agua', body: '<p>*otra* vez</p>' },
    { id: 'd-3', created: 1714545120000, date: '2026-05-02', title: '', body: '<p>sin título</p>' },
  ],
  symbols: [], people: [], reference: [], cfg: {},
};

function frontMatter(text) {
  const m = /^---\n([\s\S]*?\n)---\n\n/.exec(text);
  assert.ok(m, text);
  const doc = YAML.parseDocument(m[1], { strict: true });
  assert.deepEqual(doc.errors, []);
  return { data: doc.toJS(), body: text.slice(m[0].length) };
}

test('the Markdown export through the native folder chooser', async (t) => {
  const dirs = freshDirs();
  const dialogs = path.join(dirs.root, 'dialogs');
  const target = path.join(dirs.root, 'Mis documentos');
  fs.mkdirSync(dialogs);
  fs.mkdirSync(target);
  const backupFile = path.join(dirs.root, 'copia.json');
  fs.writeFileSync(backupFile, JSON.stringify(BACKUP));
  const app = await launchApp({ dirs, env: { VELUNE_TEST_DIALOG_DIR: dialogs } });
  const answer = (...steps) => fs.writeFileSync(path.join(dialogs, 'chooser.answer'), steps.join('\n') + '\n');
  const chooserLog = () => {
    const file = path.join(dialogs, 'chooser.log');
    return fs.existsSync(file) ? fs.readFileSync(file, 'utf8').split('\n').filter(Boolean) : [];
  };
  const stat = () => app.page(`return document.getElementById('markdown-stat').textContent;`);
  try {
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), { what: 'the profile' });
    await app.driver.findElement(By.id('restore-file')).sendKeys(backupFile);
    await waitFor(() => app.page(`return dreams.length === 3 && document.getElementById('hoy').classList.contains('active');`), { what: 'the import' });
    await app.driver.findElement(By.css('[data-screen="ajustes"]')).click();
    await waitFor(() => app.page(`return document.getElementById('ajustes').classList.contains('active');`));
    const date = await app.page('return todayISO();');
    const written = path.join(target, `Velune-Principal-${date}`);

    await t.test('the chosen folder receives a new folder with one file per dream and a README', async () => {
      answer(`folder ${target}`);
      await app.driver.findElement(By.css('[data-action="export-markdown"]')).click();
      await waitFor(async () => (await stat()) === `Exportados 3 sueños en ${written}.`, { what: 'the export', timeout: 30000 });
      assert.deepEqual(chooserLog(), ['shown\tElegir carpeta\t\t']);
      assert.deepEqual(fs.readdirSync(target), [`Velune-Principal-${date}`], 'no temporary folder is left');
      assert.deepEqual(fs.readdirSync(written).sort(), [
        '2026-05-01-el-faro-bajo-el-agua-2.md', '2026-05-01-el-faro-bajo-el-agua.md', '2026-05-02-sueno.md', 'README.md']);

      const first = frontMatter(fs.readFileSync(path.join(written, '2026-05-01-el-faro-bajo-el-agua.md'), 'utf8'));
      assert.match(first.data.created, /^2024-05-01T\d\d:\d\d:00[+-]\d\d:\d\d$/);
      assert.equal(Date.parse(first.data.created), 1714545000000);
      delete first.data.created;
      assert.deepEqual(first.data, { id: 'd-1', title: 'El faro: "bajo" el agua', date: '2026-05-01', tags: ['agua', 'luz'], people: ['madre'],
        lucidity: 2, lucid: true, clarity: 2, impact: 3, elements: ['paz'], pole: 'pura', nature: ['pesadilla'] });
      assert.equal(first.body, '# Noche\n\nNadaba **sin miedo** hacia la luz.\n\n- uno\n- dos\n');
      const second = frontMatter(fs.readFileSync(path.join(written, '2026-05-01-el-faro-bajo-el-agua-2.md'), 'utf8'));
      assert.equal(second.data.id, 'd-2');
      assert.equal(second.body, '\\*otra\\* vez\n');
      assert.match(fs.readFileSync(path.join(written, 'README.md'), 'utf8'), /Los tamaños de letra no se exportan\./);
    });

    await t.test('a second export the same day goes beside the first; a cancelled chooser writes nothing', async () => {
      const before = fs.readFileSync(path.join(written, 'README.md'));
      answer(`folder ${target}`);
      await app.driver.findElement(By.css('[data-action="export-markdown"]')).click();
      await waitFor(async () => (await stat()) === `Exportados 3 sueños en ${written} (2).`, { what: 'the second export' });
      assert.ok(fs.readFileSync(path.join(written, 'README.md')).equals(before));

      // Called directly so the test knows when the cancelled export is over.
      answer('cancel');
      await app.page('await exportMarkdown(); return true;');
      assert.equal(chooserLog().length, 3);
      assert.equal(await stat(), `Exportados 3 sueños en ${written} (2).`);
      assert.deepEqual(fs.readdirSync(target).sort(), [`Velune-Principal-${date}`, `Velune-Principal-${date} (2)`]);
    });

    await t.test('the host writes only into a folder the chooser returned', async () => {
      const elsewhere = path.join(dirs.root, 'otra');
      fs.mkdirSync(elsewhere);
      const results = await app.page(`
        const out = [];
        for (const [folder, name] of args[0]) {
          try { out.push(await __HOST__.writeFolder(folder, name, [{ name: 'a.md', text: 'x' }])); } catch (e) { out.push(e); }
        }
        return out;`, [[elsewhere, 'Velune'], [target + '/', 'Velune'], [target, '../fuera'], [target, 'Bien']]);
      assert.deepEqual(results, [
        `No se puede escribir en «${elsewhere}»: solo en la carpeta elegida para exportar`,
        `No se puede escribir en «${target}/»: solo en la carpeta elegida para exportar`,
        '«../fuera» no vale como nombre de carpeta',
        path.join(target, 'Bien'),
      ]);
      assert.deepEqual(fs.readdirSync(elsewhere), []);
      assert.equal(fs.existsSync(path.join(dirs.root, 'fuera')), false);
    });
  } finally {
    await app.quit();
  }
});
