// Teachings: the catalogue, its three tabs, the reader that opens one item,
// and the texts it shows. The book's levels and chapters live in nubaria.js
// and draw into the regions that the third tab creates here.

var ENS_TABS = [
  { key: 'esenciales', label: 'Esenciales', ico: '✦', sub: 'Niveles, tipos y elementos' },
  { key: 'basicas', label: 'Enseñanzas', ico: '📖', sub: 'Artículos y formación' },
  { key: 'nubaria', label: 'Nubaria entre sueños', ico: '🌙', sub: 'El libro, capítulo a capítulo' }
];

// Not stored: every start of the page opens on the first tab.
var ensenanzasTab = 'esenciales';

// ---- Building blocks ------------------------------------------------------
// Shared by the articles here and the book's chapters. They carry only texts
// supplied with the application, so their arguments enter as markup.

// A colour argument may be a custom property name ("--violet") or a colour.
function _ensColour(c, fallback) {
  c = c ? String(c) : fallback;
  return c.indexOf('--') === 0 ? 'var(' + c + ')' : c;
}

function _badge(text, cvar) {
  return '<span class="ens-badge" style="color:' + _ensColour(cvar, '--ember-soft') + '">' + text + '</span>';
}

function _pullquote(text, color) {
  return '<blockquote class="ens-pullquote" style="border-left-color:' + _ensColour(color, '--ember-soft') + '">' + text + '</blockquote>';
}

function _tip(icon, title, text) {
  return '<div class="ens-tip"><span class="ens-tip-ico" aria-hidden="true">' + icon + '</span>' +
    '<div class="ens-tip-main"><div class="ens-tip-title">' + title + '</div>' +
    '<div class="ens-tip-text">' + text + '</div></div></div>';
}

// ---- Catalogue ------------------------------------------------------------

var ARTICLES = [
  { id: 'art-sentido', title: 'El sentido de los sueños', sub: 'Los sueños como espejo de la psique' },
  { id: 'art-ejercicios', title: 'Ejercicios básicos de ensoñación', sub: 'Generar el sueño que necesitamos' },
  { id: 'art-simbolica', title: 'La mente simbólica', sub: 'Por qué los sueños hablan en imágenes' },
  { id: 'art-felices', title: 'Fabricando sueños felices', sub: 'Gratitud y transformación interior' },
  { id: 'art-autosanacion', title: 'Los sueños como camino de autosanación', sub: 'El yo onírico y los tres pilares' },
  { id: 'art-espejo', title: 'Los sueños: un plano espejo', sub: 'El reflejo exacto del mundo interior' },
  { id: 'art-lobo', title: 'Recuperando el símbolo del lobo feroz', sub: 'El instinto protector y los mitos' },
  { id: 'art-lugar', title: 'Ensoñación: preparar el lugar adecuado', sub: 'Entorno, hilo de vigilia e inducción' },
  { id: 'art-entre', title: 'Entre los sueños · el mundo onírico', sub: 'La ley del espejo y la lucidez avanzada' }
];

var TRAININGS = [
  { id: 'for-orvena', title: 'Orvena', sub: 'Curso · Escuela Tessaluna' }
];

function _learnRow(r) {
  return { id: r.id, kind: 'learn', title: r.title, sub: r.sub };
}

var HUB = [
  {
    section: 'Audios para soñar y meditar',
    items: [
      { id: 'sonidos', kind: 'sounds', title: 'Audios para soñar y meditar', sub: '3 binaurales · alpha, theta, delta' }
    ]
  },
  {
    section: 'Fundamentos',
    items: [
      { id: 'recordar', kind: 'learn', title: 'Cómo recordar los sueños', sub: 'Despertar despacio y atrapar la imagen' },
      { id: 'tipos', kind: 'learn', title: 'Tipos de sueños', sub: 'Kármico, lúcido, luminoso y astral' },
      { id: 'elementos', kind: 'learn', title: 'Los cinco elementos', sub: 'A qué chakra llama cada sueño' },
      { id: 'ondas', kind: 'learn', title: 'Las ondas cerebrales', sub: 'De gamma a delta: por dónde viaja la consciencia' }
    ]
  },
  { section: 'Enseñanzas', items: ARTICLES.map(_learnRow) },
  { section: 'Curso · Escuela Tessaluna', items: TRAININGS.map(_learnRow) },
  {
    section: 'Prácticas',
    items: [
      { id: 'consejos', kind: 'tips', title: 'Consejos para soñar mejor', sub: 'Cuatro claves esenciales' },
      { id: 'meditacion', kind: 'med', title: 'Meditación para dormir profundo', sub: 'Guía para cruzar el umbral' }
    ]
  }
];

// The first tab, the sidebar or the book's levels lead to these, so the
// second tab does not list them.
var ENS_BASICAS_HIDDEN = ['recordar', 'tipos', 'elementos', 'ondas', 'art-lugar', 'meditacion', 'consejos'];

function hubItem(id) {
  for (var i = 0; i < HUB.length; i++) {
    var hit = HUB[i].items.find(function (it) { return it.id === id; });
    if (hit) return hit;
  }
  return undefined;
}

// The second tab's sections: hidden items removed, sections left empty or
// holding only the sound player dropped.
function ensBasicasSections() {
  var out = [];
  HUB.forEach(function (sec) {
    var items = sec.items.filter(function (it) { return ENS_BASICAS_HIDDEN.indexOf(it.id) < 0; });
    var readable = items.filter(function (it) { return it.kind !== 'sounds'; });
    if (!readable.length) return;
    out.push({ section: sec.section, items: readable });
  });
  return out;
}

// The first tab announces as many articles as the second tab lists.
function ensArticleCount() {
  var ids = ARTICLES.map(function (a) { return a.id; });
  var n = 0;
  ensBasicasSections().forEach(function (sec) {
    sec.items.forEach(function (it) { if (ids.indexOf(it.id) >= 0) n++; });
  });
  return n;
}

// ---- Texts ----------------------------------------------------------------

var TIPS = [];

var MEDITATION = '';

var LEARN = [];

function learnByKey(key) {
  return LEARN.find(function (e) { return e.key === key; });
}

// ---- Drawing --------------------------------------------------------------

var _ENS_ARROW = '<span class="ens-arrow" aria-hidden="true">›</span>';
var _ENS_BACK_ICON = '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M19 12H5"/><path d="M11 6l-6 6 6 6"/></svg>';

function renderEnsenanzas() {
  renderEnsTabs();
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  body.className = 'ens-scope-' + ensenanzasTab;
  if (ensenanzasTab === 'esenciales') renderEnsEsenciales();
  else if (ensenanzasTab === 'nubaria') renderEnsNubaria();
  else renderEnsBasicas();
}

function renderEnsTabs() {
  var row = document.getElementById('ens-tabs');
  if (!row) return;
  row.innerHTML = ENS_TABS.map(function (t) {
    var on = t.key === ensenanzasTab;
    return '<button type="button" class="ens-tab" data-tab="' + t.key + '" aria-pressed="' + on + '" onclick="setEnsTab(\'' + t.key + '\')">' +
      '<span class="ens-tab-ico" aria-hidden="true">' + t.ico + '</span>' +
      '<span class="ens-tab-txt"><span class="ens-tab-label">' + esc(t.label) + '</span>' +
      '<span class="ens-tab-sub">' + esc(t.sub) + '</span></span></button>';
  }).join('');
}

function ensScrollTop() {
  ['ensenanzas-main', 'ensenanzas'].forEach(function (id) {
    var el = document.getElementById(id);
    if (el) el.scrollTop = 0;
  });
}

function setEnsTab(key) {
  ensenanzasTab = key;
  renderEnsenanzas();
  ensScrollTop();
}

function _ensItem(onclick, title, sub) {
  return '<button type="button" class="ens-item" onclick="' + onclick + '">' +
    '<span class="ens-item-txt"><span class="ens-item-t">' + esc(title) + '</span>' +
    (sub ? '<span class="ens-item-s">' + esc(sub) + '</span>' : '') + '</span>' + _ENS_ARROW + '</button>';
}

var _ENS_LEVELS = [
  { key: 'karmico', eyebrow: 'Nivel I', title: 'Kármicos', line: 'El espejo de la mente sin control: emociones y bloqueos.', cvar: '--ember-soft' },
  { key: 'lucido', eyebrow: 'Nivel II', title: 'Lúcidos', line: 'Consciencia dentro del sueño: dirigir y conocerse.', cvar: '--violet' },
  { key: 'luminoso', eyebrow: 'Nivel III', title: 'Luminosos', line: 'Transformación, sanación y conexión con algo mayor.', cvar: '--luz' }
];

// Opens the book's tab at a level; the level is chosen after the tab switch,
// which is the order the book's levels expect.
function openEnsLevel(level) {
  setEnsTab('nubaria');
  if (typeof setEnsLevel === 'function') setEnsLevel(level);
}

function renderEnsEsenciales() {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  var n = ensArticleCount();
  var levels = _ENS_LEVELS.map(function (l) {
    return '<button type="button" class="ens-level" style="--lv:var(' + l.cvar + ')" onclick="openEnsLevel(\'' + l.key + '\')">' +
      '<span class="ens-level-dot" aria-hidden="true"></span>' +
      '<span class="ens-level-eyebrow">' + l.eyebrow + '</span>' +
      '<span class="ens-level-title">' + l.title + '</span>' +
      '<span class="ens-level-line">' + l.line + '</span></button>';
  }).join('');
  body.innerHTML =
    '<h3 class="ens-h">Esenciales</h3>' +
    '<p class="ens-note">Lo más consultado, a mano: los tres niveles del sueño, sus tipos, los cinco elementos y dónde están las enseñanzas completas.</p>' +
    '<h4 class="ens-sec">Los tres niveles</h4><div class="ens-levels">' + levels + '</div>' +
    '<h4 class="ens-sec">Tipos de sueños</h4>' +
    _ensItem("openContent('tipos')", 'Kármico, lúcido, luminoso y viaje astral', 'El mapa completo del mundo onírico') +
    '<h4 class="ens-sec">Los cinco elementos</h4>' +
    _ensItem("openContent('elementos')", 'A qué chakra llama cada sueño', 'Paz, expansión, compasión, valentía y luz clara') +
    '<h4 class="ens-sec">Enseñanzas</h4>' +
    _ensItem("setEnsTab('basicas')", 'Artículos y formación', n + (n === 1 ? ' artículo' : ' artículos') + ' · curso de la Escuela Tessaluna') +
    _ensItem("setEnsTab('nubaria')", 'Nubaria entre sueños', 'El libro completo, organizado por nivel') +
    '<h4 class="ens-sec">Consejos para soñar mejor</h4>' +
    '<div class="ens-reading">' + tipsListHTML() + '</div>';
}

function renderEnsBasicas() {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  var html = '<h3 class="ens-h">Enseñanzas</h3>' +
    '<p class="ens-note">Artículos de profundidad, formación y filosofía del soñar consciente.</p>';
  ensBasicasSections().forEach(function (sec) {
    html += '<h4 class="ens-sec">' + esc(sec.section) + '</h4>' +
      sec.items.map(function (it) { return _ensItem("openContent('" + js(it.id) + "')", it.title, it.sub); }).join('');
  });
  body.innerHTML = html;
}

function renderEnsNubaria() {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  body.innerHTML =
    '<h3 class="ens-h">Nubaria entre sueños</h3>' +
    '<p class="ens-note">Capítulos adaptados del libro «Nubaria entre sueños», de la Escuela Tessaluna, ordenados en los tres niveles del soñar consciente: kármico, lúcido y luminoso.</p>' +
    '<div id="ens-sublevels"></div><div id="ens-sublevel-body"></div>';
  if (typeof renderNubariaLevels === 'function') renderNubariaLevels();
}

function openContent(id) {
  var item = hubItem(id);
  if (!item) return;
  if (item.kind === 'sounds') {
    go('audios');
    return;
  }
  renderEnsenanzaDetalle(item);
}

// "Volver a enseñanzas": back to the current tab's index, with the keyboard
// focus on that tab so it is not lost with the removed button.
function ensBack() {
  renderEnsenanzas();
  ensScrollTop();
  var tab = document.querySelector('#ens-tabs .ens-tab[aria-pressed="true"]');
  if (tab) tab.focus({ preventScroll: true });
}

function renderEnsenanzaDetalle(item) {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  // An item may be opened from outside the screen, before the screen was
  // ever drawn; the tab row and the side column are drawn the same either way.
  renderEnsTabs();
  renderEnsenanzasSidebar();
  body.className = 'ens-scope-' + ensenanzasTab;
  body.innerHTML = '<button type="button" class="ens-back" onclick="ensBack()">' + _ENS_BACK_ICON + 'Volver a enseñanzas</button>' +
    contentBody(item);

  document.querySelectorAll('.screen').forEach(function (s) { s.classList.toggle('active', s.id === 'ensenanzas'); });
  document.querySelectorAll('[data-screen]').forEach(function (b) {
    var tag = b.getAttribute('data-screen');
    b.setAttribute('aria-current', tag === 'ensenanzas' || tag === 'aprender' ? 'true' : 'false');
  });
  ensScrollTop();
  var back = body.querySelector('.ens-back');
  if (back) back.focus({ preventScroll: true });
}

function _ensHead(title, sub) {
  return '<header class="ens-d-head"><h3 class="ens-d-title">' + esc(title) + '</h3>' +
    (sub ? '<p class="ens-d-sub">' + esc(sub) + '</p>' : '') + '</header>';
}

function contentBody(item) {
  if (item.kind === 'learn') {
    var a = learnByKey(item.id);
    if (!a) return _ensHead(item.title, item.sub) + '<p class="ens-missing">Contenido no disponible aún.</p>';
    return _ensHead(a.title, a.sub) + '<div class="learn-body">' + a.body + '</div>';
  }
  if (item.kind === 'med') {
    var paras = MEDITATION.split(/\n[ \t]*\n/).map(function (p) { return p.trim(); }).filter(Boolean);
    return _ensHead(item.title, 'Cierra los ojos. Deja que el cuerpo pese. Cruza el umbral.') +
      '<div class="ens-reading">' + _badge('Meditación guiada') +
      '<div class="ens-med">' + paras.map(function (p) { return '<p>' + esc(p) + '</p>'; }).join('') + '</div></div>';
  }
  if (item.kind === 'tips') return _ensHead(item.title, item.sub) + '<div class="ens-reading">' + tipsListHTML() + '</div>';
  return _ensHead(item.title, item.sub);
}

function tipsListHTML() {
  return _badge('Prácticas esenciales') + '<ol class="ens-tips">' + TIPS.map(function (t, i) {
    return '<li class="ens-tipcard"><span class="ens-tipnum" aria-hidden="true">' + (i + 1) + '</span>' +
      '<div><div class="ens-tipcard-t">' + esc(t.title) + '</div><p class="ens-tipcard-x">' + esc(t.text) + '</p></div></li>';
  }).join('') + '</ol>';
}

// ---- Quick reference ------------------------------------------------------

var ENS_QUICK_TYPES = [
  { name: 'Kármico', cvar: '--rose', desc: 'La mente vaga sin control por el subconsciente, recreando emociones del momento de vida actual. En estos sueños uno no sabe que está soñando.' },
  { name: 'Lúcido', cvar: '--violet', desc: 'Eres consciente de que estás soñando y puedes aprender, observar y ser consciente tanto de ti mismo como de tu entorno.' },
  { name: 'Luminoso', cvar: '--ember-soft', desc: 'Visión clara y trascendental. Sueños luminosos de transformación y conexión con el SER.' },
  { name: 'Viaje astral', cvar: '--aqua', desc: 'La conciencia se separa del cuerpo físico y se desplaza conscientemente.' }
];

// Names, elements, chakras and colours come from TIPOS5, so this column says
// what the sidebar, the editor and the elements article say.
var ENS_QUICK_ELEMENTS = {
  paz: 'Sueños emocionales. En su aspecto negativo sientes angustia, en el aspecto luminoso sientes paz.',
  expansion: 'Sueños terrenales. En su aspecto negativo sientes estancamiento, en su aspecto luminoso sientes creatividad y poder de manifestación.',
  poder: 'Sueños sensitivos. En su aspecto negativo sientes impotencia y debilidad, en su aspecto luminoso sientes compasión y conexión.',
  ira: 'Sueños mentales. En su aspecto negativo sientes pánico, en su aspecto luminoso sientes superación y propósito.',
  luzclara: 'Sueños luminosos. En su aspecto negativo sientes inconsciencia, oscuridad; en su aspecto positivo sientes lucidez.'
};

function _ensQuickCard(name, cvar, meta, desc) {
  return '<div class="ens-qcard" style="--qc:var(' + cvar + ')">' +
    '<div class="ens-qhead"><span class="ens-qdot" aria-hidden="true"></span>' +
    '<span class="ens-qname">' + esc(name) + '</span>' +
    (meta ? '<span class="ens-qmeta">' + esc(meta) + '</span>' : '') + '</div>' +
    '<p class="ens-qdesc">' + esc(desc) + '</p></div>';
}

function ensQuickRefHTML() {
  return '<h4 class="ens-qh">Tipos de sueño</h4>' +
    ENS_QUICK_TYPES.map(function (t) { return _ensQuickCard(t.name, t.cvar, '', t.desc); }).join('') +
    '<h4 class="ens-qh">Los cinco elementos</h4>' +
    TIPOS5.map(function (t) {
      return _ensQuickCard(t.name, t.cvar, t.element + ' · chakra ' + t.chakra, ENS_QUICK_ELEMENTS[t.key] || '');
    }).join('');
}

function renderEnsenanzasSidebar() {
  var box = document.getElementById('ens-quickref');
  if (!box) return;
  box.innerHTML = ensQuickRefHTML();
}
