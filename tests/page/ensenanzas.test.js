'use strict';
// The teachings screen: catalogue lookups, the tabs' indexes, the reader and
// the quick reference, driven through clicks on the page's own controls.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, fakeHostStorage } = require('./helpers');

const text = (el) => (el ? el.textContent.replace(/\s+/g, ' ').trim() : null);
// Page values come from another realm; compare them as plain data.
const plain = (v) => JSON.parse(JSON.stringify(v));
// What a screen reader says for a control: its text without hidden glyphs.
const spoken = (el) => {
  const copy = el.cloneNode(true);
  copy.querySelectorAll('[aria-hidden="true"]').forEach((n) => n.remove());
  return el.getAttribute('aria-label') || text(copy);
};

async function until(check, what) {
  for (let i = 0; i < 200; i++) {
    const v = check();
    if (v) return v;
    await new Promise((r) => setTimeout(r, 10));
  }
  throw new Error(`timed out waiting for ${what}`);
}

// Enters the screen through the top bar and waits for the deferred draw.
async function enter(page) {
  page.doc.querySelector('[data-screen="aprender"]').click();
  await until(() => page.doc.querySelector('#ens-quickref .ens-qcard'), 'the quick reference');
}

const body = (page) => page.doc.getElementById('ensenanzas-body');
const tab = (page, key) => page.doc.querySelector(`#ens-tabs [data-tab="${key}"]`);
const itemButton = (page, title) =>
  Array.from(body(page).querySelectorAll('.ens-item, .ens-level')).find((b) => text(b.querySelector('.ens-item-t, .ens-level-title')) === title);

describe('catalogue', () => {
  let page;
  before(async () => { page = await openPage({ storage: fakeHostStorage() }); });
  after(() => page.close());

  test('hubItem finds each kind of item and nothing for unknown ids', () => {
    const cases = [
      ['sonidos', 'sounds', 'Audios para soñar y meditar'],
      ['recordar', 'learn', 'Cómo recordar los sueños'],
      ['art-lugar', 'learn', 'Ensoñación: preparar el lugar adecuado'],
      ['for-orvena', 'learn', 'Orvena'],
      ['consejos', 'tips', 'Consejos para soñar mejor'],
      ['meditacion', 'med', 'Meditación para dormir profundo']
    ];
    for (const [id, kind, title] of cases) {
      const it = page.win.hubItem(id);
      assert.equal(it && it.kind, kind, id);
      assert.equal(it.title, title, id);
    }
    for (const id of ['', 'nub-mirada', 'interpretar', 'SONIDOS', undefined]) assert.equal(page.win.hubItem(id), undefined, String(id));
  });

  test('every article of the catalogue has its text, opening with its badge', () => {
    const badges = {
      recordar: 'Práctica fundamental', tipos: 'Mapa del mundo onírico', elementos: 'Los cinco elementos del sueño',
      'art-sentido': 'Fundamento · Autoconocimiento', 'art-simbolica': 'Lenguaje onírico',
      'art-autosanacion': 'Reconciliación · Conciencia', 'art-espejo': 'Filosofía del sueño',
      'art-lobo': 'Simbolismo · Infancia', 'art-lugar': 'Práctica · Espacio sagrado',
      'art-entre': 'Mundo onírico · Avanzado', 'for-orvena': 'Orvena',
      'art-ejercicios': 'Práctica · Sueños conscientes', 'art-felices': 'Chamanismo · Transformación interior',
      ondas: 'Neurología del sueño'
    };
    const learn = page.global('HUB').flatMap((s) => s.items).filter((it) => it.kind === 'learn');
    assert.deepEqual(plain(learn.map((it) => it.id)).sort(), Object.keys(badges).sort());
    assert.equal(page.global('LEARN').length, 14);
    for (const [key, badge] of Object.entries(badges)) {
      const a = page.win.learnByKey(key);
      const frag = page.doc.createElement('div');
      frag.innerHTML = a.body;
      assert.equal(frag.firstElementChild.className, 'ens-badge', key);
      assert.equal(text(frag.firstElementChild), badge, key);
      assert.doesNotMatch(frag.textContent, /undefined|\[object/, key);
    }
  });

  test('the tips and the meditation have their shape', () => {
    assert.deepEqual(plain(page.global('TIPS').map((t) => t.title)),
      ['Deja el diario en la mesilla', 'No te muevas al despertar', 'Siembra la intención', 'Anota el fragmento']);
    for (const t of page.global('TIPS')) assert.match(t.text, /^[A-ZÁÉÍÓÚ¡¿].*\.$/);
    const paras = page.global('MEDITATION').split(/\n\s*\n/).filter((p) => p.trim());
    assert.equal(paras.length, 6);
  });
});

describe('tabs and reader', () => {
  let page;
  before(async () => {
    page = await openPage({ storage: fakeHostStorage() });
    await enter(page);
  });
  after(() => page.close());

  test('the first visit shows "Esenciales" pressed and its index', () => {
    assert.deepEqual(Array.from(page.doc.querySelectorAll('#ens-tabs .ens-tab'), (b) => [b.dataset.tab, b.getAttribute('aria-pressed')]),
      [['esenciales', 'true'], ['basicas', 'false'], ['nubaria', 'false']]);
    assert.equal(body(page).className, 'ens-scope-esenciales');
    assert.equal(body(page).querySelectorAll('.ens-level').length, 3);
    assert.equal(body(page).querySelectorAll('.ens-tipcard').length, 4);
  });

  test('the natures, the kinds of experience and the teaching\'s four kinds each carry a name of their own', () => {
    const natures = spoken(page.doc.getElementById('sb-tipos').closest('section').querySelector('.sb-h'));
    const experiences = text(page.doc.getElementById('onirico-row').closest('.meta-sec').querySelector('.meta-label').firstChild);
    const teaching = text(itemButton(page, 'Kármico, lúcido, luminoso y viaje astral').previousElementSibling);
    assert.deepEqual([natures, experiences, teaching], ['Naturaleza de los sueños', 'Tipo de experiencia', 'Las cuatro clases de sueño']);
    assert.equal(text(page.doc.querySelector('#ens-quickref .ens-qh')), 'Clases de sueño');
  });

  test('the article count reads what the second tab lists', () => {
    const count = () => text(itemButton(page, 'Artículos y formación').querySelector('.ens-item-s'));
    assert.equal(count(), '8 artículos · curso de la Escuela Tessaluna');
    tab(page, 'basicas').click();
    const sections = Array.from(body(page).querySelectorAll('.ens-sec'), text);
    assert.deepEqual(sections, ['Enseñanzas', 'Curso · Escuela Tessaluna']);
    const titles = Array.from(body(page).querySelectorAll('.ens-item-t'), text);
    assert.equal(titles.length, 9);
    assert.ok(!titles.includes('Ensoñación: preparar el lugar adecuado'));
    assert.equal(titles.at(-1), 'Orvena');

    // With one article left to list, the count is singular.
    const hidden = page.global('ENS_BASICAS_HIDDEN');
    const extra = page.global('ARTICLES').map((a) => a.id).filter((id) => id !== 'art-sentido' && !hidden.includes(id));
    hidden.push(...extra);
    try {
      tab(page, 'esenciales').click();
      assert.equal(count(), '1 artículo · curso de la Escuela Tessaluna');
    } finally {
      hidden.splice(hidden.length - extra.length, extra.length);
      tab(page, 'esenciales').click();
    }
  });

  test('an article from the second tab opens, and the way back returns to that tab', () => {
    tab(page, 'basicas').click();
    itemButton(page, 'Orvena').click();
    assert.equal(text(body(page).querySelector('.ens-d-title')), 'Orvena');
    assert.equal(text(body(page).querySelector('.ens-d-sub')), 'Tu mente como espejo: proyecciones, fases y lucidez onírica.');
    assert.ok(body(page).querySelector('.learn-body .ens-badge'));
    assert.equal(page.doc.activeElement, body(page).querySelector('.ens-back'));
    assert.equal(body(page).className, 'ens-scope-basicas');

    body(page).querySelector('.ens-back').click();
    assert.equal(text(body(page).querySelector('.ens-h')), 'Enseñanzas');
    assert.equal(tab(page, 'basicas').getAttribute('aria-pressed'), 'true');
    assert.equal(page.doc.activeElement, tab(page, 'basicas'));
  });

  test('the elements article carries one card per type, in table order', () => {
    tab(page, 'esenciales').click();
    itemButton(page, 'A qué chakra llama cada sueño').click();
    const cards = Array.from(body(page).querySelectorAll('.ens-el'));
    const tipos = page.global('TIPOS5');
    assert.deepEqual(cards.map((c) => text(c.querySelector('.ens-el-name'))), plain(tipos.map((t) => t.name)));
    cards.forEach((c, i) => {
      const t = tipos[i];
      assert.equal(text(c.querySelector('.ens-el-meta')), `${t.element} · chakra ${t.chakra}`);
      assert.match(text(c), new RegExp(`Propósito: ${t.proposito.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}`));
      assert.ok(c.getAttribute('style').includes(`var(${t.cvar}-bg)`));
    });
  });

  test('the quick reference gives each element the name, element and chakra of TIPOS5', () => {
    const cards = Array.from(page.doc.querySelectorAll('#ens-quickref .ens-qcard'));
    assert.deepEqual(cards.slice(0, 4).map((c) => text(c.querySelector('.ens-qname'))), ['Kármico', 'Lúcido', 'Luminoso', 'Viaje astral']);
    const elems = cards.slice(4);
    assert.deepEqual(elems.map((c) => [text(c.querySelector('.ens-qname')), text(c.querySelector('.ens-qmeta'))]),
      plain(page.global('TIPOS5').map((t) => [t.name, `${t.element} · chakra ${t.chakra}`])));
    assert.ok(elems.every((c) => text(c.querySelector('.ens-qdesc')).length > 40));
  });

  test('the guided meditation shows as itself, not as an article', () => {
    page.win.openContent('meditacion');
    assert.equal(text(body(page).querySelector('.ens-d-title')), 'Meditación para dormir profundo');
    assert.equal(text(body(page).querySelector('.ens-badge')), 'Meditación guiada');
    assert.equal(body(page).querySelectorAll('.ens-med p').length, 6);
    assert.equal(body(page).querySelector('.learn-body'), null);
  });

  test('an unknown id changes nothing; a catalogue row without text says so', () => {
    const before = body(page).innerHTML;
    page.win.openContent('no-existe');
    assert.equal(body(page).innerHTML, before);

    page.global('HUB')[1].items.push({ id: 'zz-sin-texto', kind: 'learn', title: 'Sin texto', sub: 'Aún por escribir' });
    try {
      page.win.openContent('zz-sin-texto');
      assert.equal(text(body(page).querySelector('.ens-d-title')), 'Sin texto');
      assert.equal(text(body(page).querySelector('.ens-missing')), 'Contenido no disponible aún.');
    } finally {
      page.global('HUB')[1].items.pop();
    }
  });

  test('an item opened from another screen takes the teachings screen; re-entering shows the index', async () => {
    page.doc.querySelector('[data-screen="hoy"]').click();
    page.win.openContent('ondas');
    assert.deepEqual(Array.from(page.doc.querySelectorAll('.screen.active'), (s) => s.id), ['ensenanzas']);
    assert.deepEqual(Array.from(page.doc.querySelectorAll('[data-screen][aria-current="true"]'), (b) => b.dataset.screen), ['aprender']);
    assert.equal(body(page).querySelectorAll('.ens-wave').length, 5);

    page.doc.querySelector('[data-screen="diario"]').click();
    page.doc.querySelector('[data-screen="aprender"]').click();
    assert.equal(body(page).querySelector('.ens-back'), null);
    assert.ok(body(page).querySelector('.ens-h'));
  });

  test('the sound item leads to the sound screen', () => {
    page.doc.querySelector('[data-screen="sonidos-tab"]').click();
    assert.deepEqual(Array.from(page.doc.querySelectorAll('.screen.active'), (s) => s.id), ['audios']);
    page.doc.querySelector('[data-screen="aprender"]').click();
  });

  test('the side links open the book tab and the second tab', () => {
    const links = Array.from(page.doc.querySelectorAll('.ens-side-link'));
    assert.deepEqual(links.map(spoken), ['Profundizar en Nubaria', 'Ver todas las enseñanzas']);
    links[0].click();
    assert.equal(tab(page, 'nubaria').getAttribute('aria-pressed'), 'true');
    assert.ok(page.doc.getElementById('ens-sublevels') && page.doc.getElementById('ens-sublevel-body'));
    links[1].click();
    assert.equal(tab(page, 'basicas').getAttribute('aria-pressed'), 'true');
  });

  test('nothing went wrong on the way', () => {
    assert.deepEqual(page.logs.filter((l) => l.level === 'error' || l.level === 'jsdomError'), []);
  });
});
