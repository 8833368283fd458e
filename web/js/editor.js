// The dream editor and its two palettes.
//
// The editor lives at the top of the Today screen and holds one draft at a
// time: either a fresh dream or a copy of a stored one. Nothing of the draft
// reaches the journal until it is saved, but the draft itself is kept in the
// native store a moment after each change, so a crash or a closed window
// never costs the dream being written.

function _noFlags(table) {
  var flags = {};
  table.forEach(function (t) { flags[t.key] = false; });
  return flags;
}

// The draft: which stored dream it edits (null for a new one) and what the
// user chose beside the text fields. Only this module writes them.
var editing = null;
var draftSyms = [];
var draftPeople = [];
var draftClar = 0;
var draftImp = 0;
var draftLuc = 0;
var draftTipo5 = null;
var draftTipo5Mix = [];
var draftPolo = null;
var draftNat = _noFlags(NATURALEZAS);
var draftOnirico = _noFlags(TIPOS_ONIRICOS);

// ---- Stored markup --------------------------------------------------------
//
// A body comes back from storage and from backup files made elsewhere, so it
// is untrusted markup. It is parsed inertly (a template's contents never run
// scripts or load anything) and rebuilt node by node from an allow-list that
// matches what the format commands produce. Nothing is re-serialised and
// parsed again on the way in.

var _BODY_KEEP = {
  B: 1, STRONG: 1, I: 1, EM: 1, U: 1, S: 1, STRIKE: 1, DEL: 1,
  FONT: 1, H1: 1, H2: 1, P: 1, BR: 1, DIV: 1, UL: 1, OL: 1, LI: 1, BLOCKQUOTE: 1
};
// Elements dropped together with everything inside them.
var _BODY_DROP = {
  SCRIPT: 1, STYLE: 1, IFRAME: 1, FRAME: 1, FRAMESET: 1, OBJECT: 1, EMBED: 1, APPLET: 1,
  SVG: 1, MATH: 1, TEMPLATE: 1, FORM: 1, INPUT: 1, TEXTAREA: 1, SELECT: 1, BUTTON: 1,
  OPTION: 1, NOSCRIPT: 1, NOEMBED: 1, NOFRAMES: 1, XMP: 1, PLAINTEXT: 1, LINK: 1,
  META: 1, BASE: 1, TITLE: 1, HEAD: 1, AUDIO: 1, VIDEO: 1, SOURCE: 1, TRACK: 1,
  CANVAS: 1, IMG: 1, PICTURE: 1, MAP: 1, AREA: 1, PORTAL: 1, DIALOG: 1
};

function _cleanChildren(from, into) {
  for (var n = from.firstChild; n; n = n.nextSibling) {
    if (n.nodeType === 3) {
      into.appendChild(document.createTextNode(n.data));
      continue;
    }
    if (n.nodeType !== 1) continue;
    var tag = String(n.localName || '').toUpperCase();
    if (n.namespaceURI !== 'http://www.w3.org/1999/xhtml' || _BODY_DROP[tag]) continue;
    if (!_BODY_KEEP[tag]) {
      _cleanChildren(n, into);
      continue;
    }
    var el = document.createElement(tag.toLowerCase());
    if (tag === 'FONT') {
      var size = n.getAttribute('size');
      if (size && /^[1-7]$/.test(size)) el.setAttribute('size', size);
    }
    _cleanChildren(n, el);
    into.appendChild(el);
  }
}

// Gives a document fragment holding only allowed, attribute-free nodes.
function sanitizeBody(html) {
  var parsed = document.createElement('template');
  parsed.innerHTML = html === undefined || html === null ? '' : String(html);
  var out = document.createDocumentFragment();
  _cleanChildren(parsed.content, out);
  return out;
}

// ---- Drawing --------------------------------------------------------------

var _FMT_BUTTONS = [
  { label: '<b>B</b>', title: 'Negrita', cmd: 'bold' },
  { label: '<i>I</i>', title: 'Cursiva', cmd: 'italic' },
  { label: '<s>S</s>', title: 'Tachado', cmd: 'strikeThrough' },
  { label: '<u>U</u>', title: 'Subrayado', cmd: 'underline' },
  null,
  { label: 'H1', title: 'Título 1', cmd: 'formatBlock', value: 'h1' },
  { label: 'H2', title: 'Título 2', cmd: 'formatBlock', value: 'h2' },
  { label: '¶', title: 'Párrafo normal', cmd: 'formatBlock', value: 'p' },
  null,
  { label: '•', title: 'Lista', cmd: 'insertUnorderedList' },
  { label: '1.', title: 'Lista numerada', cmd: 'insertOrderedList' },
  null
];

// The buttons come in groups that wrap whole when the column is narrow, so
// no control ends up alone on a line.
function _fmtBarHTML() {
  var html = '<span class="fmt-group">' + _FMT_BUTTONS.map(function (b) {
    if (!b) return '</span><span class="fmt-sep" aria-hidden="true"></span><span class="fmt-group">';
    return '<button type="button" class="fmt-btn" title="' + b.title + '" aria-label="' + b.title + '"' +
      ' data-key="' + b.cmd + (b.value ? '-' + b.value : '') + '" data-cmd="' + b.cmd + '"' +
      (b.value ? ' data-value="' + b.value + '"' : '') + '>' + b.label + '</button>';
  }).join('');
  html += '<select class="fmt-size" aria-label="Tamaño del texto" data-key="fontSize">' +
    '<option value="">Tamaño</option><option value="2">Pequeño</option><option value="3">Normal</option><option value="4">Grande</option></select>';
  html += '<button type="button" class="fmt-btn" title="Quitar formato" aria-label="Quitar formato" data-key="removeFormat" data-cmd="removeFormat">✕</button></span>';
  return html;
}

// The toolbar is one Tab stop after the text; its commands act on the block
// where the caret was, whether it was reached by mouse or by keyboard.
function _setupFmtBar(bar) {
  if (!bar || bar.dataset.ready) return;
  bar.dataset.ready = '1';
  rovingRow(bar);
  // Pressing a button must not take the selection out of the body.
  bar.addEventListener('mousedown', function (ev) {
    if (ev.target.closest('button')) ev.preventDefault();
  });
  bar.addEventListener('click', function (ev) {
    var b = ev.target.closest('button[data-cmd]');
    if (b && bar.contains(b)) execCmd(b.dataset.cmd, b.dataset.value);
  });
  var size = bar.querySelector('.fmt-size');
  if (size) {
    size.addEventListener('change', function () {
      var v = size.value;
      size.value = '';
      if (v) execCmd('fontSize', v);
    });
  }
}

function _sectionHTML(label, hint, inner) {
  return '<div class="meta-sec"><div class="meta-label">' + label +
    (hint ? ' <span class="hint">' + hint + '</span>' : '') + '</div>' + inner + '</div>';
}

function _editorShellHTML() {
  return '<div id="intencion-banner-slot"></div>' +
    '<div class="card editor-card">' +
    '<div class="hoy-editor-subfields">' +
    '<div class="field"><label for="f-date">Noche</label><input id="f-date" type="date" aria-label="Noche"></div>' +
    '<div class="field"><label for="f-title">Título del sueño</label>' +
    '<input id="f-title" type="text" placeholder="Un nombre para recordarlo…" autocomplete="off" aria-label="Título del sueño"></div>' +
    '</div>' +
    '<div class="editor-body-grid">' +
    '<div class="editor-text-col">' +
    '<div class="field-label" id="f-body-label">El sueño</div>' +
    '<div id="f-body" class="f-body is-empty" contenteditable="true" role="textbox" aria-multiline="true"' +
    ' aria-label="El sueño" spellcheck="true"' +
    ' data-placeholder="Lo que recuerdas, en desorden si hace falta. Las imágenes, no la lógica…"></div>' +
    // After the text in the Tab order, drawn above it.
    '<div id="fmt-bar" class="fmt-bar" role="toolbar" aria-label="Formato del texto" aria-controls="f-body">' + _fmtBarHTML() + '</div>' +
    '<p id="editor-status" class="editor-status" role="status" aria-live="polite"></p>' +
    '</div>' +
    '<div class="editor-meta-col">' +
    _sectionHTML('Tipo de experiencia', '· Qué clase de experiencia fue', '<div id="onirico-row" class="pick-row" role="group" aria-label="Tipo de experiencia"></div>') +
    _sectionHTML('Los cinco elementos', '', '<div id="t5-row" class="pick-row" role="group" aria-label="Los cinco elementos"></div>' +
      '<div class="t5-detail"><div id="t5-polo" class="t5-polo" role="group" aria-label="Polo del elemento"></div>' +
      '<div id="t5-info" class="t5-info-box" aria-live="polite"></div></div>') +
    _sectionHTML('Naturaleza del sueño', '', '<div id="nat-row" class="pick-row" role="group" aria-label="Naturaleza del sueño"></div>') +
    _sectionHTML('Claridad', '· ¿Con qué nitidez lo recuerdas?', '<div id="clar-row" class="pick-row" role="group" aria-label="Claridad"></div>') +
    _sectionHTML('Impacto', '· ¿Cuánto te sacudió?', '<div id="imp-row" class="pick-row" role="group" aria-label="Impacto"></div>') +
    _sectionHTML('Lucidez', '· ¿Sabías que estabas soñando?', '<div id="luc-row" class="pick-row" role="group" aria-label="Lucidez"></div>') +
    _sectionHTML('Personajes', '· Quién aparecía',
      '<div id="person-palette" class="palette" role="group" aria-label="Personajes"></div>' +
      '<div class="addsym"><input id="f-person" type="text" placeholder="Otro personaje…" autocomplete="off" aria-label="Otro personaje">' +
      '<button type="button" id="f-person-add" aria-label="Añadir personaje">+</button></div>') +
    _sectionHTML('Símbolos · Faros', '· Marca los que aparecen',
      '<div id="sym-palette" class="palette" role="group" aria-label="Símbolos"></div>' +
      '<div class="addsym"><input id="f-sym" type="text" placeholder="Nuevo símbolo…" autocomplete="off" aria-label="Nuevo símbolo">' +
      '<button type="button" id="f-sym-add" aria-label="Añadir símbolo">+</button></div>' +
      // Last of the column: the meanings that grow with each chosen symbol
      // push nothing the pointer may be heading for.
      '<div id="sym-dict" class="sym-dict"></div>') +
    '</div>' +
    '</div>' +
    // One bar for both layouts, after the last classification row in the Tab
    // order; it stays at the bottom of the window while any of the editor shows.
    '<div id="editor-actions-main" class="editor-actions editor-actions-main">' +
    '<button type="button" id="save-btn-main" class="save-btn btn primary" title="Guardar sueño (Ctrl+S)" aria-keyshortcuts="Control+S">Guardar sueño</button>' +
    '<button type="button" id="del-btn" class="btn danger save-btn" hidden>Borrar</button>' +
    '</div>' +
    '</div>';
}

// Draws the whole editor: its markup the first time, its rows every time.
function renderEditor() {
  var wrap = document.getElementById('hoy-editor-wrap');
  if (!wrap) return;
  if (!document.getElementById('f-body')) {
    wrap.innerHTML = _editorShellHTML();
    _bindShell();
    setupEditorListeners();
    _applySaveLook();
    setDelBtn(editing !== null);
    _takeBaseline();
  }
  _refreshBodyPlaceholder();
  renderSeg();
  renderTipo5();
  renderNature();
  renderOnirico();
  renderPalette();
  renderPersonPalette();
  renderIntencionBanner();
}

// Each row of the shell answers its buttons' clicks in one listener; the
// buttons say what they stand for in `data-key`.
var _ROW_ACTIONS = {
  'clar-row': function (k) { setClar(Number(k)); },
  'imp-row': function (k) { setImp(Number(k)); },
  'luc-row': function (k) { setLuc(Number(k)); },
  't5-row': function (k) { setTipo5(k); },
  't5-polo': function (k) { setPolo(k); },
  'nat-row': function (k) { toggleNat(k); },
  'onirico-row': function (k) { toggleOnirico(k); },
  'sym-palette': function (k) { toggleDraftSym(k); },
  'person-palette': function (k) { toggleDraftPerson(k); }
};

function _bindShell() {
  Object.keys(_ROW_ACTIONS).forEach(function (id) {
    var box = _field(id);
    if (!box) return;
    rovingRow(box);
    box.addEventListener('click', function (ev) {
      var b = ev.target.closest('button[data-key]');
      if (b && box.contains(b) && !b.disabled) _ROW_ACTIONS[id](b.getAttribute('data-key'));
    });
  });
  _setupFmtBar(_field('fmt-bar'));
  keepCaretOf(_field('f-body'));
  [['save-btn-main', saveEntry], ['del-btn', deleteEntry], ['f-sym-add', addSymFromInput], ['f-person-add', addPersonFromInput]]
    .forEach(function (pair) {
      var b = _field(pair[0]);
      if (b) b.addEventListener('click', function () { pair[1](); });
    });
}

function _pressed(on) {
  return ' aria-pressed="' + (on ? 'true' : 'false') + '"';
}

var _SEG_ROWS = [
  { id: 'clar-row', labels: function () { return CLAR; }, value: function () { return draftClar; }, cls: 'aqua' },
  { id: 'imp-row', labels: function () { return IMP; }, value: function () { return draftImp; }, cls: 'rose' },
  { id: 'luc-row', labels: function () { return LUC; }, value: function () { return draftLuc; }, cls: 'violet' }
];

function renderSeg() {
  _SEG_ROWS.forEach(function (r) {
    var value = r.value();
    redrawRow(document.getElementById(r.id), r.labels().map(function (label, i) {
      return '<button type="button" class="pick ' + r.cls + '" data-key="' + i + '"' + _pressed(i === value) + '>' +
        esc(label) + '</button>';
    }).join(''));
  });
}

function _rating(i) {
  i = Number(i);
  return i >= 0 && i <= 3 ? Math.floor(i) : 0;
}
function setClar(i) { draftClar = _rating(i); renderSeg(); _draftChanged(); }
function setImp(i) { draftImp = _rating(i); renderSeg(); _draftChanged(); }
function setLuc(i) { draftLuc = _rating(i); renderSeg(); _draftChanged(); }

function renderTipo5() {
  var ELEM = {
    paz: { icon: '◈', color: 'var(--paz)', glow: 'rgba(134,200,212,.35)', bg: 'rgba(134,200,212,.07)' },
    expansion: { icon: '◉', color: 'var(--exp)', glow: 'rgba(220,180,105,.35)', bg: 'rgba(220,180,105,.07)' },
    poder: { icon: '♥', color: 'var(--pod)', glow: 'rgba(224,146,143,.35)', bg: 'rgba(224,146,143,.07)' },
    ira: { icon: '↑', color: 'var(--ira)', glow: 'rgba(143,207,156,.35)', bg: 'rgba(143,207,156,.07)' },
    luzclara: { icon: '✦', color: 'var(--luz)', glow: 'rgba(230,225,242,.35)', bg: 'rgba(230,225,242,.07)' }
  };
  var UNKNOWN = { icon: '○', color: 'var(--bone-dim)', glow: null, bg: null };
  var look = function (k) { return ELEM[k] || UNKNOWN; };

  var row = document.getElementById('t5-row');
  if (row) {
    redrawRow(row, TIPOS5.map(function (t) {
      var e = look(t.key);
      var on = draftTipo5Mix.indexOf(t.key) !== -1;
      var style = on
        ? 'background:' + (e.bg || 'transparent') + ';border:1px solid ' + e.color + ';color:' + e.color +
          (e.glow ? ';box-shadow:0 0 10px 1px ' + e.glow + ',inset 0 0 8px ' + e.glow : '')
        : '';
      var iconStyle = on && e.glow ? ' style="filter:drop-shadow(0 0 4px ' + e.glow + ')"' : '';
      return '<button type="button" class="pick t5-btn t5-' + t.key + '" data-key="' + esc(t.key) + '"' + _pressed(on) +
        ' title="' + esc(t.element + ' · chakra ' + t.chakra) + '"' +
        (style ? ' style="' + style + '"' : '') +
        '><span class="t5-ico" aria-hidden="true"' + iconStyle + '>' + e.icon + '</span>' +
        esc(t.name) + '</button>';
    }).join(''));
  }

  // The pole buttons and the description keep their place whatever is
  // chosen: the rows below never move under the pointer. The pole applies
  // to a single element only; otherwise its buttons rest, disabled.
  var polo = document.getElementById('t5-polo');
  var info = document.getElementById('t5-info');
  var mix = draftTipo5Mix.filter(function (k) { return t5(k); });
  var single = mix.length === 1;
  redrawRow(polo,
    '<button type="button" class="pick aqua" data-key="pura"' + _pressed(single && draftPolo === 'pura') + (single ? '' : ' disabled') + '>✦ Cualidad pura</button>' +
    '<button type="button" class="pick rose" data-key="bloqueo"' + _pressed(single && draftPolo === 'bloqueo') + (single ? '' : ' disabled') + '>↔ Bloqueo kármico</button>');
  if (!info) return;
  if (!mix.length) {
    info.innerHTML = '<p class="t5-guide">Elige el elemento o los elementos que sentiste en el sueño. Con uno solo, marca además si se mostró su cualidad pura o su bloqueo kármico.</p>';
    return;
  }
  if (single) {
    var t = t5(mix[0]);
    var e = ELEM[t.key];
    var cardColor = e ? e.color : 'var(--ember)';
    var quality = draftPolo === 'bloqueo' ? t.bloqueo : t.pura;
    var opposite = draftPolo ? '' : t.bloqueo;
    info.innerHTML = '<div class="t5-info" style="border-left-color:' + cardColor + ';background:' + (e ? e.bg : 'transparent') + '">' +
      '<div class="t5-info-head" style="color:' + cardColor + '">' + esc((t.element + ' · chakra ' + t.chakra).toUpperCase()) + '</div>' +
      '<div class="t5-info-q">' + esc(quality) + '</div>' +
      (opposite ? '<div class="t5-info-opp">↔ ' + esc(opposite) + '</div>' : '') +
      '<div class="t5-info-prop" style="color:' + cardColor + '">' + esc(t.proposito) + '</div>' +
      '</div>';
    return;
  }
  info.innerHTML = '<p class="t5-mix-note">✦ Mezcla de ' + mix.length + ' elementos — cada sueño puede llevar varias energías a la vez.</p>' +
    mix.map(function (k) {
      var t = t5(k);
      var e = look(k);
      return '<div class="t5-info" style="border-left-color:' + (ELEM[k] ? e.color : 'var(--ember)') + ';background:' + (e.bg || 'transparent') + '">' +
        '<div class="t5-info-head" style="color:' + e.color + '"><b>' + e.icon + ' ' + esc(t.name) + '</b> · ' + esc(t.element) + ' · chakra ' + esc(t.chakra) + '</div>' +
        '<div class="t5-info-q">' + esc(t.pura) + '</div>' +
        '<div class="t5-info-opp">↔ ' + esc(t.bloqueo) + '</div>' +
        '</div>';
    }).join('');
}

function setTipo5(k) {
  var at = draftTipo5Mix.indexOf(k);
  if (at !== -1) draftTipo5Mix.splice(at, 1);
  else if (t5(k)) draftTipo5Mix.push(k);
  var known = _knownMix(draftTipo5Mix);
  if (known.length !== 1) draftPolo = null;
  draftTipo5 = known.length ? known[0] : null;
  renderTipo5();
  _draftChanged();
}

function setPolo(p) {
  if (p !== 'pura' && p !== 'bloqueo') return;
  draftPolo = draftPolo === p ? null : p;
  renderTipo5();
  _draftChanged();
}

function renderNature() {
  var row = document.getElementById('nat-row');
  if (!row) return;
  redrawRow(row, NATURALEZAS.map(function (n) {
    return '<button type="button" class="nat-chip' + (n.cls ? ' ' + n.cls : '') + '" data-key="' + esc(n.key) + '"' +
      _pressed(draftNat[n.key]) + '>' + n.icon + esc(n.label) + '</button>';
  }).join(''));
}

function toggleNat(k) {
  draftNat[k] = !draftNat[k];
  renderNature();
  _draftChanged();
}

function renderOnirico() {
  var row = document.getElementById('onirico-row');
  if (!row) return;
  redrawRow(row, TIPOS_ONIRICOS.map(function (t) {
    var on = !!draftOnirico[t.key];
    var style = on ? ' style="background:' + t.bg + ';border-color:' + t.bd + ';color:' + t.fg + '"' : '';
    return '<button type="button" class="nat-chip onirico-chip" data-key="' + esc(t.key) + '"' + _pressed(on) + style +
      '><span class="onirico-ico" aria-hidden="true">' + t.icon + '</span>' +
      esc(t.label) + '</button>';
  }).join(''));
}

function toggleOnirico(k) {
  draftOnirico[k] = !draftOnirico[k];
  renderOnirico();
  _draftChanged();
}

// ---- Palettes -------------------------------------------------------------

function _lower(s) {
  return String(s === undefined || s === null ? '' : s).toLowerCase();
}
function _indexOfName(list, name) {
  var want = _lower(name);
  for (var i = 0; i < list.length; i++) if (_lower(list[i]) === want) return i;
  return -1;
}

var _PALETTES = {
  sym: {
    box: 'sym-palette', input: 'f-sym', chip: 'symchip',
    library: function () { return symbols; }, selection: function () { return draftSyms; },
    find: function (n) { return findSym(n); },
    star: function (e) { return e && e.evoc; }
  },
  person: {
    box: 'person-palette', input: 'f-person', chip: 'symchip p',
    library: function () { return people; }, selection: function () { return draftPeople; },
    find: function (n) { return findPerson(n); },
    star: function () { return false; }
  }
};

function _renderPaletteOf(p) {
  var box = document.getElementById(p.box);
  if (!box) return;
  var input = document.getElementById(p.input);
  var q = input ? _lower(input.value).trim() : '';
  var selected = p.selection();
  var entries = p.library().filter(function (e) { return e && typeof e === 'object'; }).map(function (e) {
    return { name: String(e.name === undefined || e.name === null ? '' : e.name), entry: e };
  });
  // Names chosen for the dream but missing from the library (an older record,
  // an entry removed in the settings) still show, so they can be deselected.
  selected.forEach(function (n) {
    if (!p.find(n)) entries.push({ name: String(n), entry: null });
  });
  var isOn = function (it) { return _indexOfName(selected, it.name) !== -1; };
  var shown = entries.filter(function (it) {
    return !q || isOn(it) || _lower(it.name).indexOf(q) !== -1;
  });
  // Every chip keeps its place in the library's order: a chip that moved when
  // chosen would put the next click on another chip.
  redrawRow(box, shown.map(function (it) {
    return '<button type="button" class="' + p.chip + '" data-key="' + esc(it.name) + '"' + _pressed(isOn(it)) + '>' +
      esc(it.name) + (p.star(it.entry) ? '<span class="star" aria-hidden="true">✦</span>' : '') + '</button>';
  }).join(''));
}

function renderPalette() {
  _renderPaletteOf(_PALETTES.sym);
  _renderSymMeanings();
}

// The chosen symbols lead to their meanings: the user's own first, then the
// dictionary's, in a small dialog that leaves the draft untouched.
function _renderSymMeanings() {
  var box = document.getElementById('sym-dict');
  if (!box) return;
  if (!draftSyms.length) {
    box.innerHTML = '';
    return;
  }
  box.innerHTML = '<span class="sym-dict-label">Significados:</span>' + draftSyms.map(function (n) {
    return '<button type="button" class="sym-dict-link" aria-label="' + esc('Abrir «' + n + '» en el diccionario') + '"' +
      actionAttrs('sym-meaning', n) + '>' + esc(n) + '</button>';
  }).join('');
}
function renderPersonPalette() { _renderPaletteOf(_PALETTES.person); }

function _toggleIn(list, name) {
  var at = _indexOfName(list, name);
  if (at !== -1) list.splice(at, 1);
  else list.push(String(name));
}

function toggleDraftSym(n) { _toggleIn(draftSyms, n); renderPalette(); _draftChanged(); }
function toggleDraftPerson(n) { _toggleIn(draftPeople, n); renderPersonPalette(); _draftChanged(); }

function addSymFromInput() {
  var input = document.getElementById('f-sym');
  if (!input) return;
  var name = input.value.trim();
  if (!name) return;
  if (!findSym(name)) {
    upsertSymbol(name, '', 'custom');
    saveSymbols();
  }
  if (_indexOfName(draftSyms, name) === -1) draftSyms.push(name);
  input.value = '';
  renderPalette();
  _draftChanged();
}

function addPersonFromInput() {
  var input = document.getElementById('f-person');
  if (!input) return;
  var name = input.value.trim();
  if (!name) return;
  if (!findPerson(name)) {
    people.push({ name: name, source: 'custom' });
    savePeople();
  }
  if (_indexOfName(draftPeople, name) === -1) draftPeople.push(name);
  input.value = '';
  renderPersonPalette();
  _draftChanged();
}

// ---- Save buttons ---------------------------------------------------------

var _saveLook = 'neutral';
var _saveLookTimer = null;

function _applySaveLook() {
  document.querySelectorAll('.save-btn.btn.primary').forEach(function (b) {
    b.classList.toggle('saved', _saveLook === 'saved');
    b.classList.toggle('unsaved', _saveLook === 'unsaved');
    b.textContent = _saveLook === 'saved' ? '✓ Guardado' : 'Guardar sueño';
  });
}

function _setSaveLook(look) {
  if (_saveLookTimer !== null) {
    clearTimeout(_saveLookTimer);
    _saveLookTimer = null;
  }
  _saveLook = look;
  _applySaveLook();
}

function markUnsaved() {
  _setSaveLook('unsaved');
}

// The saved look lasts two seconds. Each call owns its own revert: an older
// one is cancelled first, so it cannot cut a later saved look short.
function markSaved() {
  _setSaveLook('saved');
  _saveLookTimer = setTimeout(function () {
    _saveLookTimer = null;
    if (_saveLook === 'saved') {
      _saveLook = 'neutral';
      _applySaveLook();
    }
  }, 2000);
}

function setDelBtn(show) {
  ['del-btn', 'del-btn-narrow'].forEach(function (id) {
    var b = document.getElementById(id);
    if (!b) return;
    b.hidden = !show;
    b.style.display = show ? 'block' : 'none';
  });
}

function _status(text) {
  var el = document.getElementById('editor-status');
  if (!el) return;
  el.textContent = text || '';
  el.classList.toggle('shown', !!text);
}

// ---- The draft ------------------------------------------------------------

// The stored dream with identifier `id`, if the journal holds it.
function _storedDream(id) {
  return dreams.find(function (x) { return x && x.id === id; });
}

function _field(id) {
  return document.getElementById(id);
}

// The body as it will be stored: the live nodes passed through the same
// allow-list as stored text, so what is saved, reopened and saved again
// stays the same (the engine decorates some nodes with inline styles).
function _bodyMarkup() {
  var body = _field('f-body');
  if (!body) return '';
  var live = document.createElement('div');
  _cleanChildren(body, live);
  // Editing can nest blocks in ways the parser never builds (a list inside a
  // paragraph); one inert parse gives the form the body will have when it is
  // opened again.
  var normal = document.createElement('div');
  normal.appendChild(sanitizeBody(live.innerHTML));
  return normal.innerHTML.trim();
}

function _bodyHasText(html) {
  return htmlToText(html) !== '';
}

function _refreshBodyPlaceholder() {
  var body = _field('f-body');
  if (body) body.classList.toggle('is-empty', !_bodyHasText(body.innerHTML) && !body.querySelector('li'));
}

function _setBody(html) {
  var body = _field('f-body');
  if (!body) return;
  body.replaceChildren(sanitizeBody(html));
  _refreshBodyPlaceholder();
}

// Everything the user can set, as one comparable record.
function _draftState() {
  var title = _field('f-title');
  var date = _field('f-date');
  var body = _bodyMarkup();
  return {
    editing: editing,
    date: date ? date.value : '',
    title: title ? title.value : '',
    body: _bodyHasText(body) ? body : '',
    syms: draftSyms.slice(),
    people: draftPeople.slice(),
    clar: draftClar,
    imp: draftImp,
    luc: draftLuc,
    mix: draftTipo5Mix.slice(),
    polo: draftPolo,
    nat: NATURALEZAS.map(function (n) { return !!draftNat[n.key]; }),
    onirico: TIPOS_ONIRICOS.map(function (t) { return !!draftOnirico[t.key]; })
  };
}

var _baseline = null;          // the draft as it was opened or reset
var _dateBeforeOpen = null;    // the date field before a stored dream was opened

function _takeBaseline() {
  _baseline = JSON.stringify(_draftState());
}

// True when the draft differs from what was opened or from a fresh draft.
// The date alone does not make a fresh draft worth keeping: it is set for the
// night, often before a word is written.
function draftIsDirty() {
  if (!_field('f-body')) return false;
  if (_baseline === null) _takeBaseline();
  var now = _draftState();
  if (now.editing === null) {
    var base = JSON.parse(_baseline);
    now.date = base.date;
  }
  return JSON.stringify(now) !== _baseline;
}

function confirmDiscardDraft() {
  if (!draftIsDirty()) return true;
  return confirm('Tienes un sueño sin guardar. ¿Descartarlo?');
}

function _resetDraftValues() {
  editing = null;
  draftSyms = [];
  draftPeople = [];
  draftClar = 0;
  draftImp = 0;
  draftLuc = 0;
  draftTipo5 = null;
  draftTipo5Mix = [];
  draftPolo = null;
  draftNat = _noFlags(NATURALEZAS);
  draftOnirico = _noFlags(TIPOS_ONIRICOS);
}

// Back to a fresh draft. The date keeps its value for the next dream of the
// same night, unless a stored dream had been opened: then the date the user
// had before opening it comes back.
function _resetEditor() {
  var wasOpened = editing !== null;
  _resetDraftValues();
  setDelBtn(false);
  var title = _field('f-title');
  if (title) title.value = '';
  _setBody('');
  var date = _field('f-date');
  if (date && wasOpened && _dateBeforeOpen !== null) date.value = _dateBeforeOpen;
  _dateBeforeOpen = null;
  renderEditor();
  _takeBaseline();
}

// Called when the dream being edited stops belonging to the active journal
// (a profile switch, a restore, a deletion): the draft stays, but saving it
// will add a new dream rather than write into another profile's record.
function detachEditor() {
  if (editing === null) return;
  editing = null;
  setDelBtn(false);
  _draftChanged();
}

// Keys of the element mix this version does not know (from an import or an
// older journal) stay in the mix, but only a known one is the dream's
// element, and the pole belongs to a single known element.
function _knownMix(mix) {
  return mix.filter(function (k) { return t5(k); });
}

// The fields of a stored dream that a save rewrites: those of the parts the
// user changed since it was opened. A part left alone keeps its stored
// fields exactly, values this version would not write itself included.
function _changedFields(before, state, fields) {
  var base = _stateOfRecord(before);
  var out = {};
  var take = function (names) { names.forEach(function (n) { out[n] = fields[n]; }); };
  var same = function (a, b) { return JSON.stringify(a) === JSON.stringify(b); };
  [['date', ['date']], ['title', ['title']], ['body', ['body']], ['syms', ['syms']], ['people', ['personajes']],
    ['clar', ['claridad']], ['imp', ['impacto']], ['luc', ['lucidez']]].forEach(function (part) {
    if (!same(state[part[0]], base[part[0]])) take(part[1]);
  });
  if (!same(state.mix, base.mix) || state.polo !== base.polo) take(['tipo5', 'tipo5mix', 'polo']);
  NATURALEZAS.forEach(function (n, i) { if (state.nat[i] !== base.nat[i]) take([n.key]); });
  TIPOS_ONIRICOS.forEach(function (t, i) { if (state.onirico[i] !== base.onirico[i]) take([t.key]); });
  return out;
}

function _fieldsFromDraft(state) {
  var known = _knownMix(state.mix);
  var rec = {
    date: state.date || todayISO(),
    title: state.title.trim(),
    body: state.body.trim(),
    syms: state.syms.slice(),
    personajes: state.people.slice(),
    claridad: state.clar,
    impacto: state.imp,
    lucidez: state.luc,
    tipo5: known.length ? known[0] : null,
    tipo5mix: state.mix.slice(),
    polo: known.length === 1 ? state.polo : null
  };
  NATURALEZAS.forEach(function (n, i) { rec[n.key] = state.nat[i]; });
  TIPOS_ONIRICOS.forEach(function (t, i) { rec[t.key] = state.onirico[i]; });
  return rec;
}

// ---- Keeping the draft across crashes -------------------------------------

var DRAFT_KEY = 'dj_draft';
var _draftTimer = null;
var _draftWrite = Promise.resolve();

function _draftChanged() {
  if (_draftTimer !== null) clearTimeout(_draftTimer);
  _draftTimer = setTimeout(function () {
    _draftTimer = null;
    keepDraft();
  }, 300);
}

// Writes the draft to the store, or removes it when there is nothing to keep.
function keepDraft() {
  if (_draftTimer !== null) {
    clearTimeout(_draftTimer);
    _draftTimer = null;
  }
  if (!_field('f-body')) return _draftWrite;
  var state = _draftState();
  var fresh = _baseline !== null && editing === null && JSON.stringify(state) === _baseline;
  var blank = !state.title.trim() && !state.body && editing === null;
  var keep = !(fresh || blank) && draftIsDirty();
  var record = keep ? JSON.stringify({ profile: activeProfile, dateBefore: _dateBeforeOpen, draft: state }) : null;
  _draftWrite = _draftWrite.then(function () {
    return Promise.resolve(record === null ? storage.delete(DRAFT_KEY) : storage.set(DRAFT_KEY, record));
  }).catch(function (e) {
    if (typeof console !== 'undefined') console.warn('No se pudo guardar el borrador:', e && e.message ? e.message : e);
  });
  return _draftWrite;
}

function _forgetDraft() {
  if (_draftTimer !== null) {
    clearTimeout(_draftTimer);
    _draftTimer = null;
  }
  _draftWrite = _draftWrite.then(function () {
    return Promise.resolve(storage.delete(DRAFT_KEY));
  }).catch(function () { /* a stale draft is offered once more at most */ });
  return _draftWrite;
}

function _asList(v) {
  return Array.isArray(v) ? v.filter(function (x) { return typeof x === 'string'; }) : [];
}

// Brings back a draft kept by an earlier run, after the journal has loaded.
async function restoreDraft() {
  var record;
  try {
    record = await storage.get(DRAFT_KEY);
  } catch (e) {
    return false;
  }
  if (!record || typeof record.value !== 'string') return false;
  var kept;
  try {
    kept = JSON.parse(record.value);
  } catch (e) {
    return false;
  }
  var s = kept && typeof kept === 'object' ? kept.draft : null;
  if (!s || typeof s !== 'object') return false;
  renderEditor();
  var ours = kept.profile === activeProfile && typeof s.editing === 'string';
  var found = ours && !!_storedDream(s.editing);
  // A long journal shows its newest dreams while the older ones are still
  // being read: the dream this draft edits may be among those. The draft
  // stays tied to it until the reading ends, so saving it changes that
  // dream instead of adding a copy.
  var awaited = ours && !found && journalLoading !== null;
  var stillThere = found || awaited;
  var mix = _asList(s.mix).filter(function (k, i, all) { return all.indexOf(k) === i; });
  var state = {
    editing: stillThere ? s.editing : null,
    date: isoOf(s.date),
    title: typeof s.title === 'string' ? s.title : '',
    body: typeof s.body === 'string' ? s.body : '',
    syms: _asList(s.syms),
    people: _asList(s.people),
    clar: _rating(s.clar),
    imp: _rating(s.imp),
    luc: _rating(s.luc),
    mix: mix,
    polo: _knownMix(mix).length === 1 && (s.polo === 'pura' || s.polo === 'bloqueo') ? s.polo : null,
    nat: NATURALEZAS.map(function (n, i) { return !!(Array.isArray(s.nat) && s.nat[i]); }),
    onirico: TIPOS_ONIRICOS.map(function (t, i) { return !!(Array.isArray(s.onirico) && s.onirico[i]); })
  };
  _reloadDraftValues(state);
  _dateBeforeOpen = stillThere && typeof kept.dateBefore === 'string' ? kept.dateBefore : null;
  var title = _field('f-title');
  if (title) title.value = state.title;
  var date = _field('f-date');
  if (date) date.value = state.date;
  _setBody(state.body);
  // The baseline is the record as stored, or a fresh draft of the same night,
  // so the restored text counts as unsaved.
  if (found) {
    _baselineFromRecord(_storedDream(state.editing));
  } else {
    _baseline = JSON.stringify({
      editing: null, date: state.date, title: '', body: '', syms: [], people: [], clar: 0, imp: 0, luc: 0, mix: [], polo: null,
      nat: NATURALEZAS.map(function () { return false; }),
      onirico: TIPOS_ONIRICOS.map(function () { return false; })
    });
  }
  setDelBtn(editing !== null);
  renderEditor();
  markUnsaved();
  _status('Se ha recuperado el sueño que estabas escribiendo.');
  if (awaited) {
    whenJournalLoaded().then(function () {
      if (editing !== state.editing) return;
      var d = kept.profile === activeProfile ? _storedDream(state.editing) : null;
      if (d) _baselineFromRecord(d);
      else detachEditor();
    });
  }
  return true;
}

function _reloadDraftValues(s) {
  editing = s.editing;
  draftSyms = s.syms.slice();
  draftPeople = s.people.slice();
  draftClar = s.clar;
  draftImp = s.imp;
  draftLuc = s.luc;
  draftTipo5Mix = s.mix.slice();
  var known = _knownMix(draftTipo5Mix);
  draftTipo5 = known.length ? known[0] : null;
  draftPolo = s.polo;
  NATURALEZAS.forEach(function (n, i) { draftNat[n.key] = s.nat[i]; });
  TIPOS_ONIRICOS.forEach(function (t, i) { draftOnirico[t.key] = s.onirico[i]; });
}

// The comparable state the editor would show right after opening `d`.
function _baselineFromRecord(d) {
  _baseline = JSON.stringify(_stateOfRecord(d));
}

function _stateOfRecord(d) {
  var mix = Array.isArray(d.tipo5mix) ? d.tipo5mix.slice() : (d.tipo5 ? [d.tipo5] : []);
  var body = typeof d.body === 'string' ? d.body : '';
  var holder = document.createElement('div');
  holder.appendChild(sanitizeBody(body));
  body = holder.innerHTML.trim();
  return {
    editing: d.id,
    // What the date field can show: anything else reads as empty there.
    date: isoOf(d.date),
    title: typeof d.title === 'string' ? d.title : '',
    body: _bodyHasText(body) ? body : '',
    syms: _asList(d.syms),
    people: _asList(d.personajes),
    clar: _rating(d.claridad),
    imp: _rating(d.impacto),
    luc: _rating(d.lucidez),
    mix: mix,
    polo: d.polo === 'pura' || d.polo === 'bloqueo' ? d.polo : null,
    nat: NATURALEZAS.map(function (n) { return !!d[n.key]; }),
    onirico: TIPOS_ONIRICOS.map(function (t) { return !!d[t.key]; })
  };
}

// ---- Opening, saving, deleting --------------------------------------------

function vibrate(p) {
  if (!cfg || !cfg.sound) return;
  try {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(p);
  } catch (e) { /* no vibration on this device */ }
}


function execCmd(cmd, value) {
  var body = _field('f-body');
  if (!body) return;
  restoreCaret(body);
  document.execCommand(cmd, false, value === undefined || value === '' ? null : value);
  _refreshBodyPlaceholder();
  markUnsaved();
  _draftChanged();
}

// Shows the stored dream `id` as it is now, letting go of the draft without
// asking (the user chose the other version of it); a fresh draft when it is
// no longer in the journal.
function reopenEditor(id) {
  _takeBaseline();
  if (id !== null && _storedDream(id)) openEditor(id);
  else _resetEditor();
}

function openEditor(id) {
  var d = _storedDream(id);
  if (!d) return;
  renderEditor();
  if (!confirmDiscardDraft()) return;
  var date = _field('f-date');
  if (editing === null) _dateBeforeOpen = date ? date.value : '';
  var s = _stateOfRecord(d);
  _reloadDraftValues(s);
  setDelBtn(true);
  if (date) date.value = s.date;
  var title = _field('f-title');
  if (title) title.value = s.title;
  _setBody(typeof d.body === 'string' ? d.body : '');
  var symIn = _field('f-sym');
  if (symIn) symIn.value = '';
  var personIn = _field('f-person');
  if (personIn) personIn.value = '';
  _status('');
  var active = document.querySelector('.screen.active');
  if (!active || active.id !== 'hoy') go('hoy');
  else renderEditor();
  _takeBaseline();
  markSaved();
  _draftChanged();
  var wrap = document.getElementById('hoy-editor-wrap');
  if (wrap && typeof wrap.scrollIntoView === 'function') wrap.scrollIntoView({ behavior: 'smooth', block: 'start' });
}

var _busy = null;   // the save or delete in progress, so one click is one dream

function saveEntry() {
  if (_busy) return _busy;
  _busy = _save().finally(function () { _busy = null; });
  return _busy;
}

async function _save() {
  if (!_field('f-body')) return false;
  var state = _draftState();
  if (!state.title.trim() && !state.body) return false;
  var fields = _fieldsFromDraft(state);

  var undo;
  var saved;
  if (state.editing !== null) {
    if (!_storedDream(state.editing)) await whenJournalLoaded();
    var at = dreams.findIndex(function (x) { return x && x.id === state.editing; });
    if (at === -1) {
      _status('Este sueño ya no está en el diario (¿cambiaste de perfil o lo borraste?). Tu texto sigue aquí: guárdalo de nuevo para añadirlo como un sueño nuevo.');
      detachEditor();
      return false;
    }
    var before = dreams[at];
    saved = Object.assign({}, before, _changedFields(before, state, fields));
    dreams[at] = saved;
    undo = function () { var i = dreams.indexOf(saved); if (i !== -1) dreams[i] = before; };
  } else {
    saved = Object.assign({ id: uid(), created: Date.now() }, fields);
    dreams.push(saved);
    undo = function () { var i = dreams.indexOf(saved); if (i !== -1) dreams.splice(i, 1); };
  }

  var ok = await saveDreams({ wholeRecords: true });
  if (ok === false) {
    // The journal on disk does not hold this dream: take it back out of the
    // list too, and leave every word where the user can save it again.
    undo();
    saveDreams({ wholeRecords: true });
    markUnsaved();
    _status('No se ha guardado el sueño: no se pudo escribir en el diario. Sigue aquí; vuelve a intentarlo.');
    return false;
  }

  vibrate([30]);
  _status('');
  var now = _draftState();
  if (JSON.stringify(now) !== JSON.stringify(state)) {
    // The user kept writing while the save completed: that text stays, as an
    // edit of the dream just saved.
    editing = saved.id;
    if (state.editing === null) _dateBeforeOpen = null;
    setDelBtn(true);
    _baselineFromRecord(saved);
    markUnsaved();
    _draftChanged();
  } else {
    _resetEditor();
    markSaved();
    _forgetDraft();
  }
  _redrawJournal();
  return true;
}

function deleteEntry() {
  if (_busy) return _busy;
  _busy = _delete().finally(function () { _busy = null; });
  return _busy;
}

async function _delete() {
  var id = editing;
  if (id === null) return false;
  if (!_storedDream(id)) {
    await whenJournalLoaded();
    if (editing !== id) return false;
  }
  var at = dreams.findIndex(function (x) { return x && x.id === editing; });
  if (at === -1) {
    detachEditor();
    return false;
  }
  var removed = dreams.splice(at, 1)[0];
  var ok = await saveDreams({ wholeRecords: true });
  if (ok === false) {
    dreams.splice(Math.min(at, dreams.length), 0, removed);
    saveDreams({ wholeRecords: true });
    _status('No se ha borrado el sueño: no se pudo escribir en el diario.');
    return false;
  }
  _status('');
  _resetEditor();
  _forgetDraft();
  _redrawJournal();
  _offerUndoDelete(removed, at);
  return true;
}

// ---- Taking a deletion back -----------------------------------------------

// A deleted dream can be put back for a while: the same record (id, created,
// every field) at the place it held in the journal.
var UNDO_DELETE_MS = 15000;
var _undoDelete = null;   // { record, at, profile, timer }

function _undoToast() {
  return document.getElementById('undo-toast');
}

function hideUndoDelete() {
  if (_undoDelete && _undoDelete.timer !== null) clearTimeout(_undoDelete.timer);
  _undoDelete = null;
  var toast = _undoToast();
  if (!toast) return;
  toast.classList.remove('shown');
  var btn = document.getElementById('undo-btn');
  if (btn) btn.hidden = true;
  var text = document.getElementById('undo-text');
  if (text) text.textContent = '';
}

function _offerUndoDelete(record, at) {
  hideUndoDelete();
  var toast = _undoToast();
  if (!toast) return;
  _undoDelete = { record: record, at: at, profile: activeProfile, timer: null };
  _undoDelete.timer = setTimeout(hideUndoDelete, UNDO_DELETE_MS);
  // The live region stays in the page; changing its text is what is read out.
  document.getElementById('undo-text').textContent = 'Sueño borrado';
  var btn = document.getElementById('undo-btn');
  btn.hidden = false;
  toast.classList.add('shown');
  // The delete button has just gone away: the keyboard lands on the way back.
  btn.focus();
}

async function undoDelete() {
  var pending = _undoDelete;
  if (!pending) return false;
  hideUndoDelete();
  if (pending.profile !== activeProfile) return false;
  if (_storedDream(pending.record.id)) return true;
  var at = Math.min(pending.at, dreams.length);
  dreams.splice(at, 0, pending.record);
  var ok = await saveDreams({ wholeRecords: true });
  if (ok === false) {
    var i = dreams.indexOf(pending.record);
    if (i !== -1) dreams.splice(i, 1);
    saveDreams({ wholeRecords: true });
    _showUndoNote('No se ha podido recuperar el sueño: no se pudo escribir en el diario.');
    return false;
  }
  _redrawJournal();
  _showUndoNote('Sueño recuperado');
  return true;
}

function _showUndoNote(message) {
  var toast = _undoToast();
  var text = document.getElementById('undo-text');
  if (!toast || !text) return;
  text.textContent = message;
  toast.classList.add('shown');
  setTimeout(function () {
    if (_undoDelete === null && text.textContent === message) {
      toast.classList.remove('shown');
      text.textContent = '';
    }
  }, 4000);
}

function setupUndoToast() {
  var btn = document.getElementById('undo-btn');
  if (!btn || btn.dataset.ready) return;
  btn.dataset.ready = '1';
  btn.addEventListener('click', function () { undoDelete(); });
  var close = document.getElementById('undo-close');
  if (close) close.addEventListener('click', hideUndoDelete);
}

function _redrawJournal() {
  renderHoy();
  renderSidebar();
}

// ---- Listeners ------------------------------------------------------------

var _listenersReady = false;

function _insertCleanAtSelection(fragment) {
  var sel = document.getSelection();
  if (!sel || !sel.rangeCount) return;
  var range = sel.getRangeAt(0);
  range.deleteContents();
  var last = fragment.lastChild;
  range.insertNode(fragment);
  if (last) {
    range.setStartAfter(last);
    range.collapse(true);
    sel.removeAllRanges();
    sel.addRange(range);
  }
}

function _pastedFragment(data) {
  var html = data.getData('text/html');
  if (html) return sanitizeBody(html);
  var text = data.getData('text/plain');
  var frag = document.createDocumentFragment();
  String(text || '').split(/\r\n|\r|\n/).forEach(function (line, i) {
    if (i) frag.appendChild(document.createElement('br'));
    if (line) frag.appendChild(document.createTextNode(line));
  });
  return frag;
}

function setupEditorListeners() {
  if (_listenersReady) return;
  var body = _field('f-body');
  var title = _field('f-title');
  if (!body || !title) return;
  _listenersReady = true;
  setupUndoToast();
  var typed = function () {
    _refreshBodyPlaceholder();
    markUnsaved();
    _draftChanged();
  };
  title.addEventListener('input', typed);
  body.addEventListener('input', typed);
  _field('f-date').addEventListener('change', _draftChanged);
  // Rich text from elsewhere goes through the same allow-list as stored text.
  body.addEventListener('paste', function (ev) {
    if (!ev.clipboardData) return;
    ev.preventDefault();
    _insertCleanAtSelection(_pastedFragment(ev.clipboardData));
    typed();
  });
  body.addEventListener('drop', function (ev) {
    if (!ev.dataTransfer) return;
    ev.preventDefault();
    var sel = document.getSelection();
    var at = document.caretRangeFromPoint ? document.caretRangeFromPoint(ev.clientX, ev.clientY) : null;
    if (at && sel) {
      sel.removeAllRanges();
      sel.addRange(at);
    }
    _insertCleanAtSelection(_pastedFragment(ev.dataTransfer));
    typed();
  });
  [['f-sym', addSymFromInput, renderPalette], ['f-person', addPersonFromInput, renderPersonPalette]].forEach(function (p) {
    var input = _field(p[0]);
    if (!input) return;
    input.addEventListener('input', p[2]);
    input.addEventListener('keydown', function (ev) {
      if (ev.key !== 'Enter' || ev.isComposing) return;
      ev.preventDefault();
      p[1]();
    });
  });
  // Ctrl+S saves the dream from anywhere on the screen that shows the editor.
  document.addEventListener('keydown', function (ev) {
    if (!ev.ctrlKey || ev.altKey || ev.shiftKey || ev.metaKey || ev.isComposing) return;
    if (String(ev.key).toLowerCase() !== 's') return;
    var screen = document.querySelector('.screen.active');
    if (!screen || screen.id !== 'hoy') return;
    ev.preventDefault();
    saveEntry();
  });
  // Closing the window must not drop the last keystrokes of a draft.
  window.addEventListener('pagehide', function () { if (_draftTimer !== null) keepDraft(); });
}

// A journal that changed underneath the editor: when the lists now belong to
// another profile, or the stored dream it had open is gone, the draft stays
// but is no longer tied to that dream, and a deletion can no longer be taken
// back.
document.addEventListener('journal-changed', function (ev) {
  var changed = ev.detail && ev.detail.profileChanged;
  if (changed) hideUndoDelete();
  // While the older dreams are still being read, the one open may be among
  // them: the reading's end decides (see restoreDraft).
  if (changed || (editing !== null && !journalLoading && !_storedDream(editing))) detachEditor();
});

// The meanings of the chosen symbols; the editor's other controls are
// bound with its shell (`_bindShell`), row by row.
onActions('hoy-editor-wrap', {
  'sym-meaning': function (el) { openDictEntry(el.dataset.arg); }
});
