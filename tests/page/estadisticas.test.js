'use strict';
// The statistics screen: its figures for a table of journals, checked
// against a plain recount written here from the rules (not from the page's
// code); the counting kept until the journal changes; the screen drawn from
// them, its tables holding the charts' numbers, each mark opening the diary
// on exactly the dreams it counts; and the chart colours against the panel.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openPage, fakeHostStorage, settle, WEB } = require('./helpers');

const TODAY = '2026-01-02';

// ---- A recount from the rules ------------------------------------------------

const isDay = (v) => typeof v === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(v) &&
  !Number.isNaN(Date.parse(v + 'T00:00:00Z')) && new Date(v + 'T00:00:00Z').toISOString().slice(0, 10) === v;
const addDays = (iso, n) => new Date(Date.parse(iso + 'T00:00:00Z') + n * 86400000).toISOString().slice(0, 10);
const daysIn = (ym) => new Date(Date.UTC(Number(ym.slice(0, 4)), Number(ym.slice(5, 7)), 0)).getUTCDate();
const monthsBetween = (a, b) => {
  const out = [];
  for (let d = new Date(a + '-01T00:00:00Z'); d.toISOString().slice(0, 7) <= b; d.setUTCMonth(d.getUTCMonth() + 1)) out.push(d.toISOString().slice(0, 7));
  return out;
};
const pct = (n, of) => (of ? Math.round((100 * n) / of) : null);
const mean = (sum, of) => (of ? (sum / of).toFixed(1).replace('.', ',') : null);
const rating = (v) => ([0, 1, 2, 3].includes(v) ? v : 0) + 1;
const names = (v) => (Array.isArray(v) ? v.filter((n) => typeof n === 'string' && n.trim() !== '') : []);

function recount(journal, today, key) {
  const dated = journal.filter((d) => d && typeof d === 'object' && !Array.isArray(d) && isDay(d.date));
  const thisMonth = today.slice(0, 7);
  let months;
  if (key === '12m') months = monthsBetween(new Date(Date.UTC(Number(today.slice(0, 4)), Number(today.slice(5, 7)) - 12, 1)).toISOString().slice(0, 7), thisMonth);
  else if (key === 'all') {
    const all = dated.map((d) => d.date.slice(0, 7)).concat(thisMonth).sort();
    months = monthsBetween(all[0], all[all.length - 1]);
  } else months = monthsBetween(key + '-01', key + '-12');
  const byYear = months.length > 24;
  const groups = new Map();
  for (const m of months) {
    const g = byYear ? m.slice(0, 4) : m;
    if (!groups.has(g)) groups.set(g, []);
    groups.get(g).push(m);
  }
  const inside = dated.filter((d) => months.includes(d.date.slice(0, 7)));
  const buckets = [...groups.values()].map((ms) => {
    const ds = inside.filter((d) => ms.includes(d.date.slice(0, 7)));
    const elapsed = ms.reduce((s, m) => s + (m < thisMonth ? daysIn(m) : m === thisMonth ? Number(today.slice(8)) : 0), 0);
    return {
      key: ms.length === 1 ? ms[0] : ms[0] + '/' + ms[ms.length - 1],
      dreams: ds.length,
      nights: new Set(ds.map((d) => d.date).filter((iso) => iso <= today)).size,
      elapsed,
      lucid: pct(ds.filter((d) => typeof d.lucidez === 'number' && d.lucidez >= 2).length, ds.length),
      nightmare: pct(ds.filter((d) => d.pesadilla === true).length, ds.length),
      recurrent: pct(ds.filter((d) => d.recurrente === true).length, ds.length),
      clar: mean(ds.reduce((s, d) => s + rating(d.claridad), 0), ds.length),
      imp: mean(ds.reduce((s, d) => s + rating(d.impacto), 0), ds.length)
    };
  });
  const top = (field) => {
    const seen = new Map();
    for (const d of inside) {
      for (const key of new Set(names(d[field]).map((n) => n.toLowerCase()))) {
        const first = names(d[field]).find((n) => n.toLowerCase() === key);
        if (!seen.has(key)) seen.set(key, { name: first, n: 0 });
        seen.get(key).n++;
      }
    }
    return [...seen.values()].sort((a, b) => b.n - a.n).slice(0, 10);
  };
  const keys = ['paz', 'expansion', 'poder', 'ira', 'luzclara'];
  // Streaks over every night up to today, the whole journal.
  const nights = new Set(dated.map((d) => d.date).filter((iso) => iso <= today));
  let end = nights.has(today) ? today : nights.has(addDays(today, -1)) ? addDays(today, -1) : null;
  let current = 0;
  for (let d = end; d && nights.has(d); d = addDays(d, -1)) current++;
  let longest = { n: 0, from: null, to: null };
  for (const d of [...nights].sort()) {
    if (nights.has(addDays(d, -1))) continue;
    let n = 0, last = d;
    for (let e = d; nights.has(e); e = addDays(e, 1)) { n++; last = e; }
    if (n > longest.n) longest = { n, from: d, to: last };
  }
  return {
    unit: byYear ? 'year' : 'month',
    buckets,
    total: { dreams: inside.length, nights: new Set(inside.map((d) => d.date).filter((iso) => iso <= today)).size },
    syms: top('syms'),
    people: top('personajes'),
    elements: keys.map((k) => inside.filter((d) => d.tipo5 === k).length),
    none: inside.filter((d) => !keys.includes(d.tipo5)).length,
    current,
    currentEnd: current ? end : null,
    longest
  };
}

// Values made in the page's realm, as plain values of this one.
const plain = (v) => JSON.parse(JSON.stringify(v));

// What the page counted, in the recount's terms.
function asCounted(s) {
  return plain({
    unit: s.unit,
    buckets: s.buckets.map((b) => ({
      key: b.key, dreams: b.dreams, nights: b.nights, elapsed: b.elapsed,
      lucid: pct(b.lucid, b.dreams), nightmare: pct(b.nightmare, b.dreams), recurrent: pct(b.recurrent, b.dreams),
      clar: mean(b.clar, b.dreams), imp: mean(b.imp, b.dreams)
    })),
    total: { dreams: s.total.dreams, nights: s.total.nights },
    syms: s.syms.map((e) => ({ name: e.name, n: e.n })),
    people: s.people.map((e) => ({ name: e.name, n: e.n })),
    elements: s.elements.map((e) => e.n),
    none: s.none,
    current: s.streaks.current.n,
    currentEnd: s.streaks.current.to,
    longest: s.streaks.longest
  });
}

// Every number anywhere in `v` is finite.
function assertFinite(v, where = 'stats') {
  if (typeof v === 'number') assert.ok(Number.isFinite(v), `${where} is ${v}`);
  else if (v instanceof Map) v.forEach((x, k) => assertFinite(x, `${where}.${k}`));
  else if (v && typeof v === 'object') for (const [k, x] of Object.entries(v)) assertFinite(x, `${where}.${k}`);
}

// ---- The journals ------------------------------------------------------------

const run = (from, to, extra = {}) => {
  const out = [];
  for (let d = from; d <= to; d = addDays(d, 1)) out.push({ id: 'r' + d, date: d, title: d, ...extra });
  return out;
};

// A seeded generator, so the large journal is the same on every run.
function mulberry(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
function largeJournal(n) {
  const r = mulberry(20000);
  const pick = (a) => a[Math.floor(r() * a.length)];
  const SYMS = ['agua', 'Agua', 'bosque', 'fuego', 'puerta', 'llave', 'camino', 'casa', 'espejo', 'luz', 'Mar', 'mar', 'tren', 'máscara', 'niño'];
  const PEOPLE = ['madre', 'Madre', 'padre', 'Lucía', 'desconocido', 'maestro', 'Andrés', 'amigo'];
  const start = Date.UTC(2018, 0, 1);
  const list = [];
  for (let i = 0; i < n; i++) {
    const d = { id: 'g' + i, created: i, date: new Date(start + Math.floor(r() * 2950) * 86400000).toISOString().slice(0, 10), title: 't' };
    if (r() < 0.9) d.syms = [pick(SYMS), pick(SYMS), pick(SYMS)];
    if (r() < 0.6) d.personajes = [pick(PEOPLE)];
    if (r() < 0.8) d.claridad = Math.floor(r() * 4);
    if (r() < 0.8) d.impacto = Math.floor(r() * 4);
    if (r() < 0.3) d.lucidez = Math.floor(r() * 4);
    if (r() < 0.7) d.tipo5 = pick(['paz', 'expansion', 'poder', 'ira', 'luzclara', null]);
    if (r() < 0.15) d.pesadilla = true;
    if (r() < 0.12) d.recurrente = true;
    if (r() < 0.002) d.date = pick(['', '2024-02-30', null, '2026-13-01']);
    list.push(d);
  }
  return list;
}

const JOURNALS = [
  {
    name: 'an empty journal',
    journal: [],
    periods: ['12m', 'all'],
    expect: { '12m': { total: { dreams: 0, nights: 0 }, current: 0, longest: { n: 0, from: null, to: null } } }
  },
  {
    name: 'one dream, tonight',
    journal: [{ id: 'a', date: TODAY, title: 'Uno', syms: ['Agua'], personajes: ['madre'], tipo5: 'paz', claridad: 3, impacto: 1 }],
    periods: ['12m', '2026', 'all'],
    expect: {
      '12m': {
        total: { dreams: 1, nights: 1 }, current: 1, longest: { n: 1, from: TODAY, to: TODAY },
        syms: [{ name: 'Agua', n: 1 }], people: [{ name: 'madre', n: 1 }], elements: [1, 0, 0, 0, 0], none: 0
      }
    }
  },
  {
    name: 'a streak across a month end and a longer one across the year end',
    journal: [...run('2025-11-27', '2025-12-03'), ...run('2025-12-24', TODAY, { lucidez: 2 })],
    periods: ['12m', '2025', '2026', 'all'],
    expect: {
      '12m': { total: { dreams: 17, nights: 17 }, current: 10, currentEnd: TODAY, longest: { n: 10, from: '2025-12-24', to: TODAY } },
      '2025': { total: { dreams: 15, nights: 15 } }
    }
  },
  {
    name: 'today empty, yesterday written',
    journal: [...run('2025-12-28', '2026-01-01'), { id: 'x', date: '2025-12-20' }],
    periods: ['12m'],
    expect: { '12m': { current: 5, currentEnd: '2026-01-01', longest: { n: 5, from: '2025-12-28', to: '2026-01-01' } } }
  },
  {
    name: 'dreams dated in the future',
    journal: [{ id: 'a', date: TODAY }, { id: 'b', date: '2026-01-03' }, { id: 'c', date: '2026-01-20' }, { id: 'd', date: '2026-03-01', syms: ['luz'] }],
    periods: ['12m', '2026', 'all'],
    expect: {
      '12m': { total: { dreams: 3, nights: 1 }, current: 1, longest: { n: 1, from: TODAY, to: TODAY } },
      '2026': { total: { dreams: 4, nights: 1 }, syms: [{ name: 'luz', n: 1 }] }
    }
  },
  {
    name: 'records with absent and wrong fields',
    journal: [
      { id: 'bare', date: '2025-12-01' },
      {},
      { id: 'feb30', date: '2025-02-30', syms: ['nunca'] },
      null,
      'un texto',
      { id: 'odd', date: '2025-12-02', claridad: 'alta', impacto: 9, lucidez: '3', pesadilla: 'sí', syms: 'agua',
        personajes: [null, 'Ana', 'ana', '  '], tipo5: 'fuego' }
    ],
    periods: ['12m', 'all'],
    expect: {
      '12m': {
        total: { dreams: 2, nights: 2 }, syms: [], people: [{ name: 'Ana', n: 1 }], elements: [0, 0, 0, 0, 0], none: 2,
        longest: { n: 2, from: '2025-12-01', to: '2025-12-02' }
      }
    },
    undated: 2
  },
  {
    name: 'names in other letter case count as one, shown as first written',
    journal: [
      { id: 'a', date: '2025-06-01', syms: ['Bosque', 'agua'] },
      { id: 'b', date: '2025-06-02', syms: ['bosque', 'BOSQUE'] },
      { id: 'c', date: '2025-06-03', syms: ['Agua', 'fuego'] }
    ],
    periods: ['12m'],
    expect: { '12m': { syms: [{ name: 'Bosque', n: 2 }, { name: 'agua', n: 2 }, { name: 'fuego', n: 1 }] } }
  },
  { name: '20,000 dreams over eight years', journal: largeJournal(20000), periods: ['12m', '2018', '2022', 'all'], expect: {} }
];

let page;
let win;
let doc;
before(async () => {
  page = await openPage({ storage: fakeHostStorage() });
  ({ win, doc } = page);
});
after(() => page.close());

describe('figures for a table of journals', () => {
  for (const c of JOURNALS) {
    test(c.name, () => {
      const index = win.statsIndex(c.journal);
      const undated = c.journal.filter((d) => d && typeof d === 'object' && !isDay(d.date)).length;
      assert.equal(index.undated, undated, 'dreams without a real date');
      if ('undated' in c) assert.equal(undated, c.undated);
      const offered = win.statsPeriods(index).map((p) => p.key);
      for (const key of c.periods) {
        assert.ok(offered.includes(key), `period ${key} offered`);
        const s = win.statsFor(index, key, TODAY);
        assertFinite(s, key);
        const got = asCounted(s);
        assert.deepEqual(got, recount(c.journal, TODAY, key), `period ${key} against the recount`);
        for (const [field, want] of Object.entries((c.expect || {})[key] || {})) assert.deepEqual(got[field], want, `${key}: ${field}`);
      }
    });
  }

  test('the periods offered are the last twelve months, each year with dreams from the newest, and everything', () => {
    const index = win.statsIndex([{ date: '2023-04-01' }, { date: '2025-01-01' }, { date: '2023-05-05' }]);
    assert.deepEqual(plain(win.statsPeriods(index).map((p) => p.label)), ['Últimos 12 meses', '2025', '2023', 'Todo']);
  });

  test('a month shows its share of nights up to today and none for months to come', () => {
    const s = win.statsFor(win.statsIndex([{ date: '2025-02-10' }, { date: '2025-02-10' }, { date: '2025-02-11' }]), '2025', '2025-02-20');
    const feb = s.buckets[1];
    assert.deepEqual([feb.dreams, feb.nights, feb.elapsed], [3, 2, 20]);
    assert.deepEqual([s.buckets[0].elapsed, s.buckets[2].elapsed], [31, 0]);
  });
});

describe('counting is kept until the journal changes', () => {
  // Counts every read of a record of the journal.
  const watched = (list) => {
    const reads = { n: 0 };
    const proxy = new win.Proxy(list, {
      get(target, prop) {
        if (typeof prop === 'string' && /^\d+$/.test(prop)) reads.n++;
        return target[prop];
      }
    });
    return { proxy, reads };
  };

  test('choosing a period reads no dream; a change of the journal reads them once more', async () => {
    const list = win.JSON.parse(JSON.stringify(run('2025-12-01', '2025-12-31')));
    const { proxy, reads } = watched(list);
    const today = win.todayISO;
    const renderSidebar = win.renderSidebar;
    win.todayISO = () => TODAY;
    try {
      win.dreams = proxy;
      win.go('estadisticas');
      assert.equal(reads.n, list.length, 'one pass on entering');
      for (const b of doc.querySelectorAll('#st-periods button')) b.click();
      assert.equal(reads.n, list.length, 'no pass for a period');
      // The sidebar, always in view, counts the journal again on its own.
      win.renderSidebar = () => {};
      doc.dispatchEvent(new win.CustomEvent('journal-changed', { detail: { reason: 'sync' } }));
      assert.equal(reads.n, 2 * list.length, 'one pass after the change');
    } finally {
      win.renderSidebar = renderSidebar;
      win.todayISO = today;
      win.dreams = [];
    }
  });
});

describe('the screen', () => {
  // Three months of dreams with every mark in use.
  const JOURNAL = [
    { id: 'n1', date: '2025-11-05', title: 'Noviembre uno', syms: ['Agua', 'puerta'], personajes: ['madre'], tipo5: 'paz', lucidez: 2, claridad: 3, impacto: 1 },
    { id: 'n2', date: '2025-11-05', title: 'Noviembre dos', syms: ['agua'], tipo5: 'poder', pesadilla: true, claridad: 0, impacto: 3 },
    { id: 'd1', date: '2025-12-30', title: 'Diciembre', syms: ['fuego'], personajes: ['Madre', 'padre'], recurrente: true, claridad: 2 },
    { id: 'e1', date: '2026-01-01', title: 'Enero uno', syms: ['agua', 'luz'], tipo5: 'paz', pesadilla: true, recurrente: true, impacto: 2 },
    { id: 'e2', date: TODAY, title: 'Enero dos', personajes: ['padre'], tipo5: 'ira', lucidez: 3 },
    { id: 'old', date: '2023-03-03', title: 'Antiguo', syms: ['agua'], tipo5: 'paz' }
  ];
  let realToday;
  before(() => {
    realToday = win.todayISO;
    win.todayISO = () => TODAY;
    win.dreams = win.JSON.parse(JSON.stringify(JOURNAL));
  });
  after(() => { win.todayISO = realToday; });

  const openStats = () => {
    win.go('estadisticas');
    return doc.getElementById('estadisticas');
  };
  const choose = (label) => {
    const b = [...doc.querySelectorAll('#st-periods button')].find((x) => x.textContent === label);
    assert.ok(b, `period ${label}`);
    b.click();
  };
  // A click in the middle of a night's cell. jsdom lays nothing out, so the
  // strip is given the box its own size says it has.
  const clickNight = (iso) => {
    for (const svg of doc.querySelectorAll('#st-constancia svg[data-heat]')) {
      const [start, first, last, left, top, cell, size] = svg.getAttribute('data-heat').split(' ');
      if (iso < first || iso > last) continue;
      const n = Math.round((Date.parse(iso) - Date.parse(start)) / 86400000);
      svg.getBoundingClientRect = () => ({ left: 0, top: 0, width: Number(svg.getAttribute('width')), height: Number(svg.getAttribute('height')) });
      const x = Number(left) + Math.floor(n / 7) * Number(cell) + Number(size) / 2;
      const y = Number(top) + (n % 7) * Number(cell) + Number(size) / 2;
      svg.querySelector('path.st-heat').dispatchEvent(new win.MouseEvent('click', { bubbles: true, clientX: x, clientY: y }));
      return;
    }
    assert.fail(`no strip holds ${iso}`);
  };
  const shownTitles = () => [...doc.querySelectorAll('#diario-list .e-title')].map((e) => e.textContent).sort();
  const titlesOf = (ids) => JOURNAL.filter((d) => ids.includes(d.id)).map((d) => d.title).sort();

  test('six panels, each with a chart, a reading and a way to its table', () => {
    const screen = openStats();
    assert.deepEqual([...screen.querySelectorAll('.st-h')].map((h) => h.textContent),
      ['Sueños por mes', 'Constancia', 'Lucidez, pesadillas y recurrentes', 'Símbolos y personajes', 'Claridad e impacto', 'Los cinco elementos']);
    assert.deepEqual([...screen.querySelectorAll('#st-periods button')].map((b) => b.textContent), ['Últimos 12 meses', '2026', '2025', '2023', 'Todo']);
    assert.equal(screen.querySelector('#st-periods [aria-pressed="true"]').textContent, 'Últimos 12 meses');
    for (const p of screen.querySelectorAll('.st-panel')) {
      assert.ok(p.querySelector('.st-chart svg'), p.id);
      assert.notEqual(p.querySelector('.st-read').textContent, '', p.id);
      assert.equal(p.querySelector('.st-table-btn').textContent, 'Ver como tabla');
    }
    const readings = [...screen.querySelectorAll('.st-read')].map((p) => p.textContent);
    assert.deepEqual(readings, [
      'Recordaste 2 de las 2 noches que van de enero y 4 de 336 en todo el periodo (1 %).',
      'Racha actual: 2 noches, hasta hoy. La más larga: 2 noches, del 1 de enero al 2 de enero de 2026.',
      'De 5 sueños, el 40 % fueron lúcidos, el 40 % pesadillas y el 40 % recurrentes.',
      'Lo que más vuelve: el símbolo «Agua» (3 sueños) y el personaje «madre» (2 sueños).',
      'Claridad media 2,0 de 4 (vaga) e impacto medio 2,2 de 4 (notable).',
      'Predomina Paz (Agua): el 40 % de los sueños; 1 sueño sin elemento.'
    ]);
  });

  test('each table holds the numbers its chart draws', () => {
    openStats();
    for (const b of doc.querySelectorAll('.st-table-btn')) b.click();
    const rows = (panel, t = 0) => [...doc.querySelectorAll(`#st-${panel} table`)[t].querySelectorAll('tbody tr')]
      .map((r) => [...r.children].map((c) => c.textContent));
    const marks = (panel, sel = '[data-value]') => [...doc.querySelectorAll(`#st-${panel} svg ${sel}`)];

    // Dreams per month: one bar per month with dreams, and its share of nights.
    const months = rows('meses');
    assert.equal(months.length, 12);
    assert.deepEqual(marks('meses', '.st-mark').map((m) => [m.getAttribute('data-period'), m.getAttribute('data-value')]),
      months.filter((r) => r[1] !== '0').map((r) => [{ 'noviembre de 2025': '2025-11', 'diciembre de 2025': '2025-12', 'enero de 2026': '2026-01' }[r[0]], r[1]]));
    assert.deepEqual(marks('meses', 'text[data-share]').map((t) => t.getAttribute('data-share')), months.map((r) => r[4]));

    // Nights: each shade names its nights and their counts, as the table lists them.
    const nights = rows('constancia', 1);
    const shaded = [...doc.querySelectorAll('#st-constancia path.st-heat')].flatMap((p) =>
      p.getAttribute('data-days').split(' ').map((n) => [n.split(':')[0], n.split(':')[1], p.getAttribute('data-level')]));
    assert.deepEqual(shaded.map((n) => [n[0], n[1]]).sort(), nights.map((r) => [r[0], r[1]]).sort());
    for (const n of shaded) assert.equal(n[2], String(Math.min(4, Number(n[1]))));
    assert.deepEqual(rows('constancia', 0), [['Actual', '2', '2026-01-01', TODAY], ['La más larga', '2', '2026-01-01', TODAY]]);

    // Natures: each bar is a share in its month's row and column.
    const col = { lucid: 2, nightmare: 3, recurrent: 4 };
    const byMonth = Object.fromEntries(rows('naturalezas').map((r) => [r[0], r]));
    for (const m of marks('naturalezas')) {
      const title = m.getAttribute('aria-label').split(',')[0];
      assert.equal(byMonth[title][col[m.getAttribute('data-kind')]], m.getAttribute('data-value'), m.getAttribute('aria-label'));
    }
    assert.deepEqual(rows('naturalezas').find((r) => r[0] === 'noviembre de 2025'), ['noviembre de 2025', '2', '50', '50', '0']);

    // Symbols and people.
    assert.deepEqual(marks('nombres').filter((m) => m.hasAttribute('data-sym')).map((m) => [m.getAttribute('data-sym'), m.getAttribute('data-value')]), rows('nombres', 0));
    assert.deepEqual(marks('nombres').filter((m) => m.hasAttribute('data-person')).map((m) => [m.getAttribute('data-person'), m.getAttribute('data-value')]), rows('nombres', 1));
    assert.deepEqual(rows('nombres', 1), [['madre', '2'], ['padre', '2']]);

    // Clarity and impact: the means of the months with dreams.
    assert.deepEqual(marks('valoraciones', '.st-mark').map((m) => [m.getAttribute('data-clar'), m.getAttribute('data-imp')]),
      rows('valoraciones').filter((r) => r[1] !== '0').map((r) => [r[2], r[3]]));
    assert.deepEqual(rows('valoraciones').filter((r) => r[1] !== '0'), [['noviembre de 2025', '2', '2,5', '3,0'], ['diciembre de 2025', '1', '3,0', '1,0'], ['enero de 2026', '2', '1,0', '2,0']]);

    // Elements, and the dreams without one apart.
    assert.deepEqual(marks('elementos').map((m) => [m.getAttribute('data-count'), m.getAttribute('data-value')]), rows('elementos').map((r) => [r[1], r[2]]));
    assert.deepEqual(rows('elementos').map((r) => r[1]), ['2', '0', '1', '1', '0', '1']);
    for (const cell of doc.querySelectorAll('.st-table td')) assert.match(cell.textContent, /^(\d+(,\d)?|\d{4}-\d{2}-\d{2}|—)$/, 'plain figures');
    for (const b of doc.querySelectorAll('.st-table-btn')) b.click();
  });

  // Each mark, by the panel and what it names, and the dreams it must open.
  const MARKS = [
    ['a month', '#st-meses .st-mark[data-period="2025-11"]', ['n1', 'n2'], ['noviembre de 2025']],
    ['a night', 'night 2026-01-01', ['e1'], ['jueves, 1 de enero']],
    ['a nightmare bar', '#st-naturalezas .st-mark[data-kind="nightmare"][data-period="2026-01"]', ['e1'], ['enero de 2026', 'Pesadillas']],
    ['a lucid bar', '#st-naturalezas .st-mark[data-kind="lucid"][data-period="2025-11"]', ['n1'], ['noviembre de 2025']],
    ['a symbol', '#st-nombres .st-mark[data-sym="Agua"]', ['n1', 'n2', 'e1'], ['faro: Agua', 'de febrero de 2025 a enero de 2026']],
    ['a person', '#st-nombres .st-mark[data-person="madre"]', ['n1', 'd1'], ['madre', 'de febrero de 2025 a enero de 2026']],
    ['a month of clarity', '#st-valoraciones .st-mark[data-period="2025-12"]', ['d1'], ['diciembre de 2025']],
    ['an element', '#st-elementos .st-mark[data-tipo5="paz"]', ['n1', 'e1'], ['Paz', 'de febrero de 2025 a enero de 2026']]
  ];
  for (const [what, sel, ids, chips] of MARKS) {
    test(`${what} opens the diary on exactly its dreams, with removable chips`, () => {
      win.filter.karmicos = true;
      doc.getElementById('search').value = 'zzz';
      openStats();
      if (sel.startsWith('night ')) clickNight(sel.slice(6));
      else {
        const mark = doc.querySelector(sel);
        assert.ok(mark, sel);
        mark.dispatchEvent(new win.MouseEvent('click', { bubbles: true }));
      }
      assert.ok(doc.getElementById('diario').classList.contains('active'));
      assert.deepEqual(shownTitles(), titlesOf(ids));
      const active = [...doc.querySelectorAll('#filters .fchip.act')].map((c) => c.firstChild.textContent);
      assert.deepEqual(active, chips);
      assert.equal(doc.getElementById('search').value, '');
    });
  }

  test('a year chosen narrows the marks to it; "Todo" tells years apart; Enter on a mark opens it', () => {
    openStats();
    choose('2023');
    assert.equal(doc.querySelector('#st-periods [aria-pressed="true"]').textContent, '2023');
    const el = doc.querySelector('#st-elementos .st-mark[data-tipo5="paz"]');
    assert.equal(el.getAttribute('data-period'), '2023-01/2023-12');
    el.dispatchEvent(new win.KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    assert.deepEqual(shownTitles(), ['Antiguo']);
    assert.deepEqual([...doc.querySelectorAll('#filters .fchip.act')].map((c) => c.firstChild.textContent), ['Paz', 'año 2023']);
    doc.querySelector('#filters .fchip.act.m button').click();
    assert.deepEqual(shownTitles(), titlesOf(['n1', 'e1', 'old']));
    openStats();
    choose('Todo');
    assert.deepEqual([...doc.querySelectorAll('#st-meses .st-mark')].map((m) => m.getAttribute('data-period')), ['2023-03/2023-12', '2025-01/2025-12', '2026-01']);
    assert.deepEqual([...doc.querySelectorAll('#st-constancia .st-strip')].map((t) => t.textContent), ['2026', '2025', '2024', '2023']);
    choose('Últimos 12 meses');
  });

  test('a period without dreams says so, and nothing reads NaN anywhere', () => {
    win.dreams = win.JSON.parse(JSON.stringify([{ id: 'x', date: '2020-05-05' }, { id: 'y' }]));
    const screen = openStats();
    assert.equal(screen.querySelector('#st-body .empty p').textContent, 'Aún no hay sueños en este periodo');
    assert.equal(doc.getElementById('st-note').textContent, '1 sueño no tiene una fecha válida y no entra en estas cuentas.');
    for (const label of ['2020', 'Todo']) {
      choose(label);
      for (const b of doc.querySelectorAll('.st-table-btn')) b.click();
      assert.doesNotMatch(screen.innerHTML, /NaN|undefined|Infinity|null/);
      for (const b of doc.querySelectorAll('.st-table-btn')) b.click();
    }
    choose('Últimos 12 meses');
    win.dreams = win.JSON.parse(JSON.stringify(JOURNAL));
  });

  test('a name with markup characters is drawn as written and still opens its dreams', () => {
    const name = '<i>"x\'&';
    win.dreams = win.JSON.parse(JSON.stringify([{ id: 'h', date: TODAY, title: 'Marcado', syms: [name], personajes: [name] }]));
    openStats();
    assert.equal(doc.querySelector('#st-nombres .st-name').textContent, name);
    assert.equal(doc.querySelector('#st-nombres i'), null);
    doc.querySelector('#st-nombres .st-mark[data-person]').dispatchEvent(new win.MouseEvent('click', { bubbles: true }));
    assert.deepEqual(shownTitles(), ['Marcado']);
    assert.equal(doc.querySelector('#filters .fchip.act.p').firstChild.textContent, name);
    win.dreams = win.JSON.parse(JSON.stringify(JOURNAL));
  });

  test('the diary keeps a month filter as a chip; a day chosen afterwards drops it', () => {
    win.openDiaryOn({ period: '2025-12' });
    assert.deepEqual(shownTitles(), ['Diciembre']);
    assert.equal(doc.querySelector('#filters .fchip.act.m').firstChild.textContent, 'diciembre de 2025');
    win.filterByDay('2025-11-05');
    assert.deepEqual(shownTitles(), ['Noviembre dos', 'Noviembre uno']);
    assert.equal(doc.querySelector('#filters .fchip.act.m'), null);
  });
});

// ---- Colours -----------------------------------------------------------------

describe('chart colours against the panel', () => {
  const styleText = () => {
    const html = fs.readFileSync(path.join(WEB, 'index.html'), 'utf8');
    const css = [...html.matchAll(/<style>([\s\S]*?)<\/style>/g)].map((m) => m[1]);
    const dir = path.join(WEB, 'css');
    if (fs.existsSync(dir)) for (const f of fs.readdirSync(dir)) css.push(fs.readFileSync(path.join(dir, f), 'utf8'));
    return css.join('\n').replace(/\/\*[\s\S]*?\*\//g, '');
  };
  // The custom properties set in the rule whose selector is exactly `selector`.
  const tokens = (css, selector) => {
    const out = {};
    const re = /([^{}]+)\{([^{}]*)\}/g;
    for (let m; (m = re.exec(css));) {
      if (m[1].trim().replace(/\s+/g, ' ') !== selector) continue;
      for (const d of m[2].matchAll(/(--[\w-]+)\s*:\s*([^;]+);/g)) out[d[1]] = d[2].trim();
    }
    return out;
  };
  const lum = (hex) => {
    const c = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255).map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2];
  };
  const ratio = (a, b) => (Math.max(lum(a), lum(b)) + 0.05) / (Math.min(lum(a), lum(b)) + 0.05);

  test('every mark and text colour stands out 4.5:1 in both themes', () => {
    const css = styleText();
    const rootDark = tokens(css, ':root');
    const rootLight = { ...rootDark, ...tokens(css, 'html[data-theme="light"]') };
    const dark = tokens(css, '#estadisticas');
    const light = { ...dark, ...tokens(css, 'html[data-theme="light"] #estadisticas') };
    const resolve = (v, root) => (/^var\((--[\w-]+)\)$/.test(v) ? root[/^var\((--[\w-]+)\)$/.exec(v)[1]] : v);
    assert.ok(Object.keys(dark).length >= 20, 'the chart tokens are found');
    for (const [theme, set, root] of [['dark', dark, rootDark], ['light', light, rootLight]]) {
      const panel = root['--panel'];
      for (const [name, v] of Object.entries(set)) {
        const colour = resolve(v, root);
        assert.match(colour, /^#[0-9a-f]{6}$/i, `${theme} ${name}`);
        assert.ok(ratio(colour, panel) >= 4.5, `${theme} ${name} ${colour} on ${panel}: ${ratio(colour, panel).toFixed(2)}`);
      }
      assert.ok(ratio(root['--bone'], panel) >= 4.5, `${theme} text`);
    }
  });
});
