// The book's tab on the teachings screen (levels, chapters, the exercise
// picker) and the nightly intention banner above the dream editor.

var currentEnsLevel = 'karmico';

function _ensBodyRegion() {
  return document.getElementById('ensenanzas-body');
}

function setEnsLevel(key) {
  currentEnsLevel = key;
  if (ensenanzasTab !== 'nubaria') return;
  renderNubariaLevels();
}

function renderNubariaLevels() {
  renderEnsSublevelTabs();
  renderEnsSublevelBody();
}

function renderEnsSublevelTabs() {
  var box = document.getElementById('ens-sublevels');
  if (!box) return;
  box.setAttribute('role', 'group');
  box.setAttribute('aria-label', 'Niveles del sueño');
  box.innerHTML = ENS_LEVEL_ORDER.map(function (key) {
    var lvl = ENS_CONTENT[key];
    return '<button type="button" class="ens-lvl-tab lvl-' + key + '" aria-pressed="' + (key === currentEnsLevel) + '"' +
      actionAttrs('ens-sublevel', key) + '>' + esc(lvl.short) + '</button>';
  }).join('');
}

function renderEnsSublevelBody() {
  var box = document.getElementById('ens-sublevel-body');
  if (!box) return;
  var lvl = ENS_CONTENT[currentEnsLevel];
  if (!lvl) { box.innerHTML = ''; return; }
  box.className = 'lvl-' + currentEnsLevel;
  var cards = lvl.cards.map(function (c) {
    var exercise = c.type === 'ejercicio';
    return '<button type="button" class="ens-lvl-card" data-key="' + esc(c.key) + '"' + actionAttrs('ens-card', c.key) + '>' +
      '<span class="ens-lvl-card-top"><span class="ens-lvl-card-title">' + esc(c.title) + '</span>' +
      '<span class="ens-lvl-tag' + (exercise ? ' is-ex' : '') + '">' + (exercise ? 'Ejercicio' : 'Lectura') + '</span></span>' +
      '<span class="ens-lvl-card-sub">' + esc(c.sub) + '</span></button>';
  }).join('');
  box.innerHTML =
    '<div class="ens-lvl-intro"><h3>' + esc(lvl.title) + '</h3><p>' + esc(lvl.intro) + '</p></div>' +
    '<div class="ens-lvl-grid">' + cards + '</div>';
}

// Where a level card leads: the picker, a chapter, or an item of the catalogue.
function openEnsLevelCard(key) {
  var target = ENS_CARD_ROUTES[key] || key;
  if (target === 'nub-trabajando') openNubariaTrabajando();
  else if (target.indexOf('nub-') === 0) openNubariaChapter(target);
  else openContent(target);
}

function ensBreadcrumb(label) {
  return '<nav class="ens-crumbs" aria-label="Ruta">' +
    '<button type="button" data-action="ens-tab" data-arg="esenciales">Enseñanzas</button>' +
    '<span class="ens-crumb-sep" aria-hidden="true">›</span>' +
    '<button type="button" data-action="ens-tab" data-arg="nubaria">Nubaria entre sueños</button>' +
    '<span class="ens-crumb-sep" aria-hidden="true">›</span>' +
    '<span class="ens-crumb-here" aria-current="page">' + esc(label) + '</span></nav>';
}

function openNubariaChapter(key) {
  var chapter = nubariaItem(key);
  var body = _ensBodyRegion();
  if (!chapter || !body) return;
  var lvl = ENS_CONTENT[currentEnsLevel] || ENS_CONTENT.karmico;
  var levelKey = ENS_CONTENT[currentEnsLevel] ? currentEnsLevel : 'karmico';
  body.innerHTML =
    '<div class="ens-chapter lvl-' + levelKey + '" data-chapter="' + esc(chapter.key) + '">' +
    ensBreadcrumb(lvl.short) +
    '<article class="card ens-chapter-card">' +
    '<h3 class="ens-chapter-title">' + esc(chapter.title) + '</h3>' +
    '<p class="ens-chapter-sub">' + esc(chapter.sub || '') + '</p>' +
    '<div class="learn-body">' + chapter.body + '</div>' +
    '</article></div>';
  // Show the chapter's beginning, not where the column was scrolled on the cards.
  ensScrollTop();
}

function openNubariaTrabajando() {
  var body = _ensBodyRegion();
  if (!body) return;
  var chapter = nubariaItem('nub-trabajando');
  var exercises = nubariaExercises();
  var picker = '';
  if (exercises.length) {
    picker = '<section class="ens-picker" aria-labelledby="ens-picker-h">' +
      '<h4 id="ens-picker-h">🌙 Elige la intención de esta noche</h4>' +
      '<p>Cada ejercicio es una noche. Selecciona uno antes de dormir y pruébalo en el sueño. Mañana al despertar podrás registrar si lo lograste.</p>' +
      exercises.map(function (text, i) {
        return '<button type="button" class="ens-ex-btn"' + actionAttrs('choose-intention', text) + '>' +
          '<span class="ens-ex-num">Ejercicio ' + (i + 1) + '</span>' +
          '<span class="ens-ex-text">' + esc(text) + '</span></button>';
      }).join('') +
      '</section>';
  }
  body.innerHTML =
    '<div class="ens-chapter lvl-lucido" data-chapter="nub-trabajando">' +
    ensBreadcrumb('II · Lúcido') +
    '<article class="card ens-chapter-card">' +
    '<h3 class="ens-chapter-title">' + esc(chapter ? chapter.title : 'Trabajando en los sueños') + '</h3>' +
    '<p class="ens-chapter-sub">' + esc(chapter ? chapter.sub || '' : '') + '</p>' +
    '</article>' +
    picker +
    (chapter ? '<article class="card ens-chapter-card"><div class="learn-body">' + chapter.body + '</div></article>' : '') +
    '</div>';
  // Show the chapter's beginning, not where the column was scrolled on the cards.
  ensScrollTop();
}

// ---- The nightly intention banner -------------------------------------------

// The exercise picker, straight from the Today screen: the book's tab at
// its second level, with the picker open and the keyboard on its heading.
function openIntencionPicker() {
  ensenanzasTab = 'nubaria';
  currentEnsLevel = 'lucido';
  renderEnsTabs();
  renderEnsenanzasSidebar();
  var body = _ensBodyRegion();
  if (!body) return;
  body.className = 'ens-scope-nubaria';
  openNubariaTrabajando();
  showEnsScreen();
  var heading = document.getElementById('ens-picker-h');
  if (heading) {
    heading.tabIndex = -1;
    heading.focus({ preventScroll: true });
  }
}


var _ELEGIR_INTENCION = '<button type="button" class="int-choose"' + actionAttrs('open-intention-picker') + '>Elegir la intención de esta noche</button>';

function renderIntencionBanner() {
  var slot = document.getElementById('intencion-banner-slot');
  if (!slot) return;
  var shown = intencionMostrada();
  if (!shown) {
    slot.innerHTML = '<div class="int-banner int-empty" role="region" aria-label="Intención de la noche">' +
      '<span class="int-moon" aria-hidden="true">🌙</span>' +
      '<p class="int-invite">Antes de dormir, elige un ejercicio para practicar en el sueño.</p>' +
      _ELEGIR_INTENCION + '</div>';
    return;
  }
  var rec = shown.rec;
  var state;
  if (rec.estado === 'ok') state = '<b class="int-state int-ok">✓ Logrado</b>';
  else if (rec.estado === 'fail') state = '<b class="int-state int-fail">○ No se logró</b>';
  else state = '<span class="int-state int-open">¿Lo lograste?</span>';
  slot.innerHTML =
    '<div class="int-banner" role="region" aria-label="Intención de la noche">' +
    '<span class="int-moon" aria-hidden="true">🌙</span>' +
    '<div class="int-main">' +
    '<p class="int-head">' + (shown.tonight ? 'Esta noche tu intención es:' : 'Anoche tu intención era:') + '</p>' +
    '<p class="int-text"><span class="int-texto">' + esc(rec.texto) + '</span> ' + state + '</p>' +
    (intencionMarkFailed ? '<p class="int-err" role="alert">No se pudo guardar la marca en este equipo.</p>' : '') +
    // Last night's intention is shown until tonight's is chosen.
    (shown.tonight ? '' : _ELEGIR_INTENCION) +
    '</div>' +
    '<div class="int-btns">' +
    '<button type="button" class="int-btn int-btn-ok" title="Lo logré" aria-label="Lo logré" aria-pressed="' + (rec.estado === 'ok') + '"' + actionAttrs('mark-intention', 'ok') + '>✓</button>' +
    '<button type="button" class="int-btn int-btn-fail" title="No se logró" aria-label="No se logró" aria-pressed="' + (rec.estado === 'fail') + '"' + actionAttrs('mark-intention', 'fail') + '>○</button>' +
    '</div></div>';
}

onActions('ensenanzas', {
  'ens-sublevel': function (el) { setEnsLevel(el.dataset.arg); },
  'ens-card': function (el) { openEnsLevelCard(el.dataset.arg); },
  'choose-intention': function (el) { guardarIntencion(el.dataset.arg); }
});

// The intention banner sits above the dream editor.
onActions('hoy-editor-wrap', {
  'mark-intention': function (el) { marcarIntencion(el.dataset.arg); },
  'open-intention-picker': function () { openIntencionPicker(); }
});
