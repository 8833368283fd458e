'use strict';
// The dream dictionary: reading the packed file in both shapes, merging the
// user's entries over the base ones, browsing by letter, searching, and
// saving personal entries with what the status line says.

const { describe, test, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, fakeHostStorage, settle } = require('./helpers');

const plain = (v) => JSON.parse(JSON.stringify(v));
const terms = (list) => Array.from(list, (e) => e.termino);

function response(body, status = 200) {
  return { ok: status >= 200 && status < 300, status, text: async () => body, json: async () => JSON.parse(body) };
}

// A small base dictionary: accents, ñ, a digit and a text-only match.
const BASE = [
  { termino: 'Nube', texto: 'Pasa despacio sobre el valle.' },
  { termino: 'Ñu', texto: 'Un animal de manada.' },
  { termino: 'Águila', texto: 'Vuela alto.' },
  { termino: 'Oca', texto: 'Camina junto al estanque.' },
  { termino: 'agua', texto: 'Corre hacia el mar.' },
  { termino: '7 puertas', texto: 'Un número que se repite.' },
  { termino: 'Árbol', texto: 'Raíces y ramas.' },
  { termino: 'Zoo', texto: 'Jaulas y visitantes; un águila dorada.' }
];

describe('loading the base dictionary', () => {
  let page;
  before(async () => { page = await openPage({ storage: fakeHostStorage() }); });
  after(() => page.close());

  async function loadWith(resp) {
    page.win.referenceBase = [{ termino: 'viejo', texto: 'de antes' }];
    page.logs.length = 0;
    page.win.fetch = async () => (typeof resp === 'function' ? resp() : resp);
    await page.win.loadBaseDict();
    return { entries: plain(page.win.referenceBase), warnings: page.logs.filter((l) => l.level === 'warn') };
  }

  const good = [
    ['the array shape', [{ termino: ' Agua ', texto: ' Fluye. ' }, { termino: 'Fuego', texto: 'Arde.' }]],
    ['the grouped shape, skipping properties that are not lists',
      { A: [{ termino: 'Agua', texto: 'Fluye.' }], nota: 'sin lista', F: [{ termino: 'Fuego', texto: 'Arde.' }] }],
    ['title and content when termino and texto are missing or empty',
      [{ title: 'Agua', content: 'Fluye.' }, { termino: '', title: 'Fuego', texto: '', content: 'Arde.' }]],
    ['elements that are not entries, and blank terms or texts, are dropped',
      [7, 'texto suelto', { termino: 'Agua', texto: 'Fluye.' }, { termino: 'Hueco', texto: '   ' }, { termino: ' ', texto: 'x' }, { termino: 'Fuego', texto: 'Arde.' }]]
  ];
  for (const [name, data] of good) {
    test(`accepts ${name}`, async () => {
      const { entries, warnings } = await loadWith(response(JSON.stringify(data)));
      assert.deepEqual(entries, [{ termino: 'Agua', texto: 'Fluye.' }, { termino: 'Fuego', texto: 'Arde.' }]);
      assert.deepEqual(warnings, []);
      assert.ok(page.logs.some((l) => l.text === 'Diccionario base: 2 términos'));
    });
  }

  // Each bad file leaves the base dictionary empty, with or without a warning.
  const bad = [
    ['a body that is not JSON', () => response('[{"termino": "Agua",'), true],
    ['a null element', () => response('[{"termino":"Agua","texto":"Fluye."}, null]'), true],
    ['a null element inside a group', () => response('{"A":[{"termino":"Agua","texto":"Fluye."}],"B":[null]}'), true],
    ['a missing file', () => response('', 404), true],
    ['a failed fetch', () => { throw new Error('sin red'); }, true],
    ['a number', () => response('42'), false],
    ['a string', () => response('"diccionario"'), false],
    ['null', () => response('null'), false]
  ];
  for (const [name, resp, warns] of bad) {
    test(`${name} leaves it empty${warns ? ' and warns' : ''}`, async () => {
      const { entries, warnings } = await loadWith(resp);
      assert.deepEqual(entries, []);
      assert.equal(warnings.length, warns ? 1 : 0);
      if (warns) assert.match(warnings[0].text, /^Diccionario base no cargado: /);
    });
  }
});

// One page with the small base dictionary serves the rest.
describe('the dictionary screen', () => {
  let page;
  let host;
  const $ = (sel) => page.doc.querySelector(sel);
  const $$ = (sel) => Array.from(page.doc.querySelectorAll(sel));
  const shownTerms = () => $$('#dict-results .dw-term').map((el) => el.textContent);

  function search(q) {
    $('#dict-search').value = q;
    $('#dict-search').dispatchEvent(new page.win.Event('input', { bubbles: true }));
  }
  async function save(term, text) {
    $('#ref-new-term').value = term;
    $('#ref-new-texto').value = text;
    await page.win.saveRefEntry();
  }
  const stat = () => $('#ref-save-stat').textContent;

  before(async () => {
    host = fakeHostStorage();
    page = await openPage({
      storage: host,
      fetch: { 'http://localhost/content/diccionario.json': () => response(JSON.stringify(BASE)) }
    });
    page.win.go('diccionario');
  });
  after(() => page.close());
  beforeEach(async () => {
    page.win.reference = [];
    host.failWrites = false;
    search('');
  });

  test('merging sorts in Spanish order: digits first, accents with their letter, ñ after n', () => {
    assert.deepEqual(terms(page.win.mergedReference()),
      ['7 puertas', 'agua', 'Águila', 'Árbol', 'Nube', 'Ñu', 'Oca', 'Zoo']);
  });

  test('a personal entry takes its base term\'s place; the latest of duplicates wins; new terms are appended', () => {
    page.win.reference = [
      { termino: 'AGUA', texto: 'mi primera' },
      { termino: 'nube', texto: 'mía' },
      { termino: 'Agua', texto: 'mi última' },
      { termino: 'Llave', texto: 'abre' },
      { termino: 'llave', texto: 'cierra' }
    ];
    const merged = plain(page.win.mergedReference());
    assert.deepEqual(merged, [
      { termino: '7 puertas', texto: 'Un número que se repite.' },
      { termino: 'Agua', texto: 'mi última' },
      { termino: 'Águila', texto: 'Vuela alto.' },
      { termino: 'Árbol', texto: 'Raíces y ramas.' },
      { termino: 'llave', texto: 'cierra' },
      { termino: 'Llave', texto: 'abre' },
      { termino: 'nube', texto: 'mía' },
      { termino: 'Ñu', texto: 'Un animal de manada.' },
      { termino: 'Oca', texto: 'Camina junto al estanque.' },
      { termino: 'Zoo', texto: 'Jaulas y visitantes; un águila dorada.' }
    ]);
    assert.equal(page.win.findRef('AGUA').texto, 'mi última', 'findRef gives the entry the view shows');
    assert.equal(page.win.findRef(), undefined);
    assert.equal(page.win.findRef('Oca'), undefined, 'base entries are not personal');
  });

  test('browsing groups by the Spanish alphabet, closed, with singular and plural counts', () => {
    page.win.reference = [{ termino: 'Ñandú', texto: 'Corre.' }];
    search('');
    const groups = $$('#dict-results .dict-letra');
    assert.deepEqual(groups.map((g) => g.querySelector('.dl-letter').textContent), ['7', 'A', 'N', 'Ñ', 'O', 'Z']);
    assert.deepEqual(groups.map((g) => g.querySelector('.dl-count').textContent),
      ['1 término', '3 términos', '1 término', '2 términos', '1 término', '1 término']);
    assert.deepEqual(Array.from(groups[1].querySelectorAll('.dw-term'), (e) => e.textContent), ['agua', 'Águila', 'Árbol']);
    assert.ok(groups.every((g) => !g.open) && $$('.dict-word').every((w) => !w.open));
  });

  test('searching ignores case, spaces around, and accents, and ranks term matches first', () => {
    for (const q of ['aguila', '  ÁGUILA ', 'Aguila']) {
      search(q);
      assert.deepEqual(shownTerms(), ['Águila', 'Zoo'], q);
    }
    search('estanque');
    assert.deepEqual(shownTerms(), ['Oca'], 'a match in the text alone');
    search('nu');
    assert.deepEqual(shownTerms(), ['Nube', '7 puertas'], 'ñ is not an accented n; term matches first');
    assert.equal($$('#dict-results .dict-letra').length, 0, 'results are flat');
  });

  test('a search without matches names the query, lower-cased and escaped', () => {
    search('  <B>Nada</B> ');
    const none = $('#dict-results .dict-none');
    assert.equal(none.textContent, 'Sin coincidencias para «<b>nada</b>»');
    assert.equal($$('#dict-results b').length, 0);
  });

  test('a search shows at most the first 30 matches, in order', () => {
    const many = Array.from({ length: 40 }, (_, i) => ({ termino: `eco ${String(i).padStart(2, '0')}`, texto: 'x' }));
    page.win.reference = many.slice().reverse();
    search('eco');
    assert.deepEqual(shownTerms(), many.slice(0, 30).map((e) => e.termino));
  });

  test('an entry shows its text with line breaks and the button that fits it', () => {
    page.win.reference = [{ termino: 'Oca', texto: 'línea uno\nlínea dos' }];
    search('oca');
    const word = $('#dict-results .dict-word');
    assert.equal(word.querySelector('.dw-tuyo').textContent, 'tuyo');
    assert.equal(word.querySelector('.dw-text').textContent, 'línea uno\nlínea dos');
    assert.equal(word.querySelector('.dw-edit').textContent, 'Editar mi interpretación');
    search('nube');
    assert.equal($('#dict-results .dw-tuyo'), null);
    assert.equal($('#dict-results .dw-edit').textContent, 'Añadir mi interpretación');
  });

  test('editRef starts from the personal text, else the base text', () => {
    page.win.editRef('Nube');
    assert.equal($('#ref-new-term').value, 'Nube');
    assert.equal($('#ref-new-texto').value, 'Pasa despacio sobre el valle.');
    assert.equal(stat(), 'Añadiendo tu interpretación…');
    page.win.reference = [{ termino: 'nube', texto: 'mía' }];
    page.win.editRef('NUBE');
    assert.equal($('#ref-new-term').value, 'NUBE');
    assert.equal($('#ref-new-texto').value, 'mía');
    assert.equal(stat(), 'Editando tu versión…');
    page.win.editRef('Inexistente');
    assert.equal($('#ref-new-texto').value, '');
  });

  test('saving adds, then updates keeping the first spelling; every status line is exact', async () => {
    await save('  agua ', ' Lo que fluye en mí. ');
    assert.equal(stat(), '«agua» añadido.');
    assert.deepEqual(plain(page.win.reference), [{ termino: 'agua', texto: 'Lo que fluye en mí.' }]);
    assert.equal(host.data.get('dj_default_reference'), '[{"termino":"agua","texto":"Lo que fluye en mí."}]');
    assert.equal($('#ref-new-term').value, '');
    assert.equal($('#ref-new-texto').value, '');

    await save('AGUA', 'Otra cosa.');
    assert.equal(stat(), '«AGUA» actualizado.');
    assert.deepEqual(plain(page.win.reference), [{ termino: 'agua', texto: 'Otra cosa.' }]);

    search('agua');
    const word = $('#dict-results .dict-word');
    assert.equal(word.querySelector('.dw-term').textContent, 'agua');
    assert.equal(word.querySelector('.dw-text').textContent, 'Otra cosa.');
    assert.ok(word.querySelector('.dw-tuyo'));
  });

  test('a term or a text missing stores nothing and keeps the fields', async () => {
    for (const [term, text] of [['Fuego', '   '], ['', 'Arde.']]) {
      await save(term, text);
      assert.equal(stat(), 'Escribe el término y su significado.');
      assert.equal($('#ref-new-term').value, term);
      assert.equal($('#ref-new-texto').value, text);
    }
    assert.deepEqual(plain(page.win.reference), []);
  });

  test('a failed write says so and keeps what was typed', async () => {
    host.failWrites = true;
    await save('Fuego', 'Arde sin quemar.');
    assert.equal(stat(), 'No se pudo guardar «Fuego» en este equipo. Tu texto sigue aquí; vuelve a intentarlo.');
    assert.equal($('#ref-new-term').value, 'Fuego');
    assert.equal($('#ref-new-texto').value, 'Arde sin quemar.');
    assert.equal(page.win.memOnly, true);
    host.failWrites = false;
    await save('Fuego', 'Arde sin quemar.');
    assert.equal(stat(), '«Fuego» actualizado.');
    assert.equal(host.data.get('dj_default_reference'), '[{"termino":"Fuego","texto":"Arde sin quemar."}]');
    assert.equal(page.win.memOnly, false);
  });

  test('a success message is cleared after 3 s by its own timer only', async () => {
    const timers = [];
    const realSetTimeout = page.win.setTimeout;
    page.win.setTimeout = (fn, ms) => { timers.push({ fn, ms }); return timers.length; };
    try {
      await save('Uno', 'a');
      await save('Dos', 'b');
      const clears = timers.filter((t) => t.ms === 3000);
      assert.equal(clears.length, 2);
      clears[0].fn();
      assert.equal(stat(), '«Dos» añadido.', 'the older timer leaves the newer message');
      clears[1].fn();
      assert.equal(stat(), '');
      page.win.editRef('Uno');
      await save('Tres', 'c');
      page.win.editRef('Tres');
      timers.filter((t) => t.ms === 3000)[2].fn();
      assert.equal(stat(), 'Editando tu versión…', 'a later editing note stays');
    } finally {
      page.win.setTimeout = realSetTimeout;
    }
  });
});

describe('one term in a dialog', () => {
  let page;
  before(async () => {
    page = await openPage({
      storage: fakeHostStorage({ dj_default_reference: JSON.stringify([{ termino: 'oca', texto: '<i>mía</i>\nsegunda línea' }]) }),
      fetch: { 'http://localhost/content/diccionario.json': () => response(JSON.stringify(BASE)) }
    });
  });
  after(() => page.close());
  const modal = () => page.doc.getElementById('dict-modal');

  test('shows the personal text first, then the base one, and closes with Escape', async () => {
    page.win.openDictEntry('OCA');
    assert.equal(modal().hidden, false);
    assert.equal(page.doc.getElementById('dict-modal-title').textContent, 'oca');
    const secs = Array.from(modal().querySelectorAll('.dm-sec'), (s) => [s.querySelector('h3').textContent, s.querySelector('.dm-text').textContent]);
    assert.deepEqual(secs, [['Tu interpretación', '<i>mía</i>\nsegunda línea'], ['En el diccionario', 'Camina junto al estanque.']]);
    assert.equal(page.doc.activeElement.getAttribute('aria-label'), 'Cerrar');
    page.doc.activeElement.dispatchEvent(new page.win.KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    assert.equal(modal().hidden, true);
  });

  test('a term in neither list says so', () => {
    page.win.openDictEntry('Desconocido');
    assert.equal(modal().querySelector('.dm-none').textContent, 'Este símbolo aún no está en el diccionario.');
    page.win.closeRef();
  });
});

// A symbol or a character opens the base entry that names it, even when the
// dictionary writes the word in another number, among other words, or with
// accents and capitals of its own.
describe('from a symbol to its base entry', () => {
  const LOOKUP_BASE = [
    { termino: 'Gatos', texto: 'Independientes.' },
    { termino: 'Luz', texto: 'Claridad.' },
    { termino: 'Novio / Novia / Pareja', texto: 'El vínculo.' },
    { termino: 'Cadáver / muerto (distinto de difunto)', texto: 'Un final.' },
    { termino: 'Niño', texto: 'Lo que empieza.' },
    { termino: 'León', texto: 'Fuerza.' },
    { termino: 'Ola', texto: 'Una.' },
    { termino: 'Olas', texto: 'Muchas.' }
  ];
  let page;
  before(async () => {
    page = await openPage({
      storage: fakeHostStorage(),
      fetch: { 'http://localhost/content/diccionario.json': () => response(JSON.stringify(LOOKUP_BASE)) }
    });
  });
  after(() => page.close());
  const modal = () => page.doc.getElementById('dict-modal');

  const cases = [
    ['the plural of the word', 'GATO', 'Gatos'],
    ['the singular of a plural ending in -ces', 'luces', 'Luz'],
    ['one of the words a term lists', 'pareja', 'Novio / Novia / Pareja'],
    ['a listed word without its remark in brackets', 'Muerto', 'Cadáver / muerto (distinto de difunto)'],
    ['a character named with its feminine ending', 'niño/a', 'Niño'],
    ['the word without its accent', 'leon', 'León'],
    ['the same term before its plural', 'ola', 'Ola'],
    ['the same term before its singular', 'olas', 'Olas'],
    ['no part of a word', 'gat', null],
    ['no ending on its own', 'a', null]
  ];
  for (const [name, symbol, found] of cases) {
    test(`finds ${name}`, () => {
      page.win.openDictEntry(symbol);
      const base = Array.from(modal().querySelectorAll('.dm-sec'), (s) => s.querySelector('.dm-text').textContent);
      if (found === null) {
        assert.equal(modal().querySelector('.dm-none').textContent, 'Este símbolo aún no está en el diccionario.');
        assert.deepEqual(base, []);
      } else {
        assert.equal(page.doc.getElementById('dict-modal-title').textContent, found);
        assert.deepEqual(base, [LOOKUP_BASE.find((e) => e.termino === found).texto]);
      }
      page.win.closeRef();
    });
  }

  test('making the meaning your own starts from the entry found, under the symbol\'s own name', () => {
    page.win.openDictEntry('gato');
    modal().querySelector('.dm-foot .dw-edit').click();
    assert.equal(modal().hidden, true);
    assert.equal(page.doc.getElementById('ref-new-term').value, 'gato');
    assert.equal(page.doc.getElementById('ref-new-texto').value, 'Independientes.');
  });
});
