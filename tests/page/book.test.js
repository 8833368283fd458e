'use strict';
// The book on the teachings screen (levels, cards, chapters, the exercise
// picker) and the nightly intention with its banner above the editor.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, fakeHostStorage, settle } = require('./helpers');

// Where an earlier version kept each night's intention, and the journal's
// key that holds them all now.
const KEY = 'velune_intencion_';
const STORE_KEY = 'velune_intenciones';
const nightsIn = (storage) => (storage.data.has(STORE_KEY) ? JSON.parse(storage.data.get(STORE_KEY)) : {});
const ROMAN = ['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII'];

const text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : '');

// A page whose clock stands still at `local` (a local date and time, read in
// the process time zone), so "today" is whatever that moment's date is there.
function frozenAt(local) {
  return (win) => {
    const Real = win.Date;
    const t = new Real(local).getTime();
    class FrozenDate extends Real {
      constructor(...args) {
        if (args.length === 0) super(t);
        else super(...args);
      }
      static now() { return t; }
    }
    win.Date = FrozenDate;
  };
}

function withZone(tz) {
  let saved;
  before(() => { saved = process.env.TZ; process.env.TZ = tz; });
  after(() => {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  });
}

const rec = (fecha, texto, estado = null) => JSON.stringify({ fecha, texto, estado });

describe('levels and cards', () => {
  let page;
  let doc;
  before(async () => {
    page = await openPage({ storage: fakeHostStorage() });
    doc = page.doc;
    page.win.go('ensenanzas');
    doc.querySelector('#ens-tabs button:nth-child(3)').click();
  });
  after(() => page.close());

  const levelTab = (label) => Array.from(doc.querySelectorAll('.ens-lvl-tab')).find((b) => b.textContent === label);
  const cards = () => Array.from(doc.querySelectorAll('.ens-lvl-card'));
  const backToBook = () => doc.querySelector('#ens-tabs button:nth-child(3)').click();

  test('the book tab opens at level I; each level shows its intro and its cards', () => {
    assert.deepEqual(Array.from(doc.querySelectorAll('.ens-lvl-tab'), (b) => [b.textContent, b.getAttribute('aria-pressed')]),
      [['I · Kármico', 'true'], ['II · Lúcido', 'false'], ['III · Luminoso', 'false']]);
    const counts = {};
    for (const [label, heading] of [['I · Kármico', 'Nivel I · Kármico'], ['II · Lúcido', 'Nivel II · Lúcido'], ['III · Luminoso', 'Nivel III · Luminoso']]) {
      levelTab(label).click();
      assert.equal(levelTab(label).getAttribute('aria-pressed'), 'true');
      assert.equal(text(doc.querySelector('.ens-lvl-intro h3')), heading);
      counts[label] = cards().map((c) => text(c.querySelector('.ens-lvl-tag')));
    }
    assert.deepEqual(counts, {
      'I · Kármico': ['Lectura', 'Lectura', 'Lectura', 'Lectura', 'Ejercicio', 'Ejercicio'],
      'II · Lúcido': ['Ejercicio', 'Lectura', 'Lectura', 'Ejercicio'],
      'III · Luminoso': ['Lectura', 'Lectura', 'Ejercicio', 'Ejercicio']
    });
  });

  test('a level chosen while another tab is current is only remembered', () => {
    doc.querySelector('#ens-tabs button:nth-child(1)').click();
    page.win.setEnsLevel('luminoso');
    assert.equal(doc.querySelector('.ens-lvl-card'), null, 'the first tab was not replaced');
    backToBook();
    assert.equal(doc.querySelector('.ens-lvl-tab[aria-pressed="true"]').textContent, 'III · Luminoso');
    assert.equal(text(doc.querySelector('.ens-lvl-intro h3')), 'Nivel III · Luminoso');
  });

  // Every card of every level, and what a click on it shows.
  const routes = [
    ['I · Kármico', 'nub-mirada', { chapter: 'nub-mirada', title: 'La mirada interior' }],
    ['I · Kármico', 'nub-transicion-final', { chapter: 'nub-transicion-final', title: 'La transición final' }],
    ['I · Kármico', 'nub-liberacion', { chapter: 'nub-liberacion', title: 'Liberación' }],
    ['I · Kármico', 'nub-transicion-sueno', { chapter: 'nub-transicion-sueno', title: 'La transición del sueño' }],
    ['I · Kármico', 'recordar', { article: 'Cómo recordar los sueños' }],
    ['I · Kármico', 'interpretar', { chapter: 'nub-interpretacion', title: 'La interpretación de los sueños' }],
    ['II · Lúcido', 'nub-trabajando', { picker: 9 }],
    ['II · Lúcido', 'nub-desdoblamiento', { chapter: 'nub-desdoblamiento', title: 'Desdoblamiento' }],
    ['II · Lúcido', 'nub-despertar', { chapter: 'nub-despertar', title: 'Despertar' }],
    ['II · Lúcido', 'intencion-noche', { picker: 9 }],
    ['III · Luminoso', 'nub-interpretacion', { chapter: 'nub-interpretacion', title: 'La interpretación de los sueños' }],
    ['III · Luminoso', 'ondas', { article: 'Las ondas cerebrales' }],
    ['III · Luminoso', 'meditacion', { article: 'Meditación para dormir profundo', badge: 'Meditación guiada' }],
    ['III · Luminoso', 'art-lugar', { article: 'Ensoñación: preparar el lugar adecuado' }]
  ];
  for (const [level, key, want] of routes) {
    test(`${level} · ${key}`, () => {
      backToBook();
      levelTab(level).click();
      const card = cards().find((c) => c.dataset.key === key);
      assert.ok(card, 'the card is drawn');
      card.click();
      const body = doc.getElementById('ensenanzas-body');
      if (want.chapter) {
        const view = body.querySelector('[data-chapter]');
        assert.equal(view.dataset.chapter, want.chapter);
        assert.equal(text(view.querySelector('.ens-chapter-title')), want.title);
        assert.equal(text(view.querySelector('.ens-crumb-here')), level);
      } else if (want.picker) {
        assert.equal(body.querySelector('[data-chapter]').dataset.chapter, 'nub-trabajando');
        assert.equal(body.querySelectorAll('.ens-ex-btn').length, want.picker);
        assert.equal(text(body.querySelector('.ens-crumb-here')), 'II · Lúcido');
      } else {
        assert.ok(text(body).includes(want.article), `shows ${want.article}`);
        if (want.badge) assert.ok(text(body).includes(want.badge));
        assert.equal(body.querySelector('[data-chapter]'), null);
      }
    });
  }

  test('the breadcrumb leads back to the level cards and to the first tab', () => {
    backToBook();
    levelTab('II · Lúcido').click();
    cards()[0].click();
    const crumbs = () => Array.from(doc.querySelectorAll('.ens-crumbs button'));
    crumbs().find((b) => b.textContent === 'Nubaria entre sueños').click();
    assert.equal(doc.querySelector('.ens-lvl-tab[aria-pressed="true"]').textContent, 'II · Lúcido');
    assert.equal(cards().length, 4);
    cards()[1].click();
    crumbs().find((b) => b.textContent === 'Enseñanzas').click();
    assert.equal(doc.querySelector('#ens-tabs [aria-pressed="true"]').textContent.includes('Esenciales'), true);
  });
});

describe('chapters', () => {
  let page;
  before(async () => { page = await openPage({ storage: fakeHostStorage() }); });
  after(() => page.close());

  test('eight chapters, each opening with its badge and Roman number and giving a long read', () => {
    const chapters = page.global('NUBARIA');
    assert.equal(chapters.length, 8);
    chapters.forEach((c, i) => {
      const doc = new page.win.DOMParser().parseFromString(c.body, 'text/html');
      const first = doc.body.firstElementChild;
      assert.equal(first.className, 'ens-badge', c.key);
      assert.equal(first.textContent, 'Nubaria entre sueños · ' + ROMAN[i]);
      const words = doc.body.textContent.split(/\s+/).filter(Boolean).length;
      assert.ok(words > 1800, `${c.key} has ${words} words`);
      assert.ok(doc.querySelector('h4') && doc.querySelector('.ens-pullquote') && doc.querySelector('.ens-tip'), c.key);
    });
  });

  test('the picker offers the nine exercises numbered in order, passing each text intact', () => {
    page.win.openNubariaTrabajando();
    const buttons = Array.from(page.doc.querySelectorAll('.ens-ex-btn'));
    assert.deepEqual(buttons.map((b) => text(b.querySelector('.ens-ex-num'))), Array.from({ length: 9 }, (_, i) => 'Ejercicio ' + (i + 1)));
    const exercises = Array.from(page.win.nubariaExercises());
    assert.deepEqual(buttons.map((b) => text(b.querySelector('.ens-ex-text'))), exercises);
    assert.ok(exercises.some((e) => e.includes('«')), 'a text with quotes travels whole');
  });

  test('only unordered list items longer than ten characters become exercises', () => {
    const chapter = page.win.nubariaItem('nub-trabajando');
    const saved = chapter.body;
    try {
      chapter.body = '<ul><li>  Diez letra </li><li>Once letras</li></ul><ol><li>Un paso ordenado no es un ejercicio</li></ol>' +
        '<ul><li>Mira tus manos y cuenta "los dedos" despacio</li></ul>';
      assert.deepEqual(Array.from(page.win.nubariaExercises()), ['Once letras', 'Mira tus manos y cuenta "los dedos" despacio']);
    } finally {
      chapter.body = saved;
    }
  });

  test('an unknown chapter key leaves the body as it was', () => {
    page.win.openNubariaTrabajando();
    const before = page.doc.getElementById('ensenanzas-body').innerHTML;
    page.win.openNubariaChapter('nub-no-existe');
    assert.equal(page.doc.getElementById('ensenanzas-body').innerHTML, before);
  });
});

describe('choosing the intention', () => {
  withZone('Europe/Madrid');
  let page;
  const storage = fakeHostStorage();
  before(async () => {
    page = await openPage({ storage, before: frozenAt('2026-03-31T23:30:00') });
    page.win.go('ensenanzas');
    page.win.openNubariaTrabajando();
  });
  after(() => page.close());

  const pick = async (n) => {
    page.doc.querySelectorAll('.ens-ex-btn')[n].click();
    await settle();
  };
  const stored = () => nightsIn(storage)['2026-03-31'];

  test('an exercise is saved in the journal under tonight with no mark, and the alert names it', async () => {
    await pick(4);
    const texto = page.win.nubariaExercises()[4];
    assert.deepEqual(stored(), { fecha: '2026-03-31', texto, estado: null });
    assert.equal(page.dialogs.alerts.at(-1), 'Intención guardada para esta noche: ' + texto);
    assert.deepEqual(Object.keys(page.win.localStorage).filter((k) => k.startsWith(KEY)), [], 'nothing goes to local storage');
  });

  test('a second choice on the same date replaces the first and clears its mark', async () => {
    page.win.go('hoy');
    page.doc.querySelector('.int-btn-ok').click();
    await settle();
    assert.equal(stored().estado, 'ok');
    page.win.go('ensenanzas');
    page.win.openNubariaTrabajando();
    await pick(7);
    assert.deepEqual(stored(), { fecha: '2026-03-31', texto: page.win.nubariaExercises()[7], estado: null });
    assert.deepEqual(Object.keys(nightsIn(storage)), ['2026-03-31']);
  });

  test('a write the journal refuses is said in the alert and is not shown as chosen', async () => {
    storage.data.delete(STORE_KEY);
    await page.win.openIntenciones();
    storage.failWrites = true;
    try {
      await pick(0);
    } finally {
      storage.failWrites = false;
    }
    assert.match(page.dialogs.alerts.at(-1), /^No se pudo guardar la intención/);
    assert.ok(page.dialogs.alerts.at(-1).endsWith(page.win.nubariaExercises()[0]));
    assert.equal(storage.data.has(STORE_KEY), false);
    page.win.go('hoy');
    assert.equal(page.doc.querySelector('#intencion-banner-slot .int-texto'), null);
  });
});

describe('the night a choice belongs to', () => {
  withZone('Europe/Madrid');
  // local clock of the choice → the date it is stored under, and what the
  // next morning at eight reads.
  const cases = [
    ['2026-03-31T22:00:00', '2026-03-31', '2026-04-01T08:00:00'],
    ['2026-04-01T01:30:00', '2026-03-31', '2026-04-01T08:00:00'],
    ['2026-04-01T05:59:00', '2026-03-31', '2026-04-01T08:00:00'],
    ['2026-04-01T06:00:00', '2026-04-01', '2026-04-02T08:00:00'],
  ];
  for (const [at, night, morning] of cases) {
    test(`chosen at ${at}: the night of ${night}`, async () => {
      const storage = fakeHostStorage();
      let page = await openPage({ storage, before: frozenAt(at) });
      try {
        page.win.go('ensenanzas');
        page.win.openNubariaTrabajando();
        page.doc.querySelector('.ens-ex-btn').click();
        await settle();
        assert.deepEqual(Object.keys(nightsIn(storage)), [night]);
        assert.equal(nightsIn(storage)[night].fecha, night);
      } finally {
        await page.close();
      }
      page = await openPage({ storage, before: frozenAt(morning) });
      try {
        assert.equal(text(page.doc.querySelector('#intencion-banner-slot .int-head')), 'Anoche tu intención era:');
      } finally {
        await page.close();
      }
    });
  }
});

describe('which intention the banner shows', () => {
  // local clock, stored records → shown date and heading (null: the banner
  // only offers to choose one). Until six in the morning it is still the
  // night that began the evening before.
  const cases = [
    { zone: 'Europe/Madrid', now: '2026-03-01T07:10:00', stored: { '2026-02-28': 'A' }, shows: ['A', 'Anoche'] },
    { zone: 'Europe/Madrid', now: '2026-03-01T00:05:00', stored: { '2026-02-28': 'A' }, shows: ['A', 'Esta noche'] },
    { zone: 'Europe/Madrid', now: '2026-03-01T05:59:00', stored: { '2026-02-28': 'A', '2026-02-27': 'B' }, shows: ['A', 'Esta noche'] },
    { zone: 'Europe/Madrid', now: '2026-03-01T05:59:00', stored: { '2026-02-27': 'B' }, shows: ['B', 'Anoche'] },
    { zone: 'Europe/Madrid', now: '2026-03-01T06:00:00', stored: { '2026-02-28': 'A' }, shows: ['A', 'Anoche'] },
    { zone: 'Europe/Madrid', now: '2026-02-28T23:59:00', stored: { '2026-02-28': 'A', '2026-02-27': 'B' }, shows: ['A', 'Esta noche'] },
    { zone: 'Europe/Madrid', now: '2026-03-02T08:00:00', stored: { '2026-02-28': 'A' }, shows: null },
    { zone: 'Europe/Madrid', now: '2028-03-01T06:00:00', stored: { '2028-02-29': 'Bisiesto' }, shows: ['Bisiesto', 'Anoche'] },
    { zone: 'Europe/Madrid', now: '2027-01-01T09:00:00', stored: { '2026-12-31': 'Fin de año' }, shows: ['Fin de año', 'Anoche'] },
    // Evening in Mexico City is already the next day in UTC: the intention
    // chosen tonight is still tonight's, and tomorrow morning it is last night's.
    { zone: 'America/Mexico_City', now: '2026-05-31T20:00:00', stored: { '2026-05-31': 'Noche' }, shows: ['Noche', 'Esta noche'] },
    { zone: 'America/Mexico_City', now: '2026-06-01T07:00:00', stored: { '2026-05-31': 'Noche' }, shows: ['Noche', 'Anoche'] },
    // Daylight saving time begins that night; the day before is still found.
    { zone: 'Europe/Madrid', now: '2026-03-29T08:00:00', stored: { '2026-03-28': 'Cambio de hora' }, shows: ['Cambio de hora', 'Anoche'] },
    { zone: 'Pacific/Auckland', now: '2026-04-01T06:30:00', stored: { '2026-03-31': 'Antípodas' }, shows: ['Antípodas', 'Anoche'] }
  ];
  for (const c of cases) {
    test(`${c.zone} ${c.now} with ${Object.keys(c.stored).join(', ')}`, async () => {
      const saved = process.env.TZ;
      process.env.TZ = c.zone;
      const local = {};
      for (const [fecha, texto] of Object.entries(c.stored)) local[KEY + fecha] = rec(fecha, texto);
      const page = await openPage({ storage: fakeHostStorage(), local, before: frozenAt(c.now) });
      try {
        const slot = page.doc.getElementById('intencion-banner-slot');
        assert.ok(slot, 'the editor carries the banner slot');
        const offer = slot.querySelector('[data-action="open-intention-picker"]');
        if (!c.shows) {
          assert.equal(slot.querySelector('.int-texto'), null);
          assert.equal(text(offer), 'Elegir la intención de esta noche');
          return;
        }
        assert.equal(text(slot.querySelector('.int-texto')), c.shows[0]);
        assert.equal(!!offer, c.shows[1] === 'Anoche', 'the offer stands until tonight has an intention');
        assert.equal(text(slot.querySelector('.int-head')), c.shows[1] === 'Anoche' ? 'Anoche tu intención era:' : 'Esta noche tu intención es:');
        assert.equal(text(slot.querySelector('.int-state')), '¿Lo lograste?');
      } finally {
        await page.close();
        if (saved === undefined) delete process.env.TZ;
        else process.env.TZ = saved;
      }
    });
  }
});

describe('marking the intention', () => {
  withZone('Europe/Madrid');
  const now = '2026-04-01T07:30:00';
  const tricky = '<img src=x onerror="window.__pwned=1"> «sé» & \'vuela\'';

  test('marks act on the record shown, can change any number of times, and survive a reload', async () => {
    const storage = fakeHostStorage();
    const local = { [KEY + '2026-03-31']: JSON.stringify({ fecha: '2026-03-31', texto: tricky, estado: null, nota: 'se conserva' }) };
    let page = await openPage({ storage, local, before: frozenAt(now) });
    const slot = () => page.doc.getElementById('intencion-banner-slot');
    const storedRec = () => nightsIn(storage)['2026-03-31'];
    try {
      assert.equal(text(slot().querySelector('.int-texto')), tricky, 'markup is shown as text');
      assert.equal(slot().querySelector('img'), null);
      await settle();
      assert.equal(page.win.__pwned, undefined);
      const names = Array.from(slot().querySelectorAll('.int-btn'), (b) => b.getAttribute('aria-label'));
      assert.deepEqual(names, ['Lo logré', 'No se logró']);

      const steps = [['.int-btn-ok', 'ok', '✓ Logrado'], ['.int-btn-fail', 'fail', '○ No se logró'], ['.int-btn-ok', 'ok', '✓ Logrado']];
      for (const [button, estado, shown] of steps) {
        slot().querySelector(button).click();
        await settle();
        assert.equal(text(slot().querySelector('.int-state')), shown);
        assert.equal(slot().querySelector(button).getAttribute('aria-pressed'), 'true');
        assert.deepEqual(storedRec(), { fecha: '2026-03-31', texto: tricky, estado, nota: 'se conserva' });
      }
      assert.deepEqual(Object.keys(nightsIn(storage)), ['2026-03-31'], 'no record is made for today');
    } finally {
      await page.close();
    }
    page = await openPage({ storage, before: frozenAt(now) });
    try {
      assert.equal(text(slot().querySelector('.int-state')), '✓ Logrado');
    } finally {
      await page.close();
    }
  });

  test('a mark that cannot be written says so and keeps showing what is stored', async () => {
    const storage = fakeHostStorage({ [STORE_KEY]: JSON.stringify({ '2026-03-31': JSON.parse(rec('2026-03-31', 'Pide claridad')) }) });
    const page = await openPage({ storage, before: frozenAt(now) });
    try {
      storage.failWrites = true;
      page.doc.querySelector('.int-btn-ok').click();
      await settle();
      storage.failWrites = false;
      const slot = page.doc.getElementById('intencion-banner-slot');
      assert.equal(text(slot.querySelector('.int-state')), '¿Lo lograste?');
      assert.equal(text(slot.querySelector('.int-err')), 'No se pudo guardar la marca en este equipo.');
      assert.equal(nightsIn(storage)['2026-03-31'].estado, null);
      slot.querySelector('.int-btn-fail').click();
      await settle();
      assert.equal(text(slot.querySelector('.int-state')), '○ No se logró');
      assert.equal(slot.querySelector('.int-err'), null);
    } finally {
      await page.close();
    }
  });

  // Stored values that are not an intention count as none.
  const broken = [
    ['text that does not parse', '{"fecha":"2026-03-31","texto":'],
    ['a number', '42'],
    ['null', 'null'],
    ['a list', '["Pide claridad"]'],
    ['a record without text', '{"fecha":"2026-03-31","estado":"ok"}']
  ];
  for (const [what, raw] of broken) {
    test(`yesterday's value is ${what}: no intention shown, and marking changes nothing`, async () => {
      const storage = fakeHostStorage();
      const page = await openPage({ storage, local: { [KEY + '2026-03-31']: raw }, before: frozenAt(now) });
      try {
        assert.equal(page.doc.querySelector('#intencion-banner-slot .int-texto'), null);
        await page.win.marcarIntencion('ok');
        assert.equal(page.win.localStorage.getItem(KEY + '2026-03-31'), raw, 'left where it was');
        assert.deepEqual(nightsIn(storage), {});
      } finally {
        await page.close();
      }
    });
  }

  test("a broken record for today does not hide last night's", async () => {
    const local = { [KEY + '2026-04-01']: '{roto', [KEY + '2026-03-31']: rec('2026-03-31', 'Cruza una puerta') };
    const page = await openPage({ storage: fakeHostStorage(), local, before: frozenAt(now) });
    try {
      assert.equal(text(page.doc.querySelector('#intencion-banner-slot .int-texto')), 'Cruza una puerta');
    } finally {
      await page.close();
    }
  });
});

describe('intentions kept by an earlier version', () => {
  withZone('Europe/Madrid');
  const now = '2026-04-01T07:30:00';
  const old = (night, texto, estado = null) => [KEY + night, rec(night, texto, estado)];

  test('are brought into the journal once, and each old key goes only once the journal has its night', async () => {
    const storage = fakeHostStorage({ [STORE_KEY]: JSON.stringify({ '2026-03-30': { fecha: '2026-03-30', texto: 'Del diario', estado: 'ok' }, '2026-03-31': 42 }) });
    const local = Object.fromEntries([
      old('2026-03-31', 'Cruza una puerta', 'fail'),
      old('2026-03-30', 'Vieja copia', null),
      old('2026-01-02', 'Mira tus manos'),
      [KEY + '2026-02-02', '{roto'],
      ['appTheme', 'light']
    ]);
    const page = await openPage({ storage, local, before: frozenAt(now) });
    try {
      assert.deepEqual(nightsIn(storage), {
        '2026-03-30': { fecha: '2026-03-30', texto: 'Del diario', estado: 'ok' },
        '2026-03-31': { fecha: '2026-03-31', texto: 'Cruza una puerta', estado: 'fail' },
        '2026-01-02': { fecha: '2026-01-02', texto: 'Mira tus manos', estado: null }
      }, 'the journal keeps its own night where both have one; a value that is none gives way');
      assert.deepEqual(Object.keys(page.win.localStorage).sort(), ['appTheme', KEY + '2026-02-02'], 'a value that never was an intention stays');
      assert.equal(text(page.doc.querySelector('#intencion-banner-slot .int-state')), '○ No se logró');
      assert.equal(storage.sets.filter(([k]) => k === STORE_KEY).length, 1);
    } finally {
      await page.close();
    }
  });

  test('stay where they are, and still show, while the journal refuses the write; the next start brings them', async () => {
    const storage = fakeHostStorage();
    storage.failWrites = true;
    const local = Object.fromEntries([old('2026-03-31', 'Pide claridad')]);
    let page = await openPage({ storage, local, before: frozenAt(now) });
    let left;
    try {
      assert.equal(text(page.doc.querySelector('#intencion-banner-slot .int-texto')), 'Pide claridad');
      assert.deepEqual(Object.keys(page.win.localStorage), [KEY + '2026-03-31']);
      left = page.win.localStorage.getItem(KEY + '2026-03-31');
    } finally {
      await page.close();
    }
    storage.failWrites = false;
    page = await openPage({ storage, local: { [KEY + '2026-03-31']: left }, before: frozenAt(now) });
    try {
      assert.equal(nightsIn(storage)['2026-03-31'].texto, 'Pide claridad');
      assert.deepEqual(Object.keys(page.win.localStorage), []);
    } finally {
      await page.close();
    }
  });

  test('a stored value that is not the object of intentions is copied aside before it is written over', async () => {
    const storage = fakeHostStorage({ [STORE_KEY]: '["no es esto"]' });
    const page = await openPage({ storage, local: Object.fromEntries([old('2026-03-31', 'Vuela')]), before: frozenAt(now) });
    try {
      assert.equal(nightsIn(storage)['2026-03-31'].texto, 'Vuela');
      const aside = [...storage.data.entries()].filter(([k]) => k.startsWith('dj_apartado_') && k.endsWith(STORE_KEY));
      assert.deepEqual(aside.map(([, v]) => v), ['["no es esto"]']);
    } finally {
      await page.close();
    }
  });

  test('nights the journal gains underneath (a sync) are read again when it says so', async () => {
    const storage = fakeHostStorage();
    const page = await openPage({ storage, before: frozenAt(now) });
    try {
      assert.equal(page.doc.querySelector('#intencion-banner-slot .int-texto'), null);
      storage.data.set(STORE_KEY, JSON.stringify({ '2026-03-31': { fecha: '2026-03-31', texto: 'Desde el otro equipo', estado: null } }));
      page.doc.dispatchEvent(new page.win.CustomEvent('journal-changed', { detail: { reason: 'sync' } }));
      await settle();
      assert.equal(text(page.doc.querySelector('#intencion-banner-slot .int-texto')), 'Desde el otro equipo');
    } finally {
      await page.close();
    }
  });
});
