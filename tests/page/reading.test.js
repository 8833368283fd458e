'use strict';
// Reading the journal back: the Today list, the dream card, the diary's
// search and filter record, the sidebar calendar, the beacons panel and the
// sidebar summary, drawn from a small journal.

const { describe, test, before, after, beforeEach } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, fakeHostStorage, settle } = require('./helpers');

// Eight nights' worth of dreams, each chosen for the filter or chip it shows.
const JOURNAL = [
  { id: 'bosque', created: 10, date: '2025-03-10', title: 'El bosque de agua',
    body: '<p>Caminaba <b>entre</b> árboles</p><p>hasta un río &amp; un puente</p>',
    syms: ['Bosque', 'agua', 'puerta', 'llave'], personajes: ['madre', 'desconocido', 'niño/a'],
    tipo5: 'paz', tipo5mix: ['paz'], polo: 'pura', karmico: true, claridad: 3, sueno: true },
  { id: 'fuego', created: 20, date: '2025-03-10', title: 'La casa en llamas', body: '<div>La casa ard<i>ía</i></div>',
    syms: ['fuego', 'bosque'], tipo5: 'poder', tipo5mix: ['poder', 'paz'], impacto: 2,
    pesadilla: true, astral: true, vision: true },
  { id: 'luz', created: 30, date: '2025-02-01', title: 'Luz en la ventana', body: '<p>Solo luz</p>',
    syms: ['luz'], personajes: ['Madre', 'padre'], tipo5: 'paz', tipo5mix: ['paz'], polo: 'bloqueo',
    luminoso: true, recurrente: true, lucidez: 2, karmico: true },
  { id: 'sueno', created: 40, date: '2025-01-20', title: 'Un sueño raro', body: '<p>strong font div</p>',
    tipo5: 'ira', tipo5mix: ['ira'], lucidez: 1, impacto: 3, mensaje: true, vidapasada: true },
  { id: 'viejo', created: 50, date: '2024-12-30', title: 'Agua quieta', body: '',
    syms: ['AGUA'], tipo5: 'expansion', tipo5mix: ['expansion'], recurrente: true }
];

let page;
let win;
let doc;
before(async () => {
  page = await openPage({ storage: fakeHostStorage({ dj_default_dreams: JSON.stringify(JOURNAL) }) });
  win = page.win;
  doc = page.doc;
});
after(() => page.close());

function resetFilter() {
  for (const k of Object.keys(win.filter)) win.filter[k] = ['sym', 'person', 'tipo5', 'day'].includes(k) ? null : false;
  doc.getElementById('search').value = '';
}
function useJournal(list) {
  win.dreams = JSON.parse(JSON.stringify(list));
}
const shownIds = (listId) =>
  [...doc.querySelectorAll(`#${listId} .card.entry .e-open`)].map((b) => b.dataset.arg);
const clickText = (root, text) => {
  const b = [...root.querySelectorAll('button')].find((x) => x.textContent.trim() === text);
  assert.ok(b, `a button reading ${text}`);
  b.click();
};

// Runs `fn` with the page's clock fixed at `instant`.
function atInstant(instant, fn) {
  const RealDate = win.Date;
  const fixed = new RealDate(instant).getTime();
  win.Date = class extends RealDate {
    constructor(...args) { if (args.length) super(...args); else super(fixed); }
    static now() { return fixed; }
  };
  try { return fn(); } finally { win.Date = RealDate; }
}

describe('Today', () => {
  test('shows the three most recent when no dream is dated today, newest first', () => {
    useJournal(JOURNAL);
    atInstant('2025-06-01T10:00:00', () => win.renderHoy());
    assert.deepEqual(shownIds('hoy-list'), ['fuego', 'bosque', 'luz']);
    assert.equal(doc.getElementById('hoy-greeting').textContent, 'Al despertar');
  });

  test("shows every dream of today, however many, with tonight's newest first", () => {
    const today = Array.from({ length: 5 }, (_, i) => ({ id: `t${i}`, created: 100 + i, date: '2025-06-01', title: `Noche ${i}` }));
    useJournal([...JOURNAL, ...today]);
    atInstant('2025-06-01T20:30:00', () => win.renderHoy());
    assert.deepEqual(shownIds('hoy-list'), ['t4', 't3', 't2', 't1', 't0']);
    assert.equal(doc.getElementById('hoy-greeting').textContent, 'Antes de volver a dormir');
  });

  test('an empty journal shows the empty state', () => {
    useJournal([]);
    win.renderHoy();
    assert.equal(doc.querySelector('#hoy-list .empty p').textContent, 'Aún no hay sueños aquí. El primero espera al otro lado del umbral.');
  });
});

describe('the dream card', () => {
  const card = (d) => {
    const box = doc.createElement('div');
    box.innerHTML = win.entryHTML(d);
    return box.firstChild;
  };
  const chips = (el) => [...el.querySelectorAll('.e-meta .chip')].map((c) => [c.className.replace('chip ', ''), c.textContent]);

  test('chips follow the fixed order, only their first people and symbols', () => {
    const el = card(JOURNAL[0]);
    assert.deepEqual(chips(el), [
      ['c-paz', 'Paz · pura'], ['karmic', 'kármico'], ['clar', 'claridad nítida'],
      ['person', 'madre'], ['person', 'desconocido'], ['sym', 'Bosque'], ['sym', 'agua'], ['sym', 'puerta']
    ]);
    assert.equal(el.querySelector('.e-title').textContent, 'El bosque de agua');
    assert.equal(el.querySelector('.e-date .e-day').textContent, 'lunes, 10 de marzo');
  });

  const cases = [
    ['every nature and rating chip', JOURNAL[2], [['c-paz', 'Paz · bloqueo'], ['karmic', 'kármico'], ['lumin', 'luminoso'], ['tag', 'recurrente'], ['lucid', 'lucidez media'], ['person', 'Madre'], ['person', 'padre'], ['sym', 'luz']]],
    ['only the primary element, astral and impact', JOURNAL[1], [['c-poder', 'Compasión'], ['astral', 'viaje astral'], ['impact', 'intenso'], ['sym', 'fuego'], ['sym', 'bosque']]],
    ['lucidity from level 1, the strongest impact', JOURNAL[3], [['c-ira', 'Valentía'], ['lucid', 'lucidez leve'], ['impact', 'sobrecogedor']]],
    ['a nightmare alone has no chip', { id: 'p', title: 'x', pesadilla: true, vidapasada: true }, []]
  ];
  for (const [name, d, expected] of cases) test(name, () => assert.deepEqual(chips(card(d)), expected));

  test('the oneiric badges: the plain dream when none is set, otherwise each set one in table order', () => {
    const labels = (d) => [...card(d).querySelectorAll('.e-onirico')].map((b) => b.getAttribute('aria-label'));
    assert.deepEqual(labels({ id: 'a', title: 'x' }), ['Sueño']);
    assert.deepEqual(labels(JOURNAL[1]), ['Viaje astral', 'Visión']);
    assert.deepEqual(labels(JOURNAL[3]), ['Vida pasada', 'Mensaje']);
  });

  test('the excerpt is the visible text: entities decoded, paragraphs apart, markup-only bodies empty', () => {
    const excerpt = (body) => { const e = card({ id: 'x', title: 't', body }).querySelector('.e-excerpt'); return e && e.textContent; };
    assert.equal(excerpt(JOURNAL[0].body), 'Caminaba entre árboles hasta un río & un puente');
    assert.equal(excerpt('<p>a &lt;b&gt; c</p><p>&quot;d&quot;</p>'), 'a <b> c "d"');
    assert.equal(excerpt('<p><br></p><div> </div>'), null);
    assert.equal(excerpt(''), null);
  });
});

describe('the diary', () => {
  beforeEach(() => { useJournal(JOURNAL); resetFilter(); });

  const type = (q) => {
    const input = doc.getElementById('search');
    input.value = q;
    input.dispatchEvent(new win.Event('input', { bubbles: true }));
  };

  test('search matches the visible text, title, symbols and people, ignoring case and accents', () => {
    win.go('diario');
    const cases = [
      ['rio', ['bosque']], ['RÍO', ['bosque']], ['arboles', ['bosque']], ['ardía', ['fuego']],
      // The ñ is a letter of its own, as in the dictionary's search: "sueno" is not "sueño".
      ['sueño', ['sueno']], ['SUEÑO', ['sueno']], ['sueno', []], ['entre árboles', ['bosque']], ['strong', ['sueno']], ['div', ['sueno']],
      ['madre', ['bosque', 'luz']], ['agua', ['bosque', 'viejo']], ['amp', []], ['  LUZ  ', ['luz']]
    ];
    for (const [q, ids] of cases) {
      type(q);
      assert.deepEqual(shownIds('diario-list'), ids, q);
    }
  });

  test('typographic dashes, quotes and ellipsis are found by their keyboard forms, and the other way round', () => {
    useJournal([
      { id: 'raya', date: '2025-01-03', title: 'La casa — de noche', body: '<p>Dijo “vuelve” y se fue…</p>' },
      { id: 'teclado', date: '2025-01-02', title: 'Otra casa - de día', body: '<p>Dijo "vuelve" y se fue...</p>' },
      { id: 'nada', date: '2025-01-01', title: 'Sin signos', body: '<p>nada</p>' },
    ]);
    win.go('diario');
    for (const [q, ids] of [['casa - de', ['raya', 'teclado']], ['casa — de', ['raya', 'teclado']],
      ['"vuelve"', ['raya', 'teclado']], ['“vuelve”', ['raya', 'teclado']], ['fue...', ['raya', 'teclado']],
      ['fue…', ['raya', 'teclado']], ['— de noche', ['raya']]]) {
      type(q);
      assert.deepEqual(shownIds('diario-list'), ids, q);
    }
    type('— de noche');
    assert.deepEqual(Array.from(doc.querySelectorAll('#diario-list mark.hit'), (m) => m.textContent), ['— de noche']);
  });

  // Each row: how the list is narrowed, then the dreams left.
  const filterCases = [
    ['by symbol, ignoring case', () => win.filterBySym('BOSQUE'), ['fuego', 'bosque']],
    ['by person', () => win.filterByPerson('madre'), ['bosque', 'luz']],
    ['by primary element only', () => win.filterByTipo5('paz'), ['bosque', 'luz']],
    ['by day', () => win.filterByDay('2025-03-10'), ['fuego', 'bosque']],
    ['blocked', () => win.toggleFilter('bloqueados'), ['luz']],
    ['lucid from level 2', () => win.toggleFilter('lucidos'), ['luz']],
    ['karmic', () => win.toggleFilter('karmicos'), ['bosque', 'luz']],
    ['luminous', () => win.toggleFilter('luminosos'), ['luz']],
    ['intense', () => win.toggleFilter('intensos'), ['fuego', 'sueno']],
    ['astral', () => win.toggleFilter('astral'), ['fuego']],
    ['recurrent', () => win.toggleFilter('recurrentes'), ['luz', 'viejo']],
    ['a symbol keeps the karmic flag', () => { win.toggleFilter('karmicos'); win.filterBySym('bosque'); }, ['bosque']],
    ['flags AND the search', () => { win.toggleFilter('recurrentes'); type('agua'); }, ['viejo']],
    ['a later value filter clears the earlier', () => { win.filterBySym('luz'); win.filterByDay('2025-03-10'); }, ['fuego', 'bosque']]
  ];
  for (const [name, narrow, ids] of filterCases) {
    test(name, () => {
      win.go('diario');
      narrow();
      assert.deepEqual(shownIds('diario-list'), ids);
      assert.equal(['sym', 'person', 'tipo5', 'day'].filter((k) => win.filter[k]).length <= 1, true);
    });
  }

  test('opening by a value empties the search and shows a removable chip that undoes it', () => {
    win.go('diario');
    type('zzz');
    win.filterByPerson('Madre');
    assert.equal(doc.getElementById('search').value, '');
    const chip = doc.querySelector('#filters .fchip.act.p');
    assert.equal(chip.firstChild.textContent, 'Madre');
    const x = chip.querySelector('button');
    assert.equal(x.getAttribute('aria-label'), 'Quitar Madre');
    x.click();
    assert.equal(win.filter.person, null);
    assert.equal(shownIds('diario-list').length, JOURNAL.length);
  });

  test('each value filter draws its chip; the nightmare flag gets one too', () => {
    win.go('diario');
    const cases = [
      [() => win.filterBySym('agua'), '.fchip.act.s', 'faro: agua'],
      [() => win.filterByTipo5('ira'), '.fchip.act.e', 'Valentía'],
      [() => win.filterByDay('2025-03-10'), '.fchip.act.d', 'lunes, 10 de marzo'],
      [() => win.sbFilterNature('pesadillas'), '.fchip.act.n', 'Pesadillas']
    ];
    for (const [open, sel, text] of cases) {
      open();
      const chips = doc.querySelectorAll('#filters .fchip.act');
      assert.equal(chips.length, 1, text);
      assert.equal(chips[0].matches(sel), true, text);
      assert.equal(chips[0].firstChild.textContent, text);
    }
    assert.deepEqual(shownIds('diario-list'), ['fuego']);
    doc.querySelector('#filters .fchip.act.n button').click();
    assert.equal(shownIds('diario-list').length, JOURNAL.length);
  });

  test('the seven toggles show their state and flip it', () => {
    win.go('diario');
    const toggles = () => [...doc.querySelectorAll('#filters button.fchip')].map((b) => [b.textContent, b.getAttribute('aria-pressed')]);
    assert.deepEqual(toggles().map((t) => t[0]), ['Bloqueados', 'Lúcidos', 'Kármicos', 'Luminosos', 'Viaje astral', 'Recurrentes', 'Intensos']);
    const tip = (label) => [...doc.querySelectorAll('#filters button.fchip')].find((b) => b.textContent === label).title;
    assert.match(tip('Bloqueados'), /Bloqueo kármico/, 'a name that tells little has a tooltip');
    clickText(doc.getElementById('filters'), 'Kármicos');
    assert.deepEqual(toggles().find((t) => t[0] === 'Kármicos'), ['Kármicos', 'true']);
    assert.deepEqual(shownIds('diario-list'), ['bosque', 'luz']);
    clickText(doc.getElementById('filters'), 'Kármicos');
    assert.equal(toggles().every((t) => t[1] === 'false'), true);
  });

  test('the empty states depend only on whether a search or filter is set', () => {
    useJournal([]);
    win.go('diario');
    assert.equal(doc.querySelector('#diario-list .empty p').textContent, 'El diario está en blanco. Empieza por una noche.');
    type('agua');
    assert.equal(doc.querySelector('#diario-list .empty p').textContent, 'Ningún sueño con esos filtros todavía.');
  });

  test('the symbol note banner shows the note, or says there is none, and offers the personal entry', () => {
    win.symbols = [{ name: 'Agua', evoc: 'Lo que fluye sin forzar.', source: 'custom' }];
    win.reference = [{ termino: 'AGUA', texto: 'mío' }];
    const real = win.openDictEntry;
    win.openDictEntry = (t) => { win.__opened = t; };
    try {
      win.filterBySym('agua');
      const banner = doc.getElementById('evoc-banner');
      assert.equal(banner.querySelector('.evoc-label').textContent, 'agua · una dirección');
      assert.equal(banner.querySelector('.evoc-note').textContent, 'Lo que fluye sin forzar.');
      clickText(banner, 'Ver en el diccionario completo →');
      assert.equal(win.__opened, 'AGUA');
      win.filterBySym('luz');
      assert.equal(banner.querySelector('.evoc-label').textContent, 'luz');
      assert.equal(banner.querySelector('.evoc-none').textContent, 'Sin nota. Quizá este faro aún no necesita palabras.');
      assert.equal(banner.querySelector('button'), null);
    } finally {
      win.openDictEntry = real;
    }
  });

  test('search and filters survive navigation and a profile switch', async () => {
    win.go('diario');
    win.toggleFilter('recurrentes');
    type('agua');
    win.go('hoy');
    await win.switchProfile('otro');
    await settle();
    await win.switchProfile('default');
    await settle();
    win.go('diario');
    assert.equal(doc.getElementById('search').value, 'agua');
    assert.equal(win.filter.recurrentes, true);
  });
});

describe('records from anywhere', () => {
  // Each record is wrong in its own way; none may break a screen.
  const MALFORMED = [
    null,
    42,
    'texto suelto',
    [],
    { id: 'sin-fecha', title: 'Sin fecha' },
    { id: 'titulo-numero', date: '2025-03-10', title: 1234 },
    { id: 'syms-texto', date: '2025-03-10', title: 'Syms', syms: 'agua', personajes: { a: 1 } },
    { id: 'nulos', date: '2025-03-10', title: 'Nulos', syms: [null, 'agua', 7], personajes: [null] },
    { id: 'cuerpo-objeto', date: '2025-03-10', title: 'Cuerpo', body: { html: '<b>x</b>' } },
    { id: 'fecha-mala', date: 'ayer', title: 'Fecha mala', tipo5: 'nada', claridad: 'mucha', impacto: '3', karmico: 'no' },
    { id: 7, date: 20250310, title: null, lucidez: 9 }
  ];

  before(() => { useJournal([...JOURNAL, ...MALFORMED]); resetFilter(); });

  test('every screen draws, and each record as well as it can', () => {
    win.renderHoy();
    win.go('diario');
    win.renderDiarioFaros();
    win.renderSidebar();
    const cards = [...doc.querySelectorAll('#diario-list .card.entry')];
    assert.equal(cards.length, JOURNAL.length + 7);
    const byTitle = (t) => cards.filter((c) => c.querySelector('.e-title').textContent === t);
    assert.equal(byTitle('Sin título').length, 2, 'a number or null as title');
    const nulos = byTitle('Nulos')[0];
    assert.deepEqual([...nulos.querySelectorAll('.chip')].map((c) => c.textContent), ['agua']);
    assert.equal(byTitle('Syms')[0].querySelector('.e-meta'), null);
    assert.equal(byTitle('Cuerpo')[0].querySelector('.e-excerpt'), null);
    assert.equal(byTitle('Sin fecha')[0].querySelector('.e-day').textContent, '');
    assert.equal(byTitle('Fecha mala')[0].querySelector('.e-meta'), null, 'wrong-typed flags and ratings draw no chips');
    assert.equal(doc.querySelector('#pano-grid .pano-n').textContent, String(JOURNAL.length + 7));
  });

  test('search, filters, beacons and the calendar skip what they cannot read', () => {
    win.filterBySym('agua');
    assert.deepEqual(shownIds('diario-list'), ['bosque', 'nulos', 'viejo']);
    win.toggleFilter('karmicos');
    assert.deepEqual(shownIds('diario-list'), ['bosque']);
    resetFilter();
    const input = doc.getElementById('search');
    input.value = 'cuerpo';
    input.dispatchEvent(new win.Event('input', { bubbles: true }));
    assert.deepEqual(shownIds('diario-list'), ['cuerpo-objeto']);
    win.sbYear = 2025; win.sbMonth = 2;
    win.renderSidebarCal();
    assert.ok(doc.querySelector('#sidebar-cal .sbc-day.has-dream'));
  });
});

describe('the sidebar calendar', () => {
  // [year, month (0-11), leading blanks, days, trailing blanks, rows]
  const months = [
    [2024, 1, 3, 29, 3, 5],
    [2025, 1, 5, 28, 2, 5],
    [2026, 2, 6, 31, 5, 6],
    [2024, 3, 0, 30, 5, 5],
    [2021, 1, 0, 28, 0, 4]
  ];
  for (const [y, m, lead, days, trail, rows] of months) {
    test(`${y}-${m + 1}: ${lead} blanks, ${days} days, ${rows} rows`, () => {
      win.sbYear = y; win.sbMonth = m;
      win.renderSidebarCal();
      const trs = [...doc.querySelectorAll('#sidebar-cal tbody tr')];
      assert.equal(trs.length, rows);
      const cells = trs.flatMap((tr) => [...tr.children]);
      assert.ok(trs.every((tr) => tr.children.length === 7));
      const firstDay = cells.findIndex((td) => td.querySelector('button'));
      assert.equal(firstDay, lead);
      assert.equal(cells.filter((td) => td.querySelector('button')).length, days);
      assert.equal(cells.length - lead - days, trail);
      assert.deepEqual([...doc.querySelectorAll('#sidebar-cal th')].map((t) => t.textContent), ['L', 'M', 'X', 'J', 'V', 'S', 'D']);
    });
  }

  test('the steps cross years and are labelled', () => {
    const head = () => doc.querySelector('#sidebar-cal .sbc-title').textContent;
    const press = (label) => doc.querySelector(`#sidebar-cal .sbc-nav button[aria-label="${label}"]`).click();
    win.sbYear = 2025; win.sbMonth = 0;
    win.renderSidebarCal();
    press('Mes anterior');
    assert.equal(head(), 'Dic2024');
    press('Mes siguiente');
    press('Mes siguiente');
    assert.equal(head(), 'Feb2025');
    win.sbMonth = 2; win.renderSidebarCal();
    press('Año siguiente');
    assert.equal(head(), 'Mar2026');
    press('Año anterior');
    press('Año anterior');
    assert.equal(head(), 'Mar2024');
  });

  test('days with dreams are marked and named in full; today is marked from the same clock', () => {
    useJournal([...JOURNAL, { id: 'late', created: 1, date: '2025-05-31', title: 'Tarde' }]);
    resetFilter();
    // 20:30 in the evening of 31 May wherever the tests run: already June in UTC east of here.
    atInstant('2025-05-31T20:30:00', () => win.sbToday());
    const today = doc.querySelector('#sidebar-cal .is-today');
    assert.equal(today.textContent, '31');
    assert.equal(today.getAttribute('aria-current'), 'date');
    assert.equal(today.classList.contains('has-dream'), true);
    assert.equal(today.getAttribute('aria-label'), 'sábado, 31 de mayo de 2025: 1 sueño');

    win.sbYear = 2025; win.sbMonth = 2;
    win.renderSidebarCal();
    const marked = [...doc.querySelectorAll('#sidebar-cal .has-dream')];
    assert.deepEqual(marked.map((b) => b.textContent), ['10']);
    assert.equal(marked[0].getAttribute('aria-label'), 'lunes, 10 de marzo de 2025: 2 sueños');
    win.toggleFilter('karmicos');
    marked[0].click();
    assert.equal(doc.getElementById('diario').classList.contains('active'), true);
    assert.deepEqual(shownIds('diario-list'), ['bosque']);
    const plain = [...doc.querySelectorAll('#sidebar-cal .sbc-day')].find((b) => b.textContent === '11');
    assert.equal(plain.hasAttribute('data-action'), false);
    assert.equal(plain.getAttribute('tabindex'), '-1');
  });
});

describe('the beacons panel', () => {
  before(() => { useJournal(JOURNAL); resetFilter(); });
  const rows = () => [...doc.querySelectorAll('#diario-beacons .df-row')].map((r) => [r.querySelector('.df-name').textContent, r.querySelector('.df-n').textContent]);

  test('symbols: case folded, first form shown, by count with ties in order of first appearance', () => {
    win.setDiarioHub('sym');
    assert.deepEqual(rows(), [['Bosque', '2'], ['agua', '2'], ['puerta', '1'], ['llave', '1'], ['fuego', '1'], ['luz', '1']]);
    assert.equal(doc.getElementById('df-hub-sym').getAttribute('aria-pressed'), 'true');
  });

  test('people and elements; elements in table order, primary element only', () => {
    win.setDiarioHub('person');
    assert.deepEqual(rows(), [['madre', '2'], ['desconocido', '1'], ['niño/a', '1'], ['padre', '1']]);
    win.setDiarioHub('elem');
    assert.deepEqual(rows(), [['Paz Agua', '2'], ['Expansión Tierra', '1'], ['Compasión Fuego', '1'], ['Valentía Aire', '1']]);
    assert.deepEqual(['sym', 'person', 'elem'].map((m) => doc.getElementById('df-hub-' + m).getAttribute('aria-pressed')), ['false', 'false', 'true']);
  });

  test('counts ignore the diary search and a row opens its list', () => {
    win.setDiarioHub('sym');
    win.filterBySym('luz');
    win.renderDiarioFaros();
    assert.equal(rows().length, 6);
    clickText(doc.getElementById('diario-beacons'), 'Bosque2');
    assert.equal(win.filter.sym, 'Bosque');
    assert.deepEqual(shownIds('diario-list'), ['fuego', 'bosque']);
  });

  test('empty lists say what to do', () => {
    useJournal([]);
    const cases = [['sym', 'Marca símbolos en tus sueños y aquí verás los que más regresan.'],
      ['person', 'Añade personajes en tus sueños y aquí verás quiénes regresan.'],
      ['elem', 'Marca el tipo en cada sueño y aquí verás qué elementos predominan.']];
    for (const [mode, text] of cases) {
      win.setDiarioHub(mode);
      assert.equal(doc.querySelector('#diario-beacons .df-empty').textContent, text);
    }
    win.setDiarioHub('sym');
  });
});

describe('the sidebar summary', () => {
  beforeEach(() => { useJournal(JOURNAL); resetFilter(); });
  const counters = () => [...doc.querySelectorAll('#pano-grid .pano-cell')].map((c) => [c.querySelector('.pano-l').textContent, c.querySelector('.pano-n').textContent]);
  const links = (id) => [...doc.querySelectorAll(`#${id} .sb-link`)].map((l) => [l.querySelector('.sb-label').textContent, l.querySelector('.sb-count').textContent]);

  test('counters, natures and elements over the whole journal', () => {
    win.renderSidebar();
    // "Tipo sueño" counts the dreams whose card shows the "Sueño" badge: the flag, or no type at all.
    assert.deepEqual(counters(), [['Noches', '5'], ['Tipo sueño', '3'], ['Astrales', '1'], ['Visión', '1']]);
    assert.deepEqual(links('sb-tipos'), [['Kármico', '2'], ['Luminoso', '1'], ['Recurrente', '2'], ['Pesadilla', '1']]);
    assert.deepEqual(links('sb-elementos'), [['Paz · Agua', '2'], ['Expansión · Tierra', '1'], ['Compasión · Fuego', '1'], ['Valentía · Aire', '1'], ['Luz Clara · Espacio', '']]);
    const labels = [...doc.querySelectorAll('#sb-tipos .sb-link')].map((l) => l.getAttribute('aria-label'));
    assert.deepEqual(labels, ['Kármico: 2 sueños', 'Luminoso: 1 sueño', 'Recurrente: 2 sueños', 'Pesadilla: 1 sueño']);
  });

  test('an empty journal shows zeros and no numbers beside the links', () => {
    useJournal([]);
    win.renderSidebar();
    assert.deepEqual(counters().map((c) => c[1]), ['0', '0', '0', '0']);
    assert.equal([...doc.querySelectorAll('.sb-count')].every((c) => c.textContent === ''), true);
  });

  test('a nature link clears every other filter; an element link keeps the flags', () => {
    win.renderSidebar();
    win.filterBySym('agua');
    doc.getElementById('search').value = 'x';
    clickText(doc.getElementById('sb-tipos'), 'Kármico2');
    assert.equal(doc.querySelector('#filters .fchip.act.s'), null, 'the symbol filter is gone');
    assert.equal(doc.getElementById('search').value, '');
    assert.deepEqual(shownIds('diario-list'), ['bosque', 'luz']);
    clickText(doc.getElementById('sb-elementos'), 'Paz · Agua2');
    assert.equal(win.filter.karmicos, true);
    assert.deepEqual(shownIds('diario-list'), ['bosque', 'luz']);
    clickText(doc.getElementById('sb-tipos'), 'Pesadilla1');
    assert.deepEqual(shownIds('diario-list'), ['fuego']);
  });
});
