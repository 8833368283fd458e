'use strict';
// The import from other journals, in the page: each recognised shape read
// from the hand-written fixtures into dreams with the right nights, bodies
// through the editor's allow-list, hostile headers and JSON refused entry by
// entry, duplicates told apart, Velune's own Markdown export read back field
// for field, and the whole flow with a stand-in host: preview, cancel, and
// an import that only adds.

process.env.TZ = 'Europe/Madrid';

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openPage, fakeHostStorage, settle } = require('./helpers');
const { bodyShape, normalDream } = require('./body-shape');

const FIXTURES = path.resolve(__dirname, '../fixtures/importar');
const TEXT = /\.(json|md|markdown|txt|text|dre|html|htm|yaml|yml)$/i;

// What the host gives for a chosen file or folder (without its limits).
function hostRead(...names) {
  const sources = names.map((name) => {
    const full = path.join(FIXTURES, name);
    if (!fs.statSync(full).isDirectory()) {
      return { name, kind: 'file', files: [{ name, text: fs.readFileSync(full, 'utf8'), size: 1, modified: 1 }] };
    }
    const files = [];
    (function walk(dir, rel) {
      for (const n of fs.readdirSync(dir).sort()) {
        if (n.startsWith('.') && n !== '.dreamdir') continue;
        const p = path.join(dir, n);
        const r = rel ? rel + '/' + n : n;
        if (fs.statSync(p).isDirectory()) walk(p, r);
        else if (TEXT.test(n) || n === '.dreamdir') files.push({ name: r, text: fs.readFileSync(p, 'utf8'), size: 1, modified: Date.UTC(2024, 6, 9, 22, 30) });
        else files.push({ name: r, attachment: true, size: fs.statSync(p).size, modified: 1 });
      }
    })(full, '');
    return { name, kind: 'folder', files };
  });
  return { sources };
}

let page;
before(async () => {
  page = await openPage({ storage: fakeHostStorage() });
  await page.win.loadImportReaders();
});
after(async () => { await page.close(); });

function read(readResult) {
  const found = page.win.readImported(JSON.parse(JSON.stringify(readResult)));
  return {
    formats: Array.from(found.formats),
    attachments: found.attachments,
    problems: JSON.parse(JSON.stringify(found.problems)),
    entries: JSON.parse(JSON.stringify(found.entries)).map((e) => {
      const out = { date: e.date, title: e.title, body: e.body };
      for (const k of ['id', 'created']) if (e[k] !== null) out[k] = e[k];
      for (const k of ['syms', 'personajes', 'tipo5mix']) if (e[k].length) out[k] = e[k];
      for (const k of ['lucidez', 'claridad', 'impacto']) if (e[k]) out[k] = e[k];
      if (e.starred) out.starred = true;
      if (e.attachments) out.attachments = e.attachments;
      return out;
    }),
  };
}

describe('the shapes other journals export', () => {
  const cases = [
    {
      what: "a journal app's JSON: nights in each entry's own zone, never the UTC date; the first heading is the title",
      read: hostRead('app-diario'),
      formats: ['journalJSON'],
      attachments: 1,
      entries: [
        { id: '8C1F0B1E4D2A4E7F9A0B1C2D3E4F5A6B', created: Date.UTC(2024, 2, 3, 4, 30), date: '2024-03-02', title: 'El faro',
          body: '<p>Nadaba hacia la <strong>luz</strong>. Había un niño con una máscara!</p>', syms: ['agua', 'Máscara', 'faro'],
          starred: true, attachments: 1 },
        { id: '0A9B8C7D6E5F40312233445566778899', created: Date.UTC(2024, 2, 2, 23, 30), date: '2024-03-03', title: '',
          body: '<p>Sin título: corazón, Ñandú y un <em>pájaro</em> azul.</p>' },
        { id: '11112222333344445555666677778888', created: Date.UTC(2024, 0, 10, 8), date: '2024-01-10', title: 'Ya estaba',
          body: '<p>Este sueño ya está en el diario.</p>', syms: ['casa'] },
      ],
    },
    {
      what: "a command-line journal's JSON: local dates and times as written, tags without their mark",
      read: hostRead('cli.json'),
      formats: ['cliJSON'],
      entries: [
        { created: new Date(2024, 3, 1, 23, 55).getTime(), date: '2024-04-01', title: 'Volaba sobre el mar.',
          body: '<p>Era de noche.</p><p>Luego amanecía.</p>', syms: ['agua'] },
        { created: new Date(2024, 3, 2, 6, 10).getTime(), date: '2024-04-02', title: 'Otra vez el mar.', body: '', starred: true },
      ],
    },
    {
      what: "the same journal's plain text: one entry per dated line, @tags from title and body",
      read: hostRead('cli.txt'),
      formats: ['cliText'],
      entries: [
        { created: new Date(2024, 3, 5, 23, 59).getTime(), date: '2024-04-05', title: 'Una casa vacía @casa',
          body: '<p>Las puertas se abrían solas.<br>Y nadie entraba.</p>', syms: ['casa'] },
        { created: new Date(2024, 3, 6, 7, 10).getTime(), date: '2024-04-06', title: 'Otra noche', body: '<p>Nadie en la @calle.</p>',
          syms: ['calle'], starred: true },
      ],
    },
    {
      what: 'one JSON per entry with an HTML body: the zone of each entry, script and images dropped, lower headings kept as headings',
      read: hostRead('entradas'),
      formats: ['entryJSON'],
      attachments: 1,
      entries: [
        { id: '1712358000000-0001', created: 1712358000000, date: '2024-04-06',
          title: 'Bosque de noche <img src=x onerror="window.__pwned = \'title\'">',
          body: '<p>Un <b>bosque</b> oscuro</p><h2>Después</h2><p>Un claro.</p>', syms: ['bosque'], attachments: 1 },
        { id: '1712444400000-0002', created: 1712444400000, date: '2024-04-07', title: 'La estación',
          body: '<div>Un <i>tren</i> que no llegaba.</div>', syms: ['tren'], starred: true },
      ],
    },
    {
      what: "Markdown notes: a header's date as written in its zone, a date in the name, else the file's own date; a folder's README is no dream",
      read: hostRead('notas'),
      formats: ['markdown'],
      entries: [
        { created: Date.UTC(2024, 6, 9, 22, 30), date: '2024-05-01', title: 'Un río', body: '<p>Corría <em>agua</em> entre las piedras.</p>' },
        { created: Date.UTC(2024, 6, 9, 22, 30), date: '2024-05-02', title: 'Con cabecera', body: '<p>La luna sobre el <s>río</s> <em>mar</em>.</p>',
          syms: ['río', 'luna'] },
        { created: Date.UTC(2024, 6, 9, 22, 30), date: '2024-07-10', title: 'sin-fecha', body: '<p>Sin cabecera ni fecha en el nombre.</p>' },
      ],
    },
    {
      what: 'a dream folder: headers, people as characters, places and tags as symbols, a lucid mark as lucidity 2',
      read: hostRead('suenos'),
      formats: ['dreamFolder'],
      entries: [
        { created: new Date(2024, 5, 1).getTime(), date: '2024-06-01', title: 'El tren', body: '<p>Iba en un tren.<br>Sin billete.</p>',
          syms: ['tren', 'estación'], personajes: ['madre', 'Lucía'], lucidez: 2 },
        { created: new Date(2024, 5, 2).getTime(), date: '2024-06-02', title: 'La playa', body: '<p>Arena blanca.</p>', syms: ['agua'] },
      ],
    },
  ];
  for (const c of cases) {
    test(c.what, () => {
      const got = read(c.read);
      assert.deepEqual(got.problems, []);
      assert.deepEqual(got.formats, c.formats);
      assert.equal(got.attachments, c.attachments || 0);
      assert.deepEqual(got.entries, c.entries);
    });
  }
});

describe('entries that cannot be read are named with the reason; the rest still reads', () => {
  const file = (name, text) => ({ sources: [{ name, kind: 'file', files: [{ name, text, size: 1, modified: 0 }] }] });
  const deep = '['.repeat(100000) + ']'.repeat(100000);
  const aliasBomb = '---\na: &a ["x","x","x","x","x","x","x","x","x"]\nb: &b [*a,*a,*a,*a,*a,*a,*a,*a,*a]\nc: &c [*b,*b,*b,*b,*b,*b,*b,*b,*b]\n' +
    'd: [*c,*c,*c,*c,*c,*c,*c,*c,*c]\ndate: 2024-01-01\n---\ntexto\n';
  const cases = [
    ['a YAML alias bomb', file('bomba.md', aliasBomb), 'bomba.md: su cabecera YAML usa alias (*…), que Velune no lee'],
    ['a custom YAML tag', file('tag.md', '---\ntitle: !!js/function "function () {}"\ndate: 2024-01-01\n---\nx\n'),
      'tag.md: su cabecera YAML usa la etiqueta «tag:yaml.org,2002:js/function», que Velune no lee'],
    ['a local YAML tag', file('tag2.md', '---\ntitle: !foo bar\ndate: 2024-01-01\n---\nx\n'),
      'tag2.md: su cabecera YAML usa la etiqueta «!foo», que Velune no lee'],
    ['a header that is not YAML', file('mal.md', '---\ntitle: [sin cerrar\n---\nx\n'), 'mal.md: su cabecera YAML no se entiende'],
    ['deeply nested JSON', file('hondo.json', deep), 'hondo.json: tiene listas anidadas a más de 64 niveles; no parece un diario'],
    ['broken JSON', file('roto.json', '{"entries": ['), 'roto.json: no es un JSON válido'],
    ['a Velune backup', file('copia.json', '{"version": 7, "dreams": []}'),
      'copia.json: es una copia de seguridad de Velune: ábrela con «Restaurar copia»'],
    ['an unknown text', file('x.html', '<p>hola</p>'), 'x.html: no tiene un formato que Velune sepa importar'],
    ['an entry without a date',
      file('j.json', '{"metadata": {}, "entries": [{"uuid": "u", "creationDate": "ayer", "text": "x"}, {"uuid": "v", "creationDate": "2024-02-29T10:00:00Z", "timeZone": "Nowhere/Zone", "text": "bien"}]}'),
      'j.json, entrada 1: no tiene una fecha que se entienda'],
    ['a text the host found not UTF-8', { sources: [{ name: 'a.txt', kind: 'file', files: [{ name: 'a.txt', problem: 'no es texto UTF-8 válido' }] }] },
      'a.txt: no es texto UTF-8 válido'],
    ['an empty entry', file('v.txt', '[2024-01-01 10:00] \n\n'), 'v.txt, entrada 1: está vacía'],
  ];
  for (const [what, input, problem] of cases) {
    test(what, () => {
      const got = read(input);
      assert.deepEqual(got.problems.map((p) => `${p.name}: ${p.reason}`), [problem]);
      // An entry beside the bad one still reads, in an unknown zone on this
      // computer's calendar.
      if (what === 'an entry without a date') assert.deepEqual(got.entries.map((e) => [e.date, e.body]), [['2024-02-29', '<p>bien</p>']]);
      else assert.deepEqual(got.entries, []);
    });
  }
});

describe('the plan', () => {
  test('duplicates by identifier or by night and title (body when untitled) are skipped, inside the import too; new names join the libraries once', () => {
    const found = page.win.readImported(hostRead('app-diario', 'suenos', 'suenos'));
    const journal = [
      { id: 'otro', date: '2024-01-10', title: 'YA ESTABA ', body: '' },
      { id: '0A9B8C7D6E5F40312233445566778899', date: '1999-01-01', title: 'otra cosa' },
    ];
    const plan = JSON.parse(JSON.stringify(page.win.importPlan(found, journal,
      [{ name: 'AGUA', evoc: 'x', source: 'default' }], [{ name: 'Madre', source: 'default' }])));
    assert.deepEqual(plan.add.map((d) => d.title), ['El faro', 'El tren', 'La playa']);
    assert.deepEqual(plan.skipped.map((d) => d.title), ['', 'Ya estaba', 'El tren', 'La playa']);
    assert.deepEqual(plan.symbols, [{ name: 'Máscara', evoc: '', source: 'custom' }, { name: 'faro', evoc: '', source: 'custom' },
      { name: 'tren', evoc: '', source: 'custom' },
      { name: 'estación', evoc: '', source: 'custom' }]);
    assert.deepEqual(plan.people, [{ name: 'Lucía', source: 'custom' }]);
    assert.equal(plan.starred, 1);
    // Records as the editor builds them.
    assert.deepEqual(Object.keys(plan.add[1]), ['id', 'created', 'date', 'title', 'body', 'syms', 'personajes', 'claridad', 'impacto',
      'lucidez', 'tipo5', 'tipo5mix', 'polo', 'karmico', 'luminoso', 'recurrente', 'pesadilla', 'sueno', 'astral', 'vision',
      'vidapasada', 'mensaje', 'experiencia']);
    assert.match(plan.add[1].id, /^[0-9a-f-]{36}$/);
  });
});

describe("Velune's own Markdown export read back", () => {
  test('every field comes back, bodies equal after the editor normalises them', () => {
    const backup = JSON.parse(fs.readFileSync(path.join(__dirname, '../fixtures/importar-ida-y-vuelta.json'), 'utf8'));
    const files = page.win.markdownFiles(backup.dreams);
    const found = page.win.readImported({ sources: [{ name: 'Velune-Principal', kind: 'folder',
      files: JSON.parse(JSON.stringify(files)).map((f) => ({ name: f.name, text: f.text, size: 1, modified: 1 })) }] });
    assert.deepEqual(JSON.parse(JSON.stringify(found.problems)), []);
    const plan = page.win.importPlan(found, [], [], []);
    const back = JSON.parse(JSON.stringify(plan.add));
    assert.equal(back.length, backup.dreams.length);
    const byId = new Map(back.map((d) => [d.id, d]));
    for (const original of backup.dreams) {
      const got = byId.get(original.id);
      assert.ok(got, original.id);
      assert.equal(bodyShape(page.doc, got.body), bodyShape(page.doc, original.body), original.id);
      assert.deepEqual(normalDream(got), normalDream(original), original.id);
    }
  });
});

describe('the import with the desktop host', () => {
  test('the preview tells everything first; Cancelar changes nothing; Importar adds, announces and keeps what was there', async () => {
    const host = fakeHostStorage({
      dj_default_dreams: JSON.stringify([{ id: 'viejo', created: 1, date: '2024-01-10', title: 'Ya estaba', body: '<p>x</p>' }, 42]),
    });
    const snapshots = [];
    host.snapshot = async (reason) => { snapshots.push(reason); return {}; };
    host.setMany = async (entries) => { for (const [k, v] of entries) { host.sets.push([k, v]); host.data.set(k, v); } return {}; };
    const local = await openPage({ storage: host, before(win) {
      win.__HOST__ = {
        chooseImport: async () => ['/x/app-diario'],
        readImport: async (paths) => { local.asked = paths; return hostRead('app-diario'); },
      };
    } });
    const changed = [];
    const seeded = host.sets.length;
    local.doc.addEventListener('journal-changed', (ev) => changed.push(ev.detail.reason));
    const dlg = local.doc.getElementById('import-dialog');
    const stat = () => local.doc.getElementById('import-stat').textContent;
    const button = (label) => Array.from(local.doc.querySelectorAll('#import-buttons button')).find((b) => b.textContent === label);
    try {
      const run = local.win.importFromOtherApp();
      await settle(20);
      assert.ok(dlg.hasAttribute('open'));
      assert.deepEqual(local.asked, ['/x/app-diario']);
      assert.deepEqual(Array.from(local.doc.querySelectorAll('#import-preview > p')).map((p) => p.textContent), [
        'Formato reconocido: la exportación JSON de una aplicación de diario.',
        'Se añadirán 2 sueños, de las noches del 2 de marzo de 2024 al 3 de marzo de 2024.',
        '1 sueño ya está en tu diario (con el mismo identificador, o la misma noche y el mismo título) y no se importará:',
        'Se añadirán a tu biblioteca 1 símbolo nuevo: faro.',
        '1 adjunto (fotos, audios u otros archivos) no se importa: Velune solo guarda el texto de tus sueños.',
        '1 entrada está marcada como favorita; Velune no tiene favoritos, así que se importa como las demás.',
      ]);
      assert.deepEqual(Array.from(local.doc.querySelectorAll('#import-preview li')).map((li) => li.textContent),
        ['Ya estaba (10 de enero de 2024)']);
      assert.deepEqual(Array.from(local.doc.querySelectorAll('#import-buttons button')).map((b) => b.textContent),
        ['Cancelar', 'Importar 2 sueños']);
      button('Cancelar').click();
      await run;
      assert.equal(stat(), 'Importación cancelada. Tu diario no ha cambiado.');
      assert.deepEqual([host.sets.slice(seeded), snapshots, changed], [[], [], []]);

      const again = local.win.importFromOtherApp();
      await settle(20);
      button('Importar 2 sueños').click();
      await again;
      assert.equal(stat(), 'Importados 2 sueños. Antes, Velune guardó una copia automática de tu diario («Antes de importar»), por si quieres volver atrás.');
      assert.deepEqual(snapshots, ['importacion']);
      assert.deepEqual(changed, ['import']);
      assert.deepEqual(host.sets.slice(seeded).map((s) => s[0]), ['dj_default_dreams', 'dj_default_symbols']);
      const stored = JSON.parse(host.data.get('dj_default_dreams'));
      assert.deepEqual(stored.map((d) => (typeof d === 'object' ? d.title : d)), ['Ya estaba', 42, 'El faro', '']);
      assert.ok(JSON.parse(host.data.get('dj_default_symbols')).some((s) => s.name === 'faro' && s.source === 'custom'));

      // The same choice again finds nothing new, and the button is not offered.
      const third = local.win.importFromOtherApp();
      await settle(20);
      assert.equal(local.doc.querySelector('#import-preview .imp-main').textContent, 'No hay ningún sueño nuevo que importar. Tu diario no cambiará.');
      assert.deepEqual(Array.from(local.doc.querySelectorAll('#import-buttons button')).map((b) => b.textContent), ['Cancelar']);
      button('Cancelar').click();
      await third;
    } finally {
      await local.close();
    }
  });

  test('a refusal of the host or of the copy before is said, and nothing is written', async () => {
    const host = fakeHostStorage();
    host.snapshot = async () => { throw new Error('No se pudo copiar el diario: disco lleno'); };
    let refuse = true;
    const local = await openPage({ storage: host, before(win) {
      win.__HOST__ = {
        chooseImport: async () => ['/x/a.zip'],
        readImport: async () => {
          if (refuse) throw '«a.zip» contiene un archivo con un nombre que sale de su carpeta («../x.md»); Velune no lo importa.';
          return hostRead('cli.txt');
        },
      };
    } });
    const stat = () => local.doc.getElementById('import-stat').textContent;
    try {
      await local.win.importFromOtherApp();
      assert.equal(stat(), 'No se importó nada: «a.zip» contiene un archivo con un nombre que sale de su carpeta («../x.md»); Velune no lo importa. Tu diario no ha cambiado.');
      refuse = false;
      const run = local.win.importFromOtherApp();
      await settle(20);
      Array.from(local.doc.querySelectorAll('#import-buttons button')).find((b) => b.textContent === 'Importar 2 sueños').click();
      await run;
      assert.equal(stat(), 'No se importó nada: No se pudo copiar el diario: disco lleno. Tu diario no ha cambiado.');
      assert.deepEqual(host.sets.filter((s) => /dreams/.test(s[0])), []);
      assert.equal(local.win.eval('dreams.length'), 0);
    } finally {
      await local.close();
    }
  });

  test('the readers load with the first import, not at the start; one that cannot be loaded is said, and the next import loads it', async () => {
    const host = fakeHostStorage();
    const unavailable = new Set(['js/vendor/yaml.js']);
    const local = await openPage({ storage: host, unavailable, before(win) {
      win.__HOST__ = { chooseImport: async () => ['/x/cli.txt'], readImport: async () => hostRead('cli.txt') };
    } });
    const stat = () => local.doc.getElementById('import-stat').textContent;
    const readers = () => Array.from(local.doc.querySelectorAll('script[src*="vendor/"]'), (s) => s.getAttribute('src'));
    try {
      assert.deepEqual([readers(), typeof local.win.markdownit, typeof local.win.YAML], [[], 'undefined', 'undefined']);
      await local.win.importFromOtherApp();
      assert.equal(stat(), 'No se importó nada: Velune no pudo cargar su lector de Markdown y YAML. Tu diario no ha cambiado.');
      assert.deepEqual(host.sets.filter((s) => /dreams/.test(s[0])), []);

      unavailable.clear();
      const run = local.win.importFromOtherApp();
      await settle(20);
      Array.from(local.doc.querySelectorAll('#import-buttons button')).find((b) => b.textContent === 'Importar 2 sueños').click();
      await run;
      assert.equal(stat(), 'Importados 2 sueños.');
      assert.deepEqual(readers().sort(), ['js/vendor/markdown-it.min.js', 'js/vendor/yaml.js']);
      assert.equal(local.win.eval('dreams.length'), 2);
    } finally {
      await local.close();
    }
  });
});
