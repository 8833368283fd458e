// Today screen, the dream card, and the diary list with its search and filters.
//
// Records may come from backups made elsewhere, so every field is read
// through the small readers below: a wrong-typed field is drawn as if absent
// and never breaks a list.

function _isRecord(d) { return d !== null && typeof d === 'object' && !Array.isArray(d); }
function _textOf(v) { return typeof v === 'string' ? v : ''; }
function _numOf(v) { return typeof v === 'number' && isFinite(v) ? v : 0; }
function _namesOf(v) {
  return Array.isArray(v) ? v.filter(function (n) { return typeof n === 'string' && n.trim() !== ''; }) : [];
}
function _isoOf(v) { return typeof v === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(v) ? v : ''; }

// Lower case without accents, so "rio" finds "río" and "sueno" finds "sueño".
function _fold(s) {
  return String(s).toLowerCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '');
}

// ---- Card cache -------------------------------------------------------------
//
// A search keystroke in a large journal must not re-parse every body or
// rebuild every card. Each record keeps its card markup and search text until
// one of the fields they are made from changes (a list counts as changed when
// it is replaced or its length changes).

var _CARD_FIELDS = ['id', 'date', 'title', 'body', 'syms', 'personajes', 'tipo5', 'polo',
  'astral', 'karmico', 'luminoso', 'recurrente', 'lucidez', 'claridad', 'impacto',
  'sueno', 'vision', 'vidapasada', 'mensaje', 'experiencia'];
var _cardCache = new WeakMap();
var _dateLabels = new Map();

function _cardEntry(d) {
  var e = _cardCache.get(d);
  if (e) {
    var fresh = true;
    for (var i = 0; i < _CARD_FIELDS.length; i++) {
      var v = d[_CARD_FIELDS[i]];
      if (v !== e.src[i] || (Array.isArray(v) && v.length !== e.len[i])) { fresh = false; break; }
    }
    if (fresh) return e;
  }
  e = { src: [], len: [], text: null, html: null };
  for (var j = 0; j < _CARD_FIELDS.length; j++) {
    var w = d[_CARD_FIELDS[j]];
    e.src.push(w);
    e.len.push(Array.isArray(w) ? w.length : 0);
  }
  _cardCache.set(d, e);
  return e;
}

function _bodyText(d, e) {
  if (e.body === undefined) e.body = htmlToText(_textOf(d.body));
  return e.body;
}

function _searchText(d) {
  var e = _cardEntry(d);
  if (e.text === null) {
    e.text = _fold(_textOf(d.title) + ' ' + _bodyText(d, e) + ' ' +
      _namesOf(d.syms).join(' ') + ' ' + _namesOf(d.personajes).join(' '));
  }
  return e.text;
}

function _dateLabel(iso) {
  var s = _dateLabels.get(iso);
  if (s === undefined) {
    s = String(fmtDate(iso));
    _dateLabels.set(iso, s);
  }
  return s;
}

// ---- Today ------------------------------------------------------------------

function renderHoy() {
  renderEditor();
  var h = new Date().getHours();
  var greeting = document.getElementById('hoy-greeting');
  if (greeting) {
    greeting.textContent = h < 11 ? 'Al despertar' : h < 19 ? 'Lo que quedó de la noche' : 'Antes de volver a dormir';
  }
  var list = document.getElementById('hoy-list');
  if (list) {
    var all = sortedDreams().filter(_isRecord);
    var today = todayISO();
    var shown = all.filter(function (d) { return d.date === today; });
    if (!shown.length) shown = all.slice(0, 3);
    list.innerHTML = shown.length
      ? shown.map(entryHTML).join('')
      : emptyHTML('Aún no hay sueños aquí. El primero espera al otro lado del umbral.');
  }
  if (typeof renderEditor === 'function') renderEditor();
}

// ---- The dream card ---------------------------------------------------------

function oniricoBadgesHTML(d) {
  var set = TIPOS_ONIRICOS.filter(function (t) { return d[t.key] === true; });
  if (!set.length) set = [TIPOS_ONIRICOS[0]];
  return '<span class="e-onirico-badges">' + set.map(function (t) {
    return '<span class="e-onirico" role="img" aria-label="' + esc(t.label) + '" title="' + esc(t.label) +
      '" style="color:' + t.fg + ';filter:drop-shadow(0 0 5px ' + t.fg + ') drop-shadow(0 0 2px ' + t.fg + ')">' +
      t.icon + '</span>';
  }).join('') + '</span>';
}

function _chipsHTML(d) {
  var chips = [];
  var t = typeof d.tipo5 === 'string' ? t5(d.tipo5) : null;
  if (t) {
    chips.push('<span class="chip c-' + t.key + '">' + esc(t.name) +
      (d.polo === 'bloqueo' ? ' · bloqueo' : d.polo === 'pura' ? ' · pura' : '') + '</span>');
  }
  if (d.astral === true) chips.push('<span class="chip astral">viaje astral</span>');
  if (d.karmico === true) chips.push('<span class="chip karmic">kármico</span>');
  if (d.luminoso === true) chips.push('<span class="chip lumin">luminoso</span>');
  if (d.recurrente === true) chips.push('<span class="chip tag">recurrente</span>');
  var luc = _numOf(d.lucidez);
  if (luc >= 1 && LUC[luc]) chips.push('<span class="chip lucid">lucidez ' + esc(LUC[luc].toLowerCase()) + '</span>');
  if (_numOf(d.claridad) >= 3) chips.push('<span class="chip clar">nítido</span>');
  var imp = _numOf(d.impacto);
  if (imp >= 2 && IMP[imp]) chips.push('<span class="chip impact">' + esc(IMP[imp].toLowerCase()) + '</span>');
  _namesOf(d.personajes).slice(0, 2).forEach(function (p) {
    chips.push('<span class="chip person">' + esc(p) + '</span>');
  });
  // The card's own button covers the card; symbol chips sit above it and
  // open the symbol's dictionary entry instead.
  var dict = typeof openDictEntry === 'function';
  _namesOf(d.syms).slice(0, 3).forEach(function (s) {
    chips.push(dict
      ? '<button type="button" class="chip sym" aria-label="' + esc(s + ': ver en el diccionario') +
        '" onclick="openDictEntry(\'' + js(s) + '\')">' + esc(s) + '</button>'
      : '<span class="chip sym">' + esc(s) + '</span>');
  });
  return chips.length ? '<div class="e-meta">' + chips.join('') + '</div>' : '';
}

function entryHTML(d) {
  if (!_isRecord(d)) return '';
  var e = _cardEntry(d);
  if (e.html !== null) return e.html;
  var iso = _isoOf(d.date);
  var title = _textOf(d.title).trim();
  var excerpt = _bodyText(d, e);
  var id = typeof d.id === 'string' ? d.id : '';
  e.html = '<div class="card entry">' +
    '<button type="button" class="e-open"' + (id ? ' onclick="openEditor(\'' + js(id) + '\')"' : ' disabled') + '>' +
    '<span class="e-date"><span class="e-day">' + (iso ? esc(_dateLabel(iso)) : '') + '</span>' +
    oniricoBadgesHTML(d) + '</span>' +
    '<span class="e-title">' + (title ? esc(title) : 'Sin título') + '</span>' +
    (excerpt ? '<span class="e-excerpt">' + esc(excerpt) + '</span>' : '') +
    '</button>' + _chipsHTML(d) + '</div>';
  return e.html;
}

function emptyHTML(msg) {
  return '<div class="empty">' +
    '<svg class="empty-ico" viewBox="0 0 24 24" width="34" height="34" aria-hidden="true"><path fill="currentColor" d="M12 2.8c.6 3.3 5.6 5.6 5.6 11a5.6 5.6 0 0 1-11.2 0c0-2.4 1.1-4 2.5-5.2.2 1.7.9 2.8 2 3.3-.5-3.1-.3-6.2 1.1-9.1z"/></svg>' +
    '<p>' + esc(msg) + '</p></div>';
}

// ---- The diary list -----------------------------------------------------------

function setDiaryMode(mode) {
  diaryMode = mode;
  var view = document.getElementById('diary-list-view');
  if (view) view.hidden = false;
  renderDiarioScreen();
}

function renderDiarioScreen() {
  renderDiario();
}

function _nameEq(a, b) { return a.toLowerCase() === b.toLowerCase(); }

// The test order follows the filter record's fields.
function _passesFilter(d) {
  var f = filter;
  if (f.sym && !_namesOf(d.syms).some(function (s) { return _nameEq(s, String(f.sym)); })) return false;
  if (f.person && !_namesOf(d.personajes).some(function (p) { return _nameEq(p, String(f.person)); })) return false;
  if (f.tipo5 && d.tipo5 !== f.tipo5) return false;
  if (f.day && d.date !== f.day) return false;
  if (f.bloqueados && d.polo !== 'bloqueo') return false;
  if (f.lucidos && !(_numOf(d.lucidez) >= 2)) return false;
  if (f.karmicos && d.karmico !== true) return false;
  if (f.luminosos && d.luminoso !== true) return false;
  if (f.intensos && !(_numOf(d.impacto) >= 2)) return false;
  if (f.astral && d.astral !== true) return false;
  if (f.recurrentes && d.recurrente !== true) return false;
  if (f.pesadillas && d.pesadilla !== true) return false;
  return true;
}

function _searchQuery() {
  var input = document.getElementById('search');
  return input ? _fold(input.value.trim()) : '';
}

// The dreams the diary shows for the current search and filter record.
function diaryMatches() {
  var q = _searchQuery();
  return sortedDreams().filter(function (d) {
    return _isRecord(d) && _passesFilter(d) && (!q || _searchText(d).indexOf(q) !== -1);
  });
}

// Cards beyond the first screenful are added in slices right after, so a
// keystroke is answered at once; a newer drawing cancels the older slices.
var _DIARY_FIRST = 40;
var _DIARY_SLICE = 400;
var _diaryDraw = 0;

function renderDiario() {
  renderFilters();
  var list = document.getElementById('diario-list');
  if (!list) return;
  var found = diaryMatches();
  var draw = ++_diaryDraw;
  if (!found.length) {
    var narrowed = _searchQuery() !== '' || Object.keys(filter).some(function (k) { return filter[k]; });
    list.innerHTML = emptyHTML(narrowed ? 'Ningún sueño con esos filtros todavía.' : 'El diario está en blanco. Empieza por una noche.');
  } else {
    list.innerHTML = found.slice(0, _DIARY_FIRST).map(entryHTML).join('');
    var next = _DIARY_FIRST;
    var more = function () {
      if (draw !== _diaryDraw || next >= found.length) return;
      list.insertAdjacentHTML('beforeend', found.slice(next, next + _DIARY_SLICE).map(entryHTML).join(''));
      next += _DIARY_SLICE;
      if (next < found.length) setTimeout(more, 0);
      else list.removeAttribute('aria-busy');
    };
    if (next < found.length) {
      list.setAttribute('aria-busy', 'true');
      setTimeout(more, 0);
    } else {
      list.removeAttribute('aria-busy');
    }
  }
  setTimeout(function () { if (typeof renderDiarioFaros === 'function') renderDiarioFaros(); }, 0);
}

// ---- Filter row and the symbol note ------------------------------------------

var _FLAG_CHIPS = [
  ['Bloqueados', 'bloqueados'], ['Lúcidos', 'lucidos'], ['Kármicos', 'karmicos'],
  ['Luminosos', 'luminosos'], ['Viaje astral', 'astral'], ['Recurrentes', 'recurrentes'],
  ['Intensos', 'intensos']
];

function _activeChip(cls, style, label, clear) {
  return '<span class="fchip act' + cls + '"' + style + '>' + esc(label) +
    '<button type="button" aria-label="' + esc('Quitar ' + label) + '" title="Quitar" onclick="' + clear + '">✕</button></span>';
}

function renderFilters() {
  var row = document.getElementById('filters');
  if (row) {
    var html = '';
    if (filter.sym) html += _activeChip(' s', '', 'faro: ' + filter.sym, "clearFilter('sym')");
    if (filter.person) html += _activeChip(' p', '', String(filter.person), "clearFilter('person')");
    var t = filter.tipo5 ? t5(filter.tipo5) : null;
    if (t) {
      html += _activeChip(' e', ' style="background:var(' + t.cvar + '-bg);border-color:var(' + t.cvar +
        '-bd);color:var(' + t.cvar + ')"', t.name, "clearFilter('tipo5')");
    } else if (filter.tipo5) {
      html += _activeChip('', '', String(filter.tipo5), "clearFilter('tipo5')");
    }
    if (filter.day) html += _activeChip(' d', '', String(fmtDate(String(filter.day))), "clearFilter('day')");
    // The nightmare flag has no toggle of its own; a chip shows why the list
    // is narrowed and lets the user undo it.
    if (filter.pesadillas) html += _activeChip(' n', '', 'Pesadillas', "clearFilter('pesadillas')");
    html += _FLAG_CHIPS.map(function (c) {
      return '<button type="button" class="fchip" aria-pressed="' + (filter[c[1]] ? 'true' : 'false') +
        '" onclick="toggleFilter(\'' + c[1] + '\')">' + c[0] + '</button>';
    }).join('');
    row.innerHTML = html;
  }
  var banner = document.getElementById('evoc-banner');
  if (banner) banner.innerHTML = filter.sym ? _evocBannerHTML(String(filter.sym)) : '';
}

function _evocBannerHTML(sym) {
  var entry = findSym(sym);
  var note = entry && typeof entry.evoc === 'string' ? entry.evoc.trim() : '';
  var html = '<div class="evoc-banner">' +
    (note
      ? '<span class="evoc-label">' + esc(sym) + ' · una dirección</span><p class="evoc-note">' + esc(note) + '</p>'
      : '<span class="evoc-label">' + esc(sym) + '</span><p class="evoc-none">Sin nota. Quizá este faro aún no necesita palabras.</p>');
  var want = sym.toLowerCase();
  var ref = (Array.isArray(reference) ? reference : []).find(function (r) {
    return _isRecord(r) && typeof r.termino === 'string' && r.termino.toLowerCase() === want;
  });
  if (ref && typeof openDictEntry === 'function') {
    html += '<button type="button" class="evoc-dict" onclick="openDictEntry(\'' + js(ref.termino) + '\')">Ver en el diccionario completo →</button>';
  }
  return html + '</div>';
}

function toggleFilter(flag) {
  filter[flag] = !filter[flag];
  renderDiario();
}

function clearFilter(field) {
  filter[field] = _VALUE_FILTERS.indexOf(field) !== -1 ? null : false;
  renderDiario();
}

// ---- Opening the list by a value ---------------------------------------------

var _VALUE_FILTERS = ['sym', 'person', 'tipo5', 'day'];

function _openListBy(field, value) {
  _VALUE_FILTERS.forEach(function (k) { filter[k] = null; });
  filter[field] = value;
  var input = document.getElementById('search');
  if (input) input.value = '';
  diaryMode = 'list';
  go('diario');
}
function filterBySym(n) { _openListBy('sym', n); }
function filterByPerson(n) { _openListBy('person', n); }
function filterByTipo5(k) { _openListBy('tipo5', k); }
function filterByDay(iso) { _openListBy('day', iso); }
