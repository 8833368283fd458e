'use strict';
// The Markdown export: each dream's front matter as YAML other tools read
// (checked with a YAML parser), the body as CommonMark (checked by rendering
// it back with a CommonMark parser and comparing with the stored markup),
// the file names and the folder call through the desktop bridge.

process.env.TZ = 'Europe/Madrid';

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const YAML = require('yaml');
const MarkdownIt = require('markdown-it');
const { openPage, fakeHostStorage, settle } = require('./helpers');
const { bodyShape } = require('./body-shape');

const md = new MarkdownIt({ html: true });

let page;
before(async () => { page = await openPage({ storage: fakeHostStorage() }); });
after(async () => { await page.close(); });

const call = (name, ...args) => JSON.parse(JSON.stringify(page.win[name](...args)));

// The front matter as a YAML parser reads it, keys in their order.
function frontMatter(text) {
  const m = /^---\n([\s\S]*?\n)?---\n/.exec(text);
  assert.ok(m, `no front matter in ${JSON.stringify(text)}`);
  const doc = YAML.parseDocument(m[1] || '', { strict: true, uniqueKeys: true });
  assert.deepEqual(doc.errors, []);
  return doc.toJS() || {};
}

describe('front matter', () => {
  const cases = [
    {
      what: 'every field, in the order other tools expect',
      dream: {
        id: 'a1b2', created: Date.UTC(2024, 2, 2, 23, 30), date: '2024-03-02', title: 'El bosque', body: '<p>x</p>',
        syms: ['bosque', 'agua'], personajes: ['madre'], claridad: 2, impacto: 3, tipo5: 'paz', tipo5mix: ['paz', 'ira'],
        polo: null, karmico: true, luminoso: false, recurrente: true, pesadilla: false,
        sueno: false, astral: true, vision: false, vidapasada: false, mensaje: true, experiencia: false, lucidez: 2,
      },
      text: '---\nid: "a1b2"\ntitle: "El bosque"\ndate: 2024-03-02\ncreated: 2024-03-03T00:30:00+01:00\n' +
        'tags:\n  - "bosque"\n  - "agua"\npeople:\n  - "madre"\nlucidity: 2\nlucid: true\nclarity: 2\nimpact: 3\n' +
        'elements:\n  - "paz"\n  - "ira"\nnature:\n  - "karmico"\n  - "recurrente"\ntypes:\n  - "astral"\n  - "mensaje"\n---\n',
    },
    {
      what: 'empty lists, false flags and zeros are left out',
      dream: { id: 'b', created: 0, date: '2024-07-01', title: '', body: '<p>x</p>', syms: [], personajes: [], claridad: 0,
        impacto: 0, tipo5: null, tipo5mix: [], polo: null, karmico: false, sueno: false, lucidez: 0 },
      yaml: { id: 'b', date: '2024-07-01' },
    },
    {
      what: 'a summer date has the summer offset; lucidity 1 is not lucid; a lone element and its pole',
      dream: { id: 'c', created: Date.UTC(2024, 6, 1, 22, 0), date: '2024-07-01', title: 'Sol', lucidez: 1,
        tipo5: 'luzclara', tipo5mix: ['luzclara'], polo: 'bloqueo', pesadilla: true, sueno: true },
      yaml: { id: 'c', title: 'Sol', date: '2024-07-01', created: '2024-07-02T00:00:00+02:00', lucidity: 1,
        elements: ['luzclara'], pole: 'bloqueo', nature: ['pesadilla'], types: ['sueno'] },
    },
    {
      what: 'an older record with an element but no mix',
      dream: { id: 'd', date: '2023-01-05', title: 'Viejo', tipo5: 'poder', lucidez: 3 },
      yaml: { id: 'd', title: 'Viejo', date: '2023-01-05', lucidity: 3, lucid: true, elements: ['poder'] },
    },
    {
      what: 'titles and names that would break a YAML line stay text',
      dream: { id: 'e: "x"', date: '2024-01-01', title: '- a: b # c\n"comillas" \'y\' \\ barra\ttab',
        syms: ['[lista]', '{mapa}', '&ancla', '*alias', '!etiqueta', '%dir', '@', '`', '|', '>', '? x', 'yes', 'null', '0x1F', '~'],
        personajes: ['José Ñandú', '   ', 'Ärger 🐉', 'del\u007fcontrol\u0085nel\u2028ls\ufeff', 'solo\ud800'] },
      yaml: { id: 'e: "x"', title: '- a: b # c\n"comillas" \'y\' \\ barra\ttab', date: '2024-01-01',
        tags: ['[lista]', '{mapa}', '&ancla', '*alias', '!etiqueta', '%dir', '@', '`', '|', '>', '? x', 'yes', 'null', '0x1F', '~'],
        people: ['José Ñandú', 'Ärger 🐉', 'del\u007fcontrol\u0085nel\u2028ls\ufeff', 'solo\ufffd'] },
    },
    {
      what: 'a date that is not a calendar date is kept as text',
      dream: { id: 'f', date: '2024-02-30: x', title: 'Raro' },
      yaml: { id: 'f', title: 'Raro', date: '2024-02-30: x' },
    },
  ];
  for (const c of cases) {
    test(c.what, () => {
      const text = page.win.dreamFrontMatter(c.dream);
      if (c.text) assert.equal(text, c.text);
      const parsed = frontMatter(text);
      if (c.yaml) {
        assert.deepEqual(parsed, c.yaml);
        assert.deepEqual(Object.keys(parsed), Object.keys(c.yaml));
      }
      // Only printable characters, as YAML requires, and one line per key or item.
      assert.doesNotMatch(text, /[\u0000-\u0009\u000b-\u001f\u007f-\u009f\u2028\u2029\ufeff]/);
    });
  }
});

const shape = (html) => bodyShape(page.doc, html);

describe('body', () => {
  const cases = [
    ['paragraphs and inline marks', '<p>Un <b>bosque</b> y <i>agua</i>, <s>fuego</s> y <u>luz</u>.</p><p>Otro</p>',
      'Un **bosque** y *agua*, ~~fuego~~ y <u>luz</u>.\n\nOtro\n'],
    ['headings', '<h1>Noche</h1><h2>Parte <i>dos</i></h2><p>texto</p>', '# Noche\n\n## Parte *dos*\n\ntexto\n'],
    ['lists of both kinds, one after another, and a nested one',
      '<ul><li>uno</li><li>dos<ul><li>dos y medio</li></ul></li></ul><ul><li>otra</li></ul><ol><li>a</li><li>b</li></ol><ol><li>c</li></ol>',
      '- uno\n- dos\n  - dos y medio\n\n* otra\n\n1. a\n2. b\n\n1) c\n'],
    ['block quotes with paragraphs inside', '<blockquote><p>dijo</p><p>algo</p></blockquote><p>fin</p>',
      '> dijo\n>\n> algo\n\nfin\n'],
    ['line breaks inside a paragraph; none at its ends', '<p><br>uno<br>dos<br></p>', 'uno\\\ndos\n'],
    ['font sizes are dropped, their text kept', '<p><font size="7">grande</font> y <font size="1"><b>chico</b></font></p>',
      'grande y **chico**\n'],
    ['characters with a meaning in Markdown are escaped', '<p>*no* _no_ `code` [a](b) ![i](j) &lt;x&gt; &amp;copy; # ~~ | !</p>',
      '\\*no\\* \\_no\\_ \\`code\\` \\[a\\](b) !\\[i\\](j) \\<x\\> \\&copy; \\# \\~\\~ \\| !\n'],
    ['a line that would start a list, heading or rule is escaped',
      '<p>- no lista<br>+ tampoco<br>1986. fue<br>3) así<br>===<br>---</p>',
      '\\- no lista\\\n\\+ tampoco\\\n1986\\. fue\\\n3\\) así\\\n\\===\\\n\\---\n'],
    ['spaces at the edge of a mark move outside it', '<p>a<b> negrita </b>b</p>', 'a **negrita** b\n'],
    ['a mark whose text starts or ends with punctuation is written as HTML', '<p>a<b>"cita"</b>b y <i>¡sí!</i></p>',
      'a<strong>"cita"</strong>b y <em>¡sí!</em>\n'],
    ['bold and italic on the same words', '<p><b><i>ambos</i></b></p>', '<strong>*ambos*</strong>\n'],
    ['accents and symbols pass as they are', '<p>Ñandú, corazón — “comillas” ☾</p>', 'Ñandú, corazón — “comillas” ☾\n'],
    ['text outside any block, divs and empty blocks', 'suelto<div>en div</div><p> </p><p><br></p><h1></h1>',
      'suelto\n\nen div\n'],
    ['markup outside the allow-list never reaches the file', '<p>hola<script>alert(1)</script><img src=x onerror=alert(1)><a href="x">enlace</a></p>',
      'hola enlace\n'.replace(' ', '')],
    ['an empty body', '', ''],
  ];
  for (const [what, html, expected] of cases) {
    test(what, () => {
      const got = page.win.htmlToMarkdown(html);
      assert.equal(got, expected);
      // Rendered back, the Markdown gives the stored markup's shape.
      const stored = page.doc.createElement('div');
      stored.appendChild(page.win.sanitizeBody(html));
      assert.equal(shape(md.render(got)), shape(stored.innerHTML.replace(/<font[^>]*>|<\/font>/g, '')));
    });
  }
});

describe('files', () => {
  test('names: night and slug, accents removed, 60 characters at most, a number on collision', () => {
    const dreams = [
      { id: '1', date: '2024-03-02', title: 'El Bosque de Ñandú: ¡otra vez!' },
      { id: '2', date: '2024-03-02', title: 'el bosque de ñandu otra vez' },
      { id: '3', date: '2024-03-02', title: 'El bosque de Ñandú — otra vez' },
      { id: '4', date: '2024-03-03', title: '' },
      { id: '5', date: '2024-03-03', title: '¿?' },
      { id: '6', date: 'ayer', title: 'Sin fecha' },
      { id: '7', date: '2024-03-04', title: 'Una noche muy larga en la que caminé por un bosque sin fin y nada más' },
      { id: '8', date: '2024-03-05', title: 'README' },
    ];
    const files = call('markdownFiles', dreams);
    assert.deepEqual(files.map((f) => f.name), [
      '2024-03-02-el-bosque-de-nandu-otra-vez.md',
      '2024-03-02-el-bosque-de-nandu-otra-vez-2.md',
      '2024-03-02-el-bosque-de-nandu-otra-vez-3.md',
      '2024-03-03-sueno.md',
      '2024-03-03-sueno-2.md',
      'sin-fecha-sin-fecha.md',
      '2024-03-04-una-noche-muy-larga-en-la-que-camine-por-un-bosque-sin-fin-y.md',
      '2024-03-05-readme.md',
      'README.md',
    ]);
    assert.ok(files.every((f) => /^[A-Za-z0-9.-]+$/.test(f.name) && f.name.length <= 255));
    const readme = files[files.length - 1].text;
    assert.match(readme, /Los tamaños de letra no se exportan\./);
    for (const key of ['id', 'title', 'date', 'created', 'tags', 'people', 'lucidity', 'lucid', 'clarity', 'impact', 'elements', 'pole', 'nature', 'types'])
      assert.match(readme, new RegExp('`' + key + '[`:]'), key);
    assert.equal(files[0].text, '---\nid: "1"\ntitle: "El Bosque de Ñandú: ¡otra vez!"\ndate: 2024-03-02\n---\n\n');
  });

  test('the export asks for a folder and writes the profile there, or says why it could not', async () => {
    const calls = [];
    let fail = null;
    page.win.__HOST__ = {
      chooseFolder: async () => { calls.push(['chooseFolder']); return calls.length > 4 ? null : '/home/ana/Documentos'; },
      writeFolder: async (folder, name, files) => {
        calls.push(['writeFolder', folder, name, JSON.parse(JSON.stringify(files)).map((f) => f.name)]);
        if (fail) throw fail;
        return `/home/ana/Documentos/${name} (2)`;
      },
    };
    page.win.eval(`dreams = [{ id: 'x', date: '2024-03-02', title: 'Uno', body: '<p>a</p>' }]; activeProfile = 'Viajes/2';`);
    const today = page.win.todayISO();
    page.doc.querySelector('[data-action="export-markdown"]').click();
    await settle();
    assert.deepEqual(calls, [['chooseFolder'], ['writeFolder', '/home/ana/Documentos', `Velune-Viajes_2-${today}`,
      ['2024-03-02-uno.md', 'README.md']]]);
    const stat = () => page.doc.getElementById('markdown-stat').textContent;
    assert.equal(stat(), `Exportado 1 sueño en /home/ana/Documentos/Velune-Viajes_2-${today} (2).`);

    fail = 'No se pudo escribir «/home/ana/Documentos»: Permiso denegado';
    await page.win.exportMarkdown();
    assert.equal(stat(), 'No se pudo exportar como Markdown; no se ha escrito nada. No se pudo escribir «/home/ana/Documentos»: Permiso denegado');

    // A cancelled chooser writes nothing and leaves the last message.
    await page.win.exportMarkdown();
    assert.equal(calls.filter((c) => c[0] === 'writeFolder').length, 2);
  });
});
