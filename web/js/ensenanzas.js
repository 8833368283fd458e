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

// A text supplied with the application (an article, a chapter) is a list of
// markup lines and building blocks, one item per line.
var _CONTENT_BLOCKS = {
  badge: function (a) { return _badge(a[0], a[1]); },
  pullquote: function (a) { return _pullquote(a[0], a[1]); },
  tip: function (a) { return _tip(a[0], a[1], a[2]); },
  waves: function () { return _waveList(); },
  elements: function () { return _elementCards(); }
};

function contentHTML(items) {
  return items.map(function (item) {
    if (typeof item === 'string') return item;
    var kind = item && typeof item === 'object' ? Object.keys(item)[0] : '';
    return Object.prototype.hasOwnProperty.call(_CONTENT_BLOCKS, kind) ? _CONTENT_BLOCKS[kind](item[kind]) : '';
  }).join('\n');
}

// ---- Catalogue ------------------------------------------------------------

var ARTICLES = [
  { id: 'art-sentido', title: 'El sentido de los sueños', sub: 'Los sueños como espejo de la psique' },
  { id: 'art-ejercicios', title: 'Ejercicios básicos de ensoñación', sub: 'Generar el sueño que necesitamos' },
  { id: 'art-simbolica', title: 'La mente simbólica', sub: 'Por qué los sueños hablan en imágenes' },
  { id: 'art-felices', title: 'Fabricando sueños felices', sub: 'Gratitud y transformación interior' },
  { id: 'art-autosanacion', title: 'Los sueños como camino de reconciliación interior', sub: 'El yo onírico y los tres pilares' },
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
      { id: 'sonidos', kind: 'sounds', title: 'Audios para soñar y meditar', sub: '3 binaurales · alfa, theta, delta' }
    ]
  },
  {
    section: 'Fundamentos',
    items: [
      { id: 'recordar', kind: 'learn', title: 'Cómo recordar los sueños', sub: 'Despertar despacio y atrapar la imagen' },
      { id: 'tipos', kind: 'learn', title: 'Las cuatro clases de sueño', sub: 'Kármico, lúcido, luminoso y astral' },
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

var TIPS = [
  {
    title: 'Deja el diario en la mesilla',
    text: 'Antes de apagar la luz, deja a mano un cuaderno y un bolígrafo (o el diario de Velune abierto), para que escribir al despertar no te cueste ni un paso.'
  },
  {
    title: 'No te muevas al despertar',
    text: 'Quédate quieto y con los ojos cerrados unos segundos, porque al girarte o levantarte las imágenes del sueño se disuelven antes de que puedas nombrarlas.'
  },
  {
    title: 'Siembra la intención',
    text: 'Mientras te duermes, repite en silencio una frase sencilla como «esta noche recordaré lo que sueñe», igual que dejarías una nota a tu yo de la mañana.'
  },
  {
    title: 'Anota el fragmento',
    text: 'Aunque solo te quede una imagen, un color o una sensación, escríbelo: el fragmento es el hilo del que, muchas veces, sale el resto del sueño.'
  }
];

var MEDITATION = [
  'Túmbate boca arriba, con los brazos a los lados del cuerpo y las palmas hacia arriba. Deja que la cama te sostenga. Inspira por la nariz contando hasta cuatro, retén el aire un instante y suéltalo por la boca contando hasta seis, despacio, como quien apaga una vela sin prisa. Hazlo tres veces y, después, deja que la respiración encuentre su propio ritmo.',
  'Lleva la atención a los pies. Siente su peso, el roce de la sábana, la temperatura de la piel. Imagina que se aflojan y se hunden un poco más. Sube despacio por los tobillos, las rodillas, los muslos y la cadera, y en cada zona suelta lo que ya no hace falta sostener. No hay una forma correcta de hacerlo: basta con notar y soltar.',
  'Ahora el vientre, que sube y baja por sí solo. El pecho se ensancha y se vacía. Los hombros se alejan de las orejas, los brazos se abandonan, las manos reposan. Afloja la mandíbula, separa un poco los dientes, deja la lengua blanda. Suaviza el entrecejo y los párpados. Todo el cuerpo pesa y está a salvo.',
  'Los pensamientos seguirán llegando; es su naturaleza. Míralos pasar como nubes en un cielo de noche: no los persigas ni los apartes. Si alguno te lleva lejos, vuelve sin reproche a la respiración, al aire fresco que entra y al aire tibio que sale. Cada vez que regresas, el silencio se vuelve un poco más ancho.',
  'Trae a la mente tu intención, con una frase breve y amable: «esta noche me daré cuenta de que sueño» o «mañana recordaré lo que vea». Dila en silencio una sola vez y luego déjala ir, como una semilla que cae en tierra húmeda. No necesitas vigilarla: ya está sembrada.',
  'Imagina ante ti un umbral suave, una puerta entornada tras la que brilla una luz tenue. No hay nada que forzar; te acercas un paso con cada exhalación. Al cruzarlo, deja que el cuerpo se duerma mientras una pequeña chispa de atención te acompaña. Y si llegas al otro lado sin darte cuenta, también está bien. Buenas noches.'
].join('\n\n');

// The elements article draws one card per type of TIPOS5, so it always says
// what the editor and the sidebar say. TIPOS5 is the application's own
// constant vocabulary, so its texts enter as markup like the rest.
function _elementCards() {
  return TIPOS5.map(function (t) {
    var c = 'var(' + t.cvar + ')';
    return '<div class="ens-el" style="background:var(' + t.cvar + '-bg);border-color:var(' + t.cvar + '-bd);border-left-color:' + c + '">' +
      '<div class="ens-el-head"><span class="ens-el-glyph" style="color:' + c + '" aria-hidden="true">◈</span>' +
      '<span class="ens-el-name" style="color:' + c + '">' + t.name + '</span>' +
      '<span class="ens-el-meta">' + t.element + ' · chakra ' + t.chakra + '</span></div>' +
      '<div class="ens-el-boxes">' +
      '<div class="ens-el-box"><span class="ens-el-label" style="color:' + c + '">✦ Cualidad pura</span>' + t.pura + '</div>' +
      '<div class="ens-el-box"><span class="ens-el-label" style="color:var(--rose)">↔ Bloqueo</span>' + t.bloqueo + '</div></div>' +
      '<p class="ens-el-aim" style="color:' + c + '">Propósito: ' + t.proposito + '</p></div>';
  }).join('');
}

var _WAVES = [
  {
    name: 'Gamma', hz: '30 a 100 Hz',
    desc: 'La actividad más rápida. Aparece cuando la atención se concentra con intensidad y el cerebro une lo que percibe en una sola experiencia: resolver un problema, reconocer de golpe una cara, comprender algo de repente.'
  },
  {
    name: 'Beta', hz: '13 a 30 Hz',
    desc: 'La vigilia activa: hablar, planificar, trabajar, resolver. Es la onda de la mente que mira hacia fuera. Cuando predomina por la noche, cuesta dormirse: la cabeza sigue «en el día».'
  },
  {
    name: 'Alfa', hz: '8 a 13 Hz',
    desc: 'La calma despierta. Surge al cerrar los ojos y relajarse, en la meditación ligera o al contemplar sin esfuerzo. Es el vestíbulo del sueño, la puerta que conviene cruzar despacio.'
  },
  {
    name: 'Theta', hz: '4 a 8 Hz',
    desc: 'El umbral. Domina en la somnolencia y en la primera fase del sueño, cuando llegan imágenes sueltas y sensaciones de caída. Es el terreno de la ensoñación y de las imágenes que se forman solas.'
  },
  {
    name: 'Delta', hz: '0,5 a 4 Hz',
    desc: 'Las ondas más lentas y amplias: el sueño profundo, en el que el cuerpo descansa y casi no se recuerda nada. Predomina en la primera mitad de la noche.'
  }
];

function _waveList() {
  return '<ul class="ens-waves">' + _WAVES.map(function (w) {
    return '<li class="ens-wave"><span class="ens-wave-name">' + w.name + '</span>' +
      '<span class="ens-wave-hz">' + w.hz + '</span>' +
      '<span class="ens-wave-desc">' + w.desc + '</span></li>';
  }).join('') + '</ul>';
}

// The articles, in catalogue order, read from content/articulos.json.
var LEARN = [];

async function loadArticles() {
  LEARN = (await loadContent('content/articulos.json')).map(function (a) {
    return { key: a.key, title: a.title, sub: a.sub, body: contentHTML(a.body) };
  });
}

function learnByKey(key) {
  return LEARN.find(function (e) { return e.key === key; });
}

// ---- Drawing --------------------------------------------------------------

var _ENS_ARROW = '<span class="ens-arrow" aria-hidden="true">›</span>';
var _ENS_BACK_ICON = '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M19 12H5"/><path d="M11 6l-6 6 6 6"/></svg>';

function renderEnsenanzas() {
  var main = document.getElementById('ensenanzas-main');
  var hadFocus = !!(main && main.contains(document.activeElement));
  renderEnsTabs();
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  body.className = 'ens-scope-' + ensenanzasTab;
  if (ensenanzasTab === 'esenciales') renderEnsEsenciales();
  else if (ensenanzasTab === 'nubaria') renderEnsNubaria();
  else renderEnsBasicas();
  // Redrawing removes the control that had the keyboard focus (a tab, an
  // index link, the way back); the current tab takes it instead of the page.
  if (hadFocus && !main.contains(document.activeElement)) {
    var tab = document.querySelector('#ens-tabs .ens-tab[aria-pressed="true"]');
    if (tab) tab.focus({ preventScroll: true });
  }
}

function renderEnsTabs() {
  var row = document.getElementById('ens-tabs');
  if (!row) return;
  row.innerHTML = ENS_TABS.map(function (t) {
    var on = t.key === ensenanzasTab;
    return '<button type="button" class="ens-tab" data-tab="' + t.key + '" aria-pressed="' + on + '"' + actionAttrs('ens-tab', t.key) + '>' +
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

function _ensItem(action, arg, title, sub) {
  return '<button type="button" class="ens-item"' + actionAttrs(action, arg) + '>' +
    '<span class="ens-item-txt"><span class="ens-item-t">' + esc(title) + '</span>' +
    (sub ? '<span class="ens-item-s">' + esc(sub) + '</span>' : '') + '</span>' + _ENS_ARROW + '</button>';
}

var _ENS_LEVELS = [
  { key: 'karmico', eyebrow: 'Nivel I', title: 'Kármicos', line: 'El espejo de la mente sin control: emociones y bloqueos.', color: '--ember-soft' },
  { key: 'lucido', eyebrow: 'Nivel II', title: 'Lúcidos', line: 'Consciencia dentro del sueño: dirigir y conocerse.', color: '--violet' },
  { key: 'luminoso', eyebrow: 'Nivel III', title: 'Luminosos', line: 'Transformación, reconciliación y conexión con algo mayor.', color: '--luz' }
];

// Opens the book's tab at a level; the level is chosen after the tab switch,
// which is the order the book's levels expect.
function openEnsLevel(level) {
  setEnsTab('nubaria');
  setEnsLevel(level);
}

function renderEnsEsenciales() {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  var n = ensArticleCount();
  var levels = _ENS_LEVELS.map(function (l) {
    return '<button type="button" class="ens-level" style="--lv:var(' + l.color + ')"' + actionAttrs('ens-level', l.key) + '>' +
      '<span class="ens-level-dot" aria-hidden="true"></span>' +
      '<span class="ens-level-eyebrow">' + l.eyebrow + '</span>' +
      '<span class="ens-level-title">' + l.title + '</span>' +
      '<span class="ens-level-line">' + l.line + '</span></button>';
  }).join('');
  body.innerHTML =
    '<h3 class="ens-h">Esenciales</h3>' +
    '<p class="ens-note">Lo más consultado, a mano: los tres niveles del sueño, sus cuatro clases, los cinco elementos y dónde están las enseñanzas completas.</p>' +
    '<h4 class="ens-sec">Los tres niveles</h4><div class="ens-levels">' + levels + '</div>' +
    '<h4 class="ens-sec">Las cuatro clases de sueño</h4>' +
    _ensItem('open-content', 'tipos', 'Kármico, lúcido, luminoso y viaje astral', 'El mapa completo del mundo onírico') +
    '<h4 class="ens-sec">Los cinco elementos</h4>' +
    _ensItem('open-content', 'elementos', 'A qué chakra llama cada sueño', 'Paz, expansión, compasión, valentía y luz clara') +
    '<h4 class="ens-sec">Enseñanzas</h4>' +
    _ensItem('ens-tab', 'basicas', 'Artículos y formación', n + (n === 1 ? ' artículo' : ' artículos') + ' · curso de la Escuela Tessaluna') +
    _ensItem('ens-tab', 'nubaria', 'Nubaria entre sueños', 'El libro completo, organizado por nivel') +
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
      sec.items.map(function (it) { return _ensItem('open-content', it.id, it.title, it.sub); }).join('');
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
  renderNubariaLevels();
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

// "Volver a enseñanzas": back to the current tab's index, at its top.
function ensBack() {
  renderEnsenanzas();
  ensScrollTop();
}

function renderEnsenanzaDetalle(item) {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  // An item may be opened from outside the screen, before the screen was
  // ever drawn; the tab row and the side column are drawn the same either way.
  renderEnsTabs();
  renderEnsenanzasSidebar();
  body.className = 'ens-scope-' + ensenanzasTab;
  body.innerHTML = '<button type="button" class="ens-back" data-action="ens-back">' + _ENS_BACK_ICON + 'Volver a enseñanzas</button>' +
    contentBody(item);

  showEnsScreen();
  var back = body.querySelector('.ens-back');
  if (back) back.focus({ preventScroll: true });
}

// Shows the teachings screen as it is drawn now, without the router's
// redraw, so a view opened from elsewhere stays on it.
function showEnsScreen() {
  document.querySelectorAll('.screen').forEach(function (s) { s.classList.toggle('active', s.id === 'ensenanzas'); });
  document.querySelectorAll('[data-screen]').forEach(function (b) {
    var tag = b.getAttribute('data-screen');
    b.setAttribute('aria-current', tag === 'ensenanzas' || tag === 'aprender' ? 'true' : 'false');
  });
  ensScrollTop();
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
  { name: 'Kármico', color: '--rose', desc: 'La mente vaga sin control por el subconsciente, recreando emociones del momento de vida actual. En estos sueños uno no sabe que está soñando.' },
  { name: 'Lúcido', color: '--violet', desc: 'Eres consciente de que estás soñando y puedes aprender, observar y ser consciente tanto de ti mismo como de tu entorno.' },
  { name: 'Luminoso', color: '--ember-soft', desc: 'Visión clara y trascendental. Sueños luminosos de transformación y conexión con el SER.' },
  { name: 'Viaje astral', color: '--aqua', desc: 'La conciencia se separa del cuerpo físico y se desplaza conscientemente.' }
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

function _ensQuickCard(name, color, meta, desc) {
  return '<div class="ens-qcard" style="--qc:var(' + color + ')">' +
    '<div class="ens-qhead"><span class="ens-qdot" aria-hidden="true"></span>' +
    '<span class="ens-qname">' + esc(name) + '</span>' +
    (meta ? '<span class="ens-qmeta">' + esc(meta) + '</span>' : '') + '</div>' +
    '<p class="ens-qdesc">' + esc(desc) + '</p></div>';
}

function ensQuickRefHTML() {
  return '<h4 class="ens-qh">Clases de sueño</h4>' +
    ENS_QUICK_TYPES.map(function (t) { return _ensQuickCard(t.name, t.color, '', t.desc); }).join('') +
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

// The screen's own controls, and the articles' links to other items.
onActions('ensenanzas', {
  'ens-tab': function (el) { setEnsTab(el.dataset.arg); },
  'ens-level': function (el) { openEnsLevel(el.dataset.arg); },
  'ens-back': function () { ensBack(); },
  'open-content': function (el) { openContent(el.dataset.arg); }
});
