// Today screen, the dream card, the diary list with its search and filters,
// and the diary's beacons panel.
//
// Records may come from backups made elsewhere, so every field is read
// through the record readers (see helpers.js): a wrong-typed field is drawn
// as if absent and never breaks a list.

function _recText(v) { return typeof v === 'string' ? v : ''; }
// The diary's time filter `period` holds one month "YYYY-MM" or a run of
// months "YYYY-MM/YYYY-MM", both ends included.
function _periodBounds(p) {
  var m = /^(\d{4}-(0[1-9]|1[0-2]))(?:\/(\d{4}-(0[1-9]|1[0-2])))?$/.exec(String(p));
  if (!m) return null;
  return { from: m[1], to: m[3] || m[1] };
}

function periodLabel(p) {
  var b = _periodBounds(p);
  if (!b) return String(p);
  if (b.from === b.to) return monthLabel(b.from);
  if (b.from.slice(5) === '01' && b.to.slice(5) === '12' && b.from.slice(0, 4) === b.to.slice(0, 4)) {
    return 'año ' + Number(b.from.slice(0, 4));
  }
  return 'de ' + monthLabel(b.from) + ' a ' + monthLabel(b.to);
}

// The diary's view mode and its filter record; only this module writes them.
var diaryMode = 'list';
var filter = {
  sym: null, person: null, tipo5: null, day: null, period: null,
  bloqueados: false, intensos: false, astral: false,
  recurrentes: false, karmicos: false, luminosos: false
};

// ---- Caches -------------------------------------------------------------------
//
// A search keystroke in a large journal must not re-parse every body or
// rebuild every card. Each record keeps its card markup and its search text
// until one of the fields they are made from changes (a list counts as
// changed when it is replaced or its length changes).

var _CARD_FIELDS = ['id', 'date', 'title', 'body', 'syms', 'personajes', 'tipo5', 'polo',
  'astral', 'karmico', 'luminoso', 'recurrente', 'lucidez', 'claridad', 'impacto',
  'sueno', 'vision', 'vidapasada', 'mensaje', 'experiencia'];
var _cardCache = new WeakMap();
var _searchCache = new WeakMap();
var _dateLabels = new Map();

function _cached(cache, fields, d) {
  var e = cache.get(d);
  if (e) {
    var fresh = true;
    for (var i = 0; i < fields.length; i++) {
      var v = d[fields[i]];
      if (v !== e.src[i] || (Array.isArray(v) && v.length !== e.len[i])) { fresh = false; break; }
    }
    if (fresh) return e;
  }
  e = { src: [], len: [] };
  for (var j = 0; j < fields.length; j++) {
    var w = d[fields[j]];
    e.src.push(w);
    e.len.push(Array.isArray(w) ? w.length : 0);
  }
  cache.set(d, e);
  return e;
}

// A dream's search text: its title, the visible text of its body, its
// symbols and characters, folded once. Only that text is kept (the card
// reads the body again for the few dreams it draws), with the fields it was
// made from, so a keystroke checks in a few comparisons that it still holds.
function _listLength(v) { return Array.isArray(v) ? v.length : -1; }

function _searchFresh(e, d) {
  return e.title === d.title && e.body === d.body && e.syms === d.syms && e.personajes === d.personajes &&
    e.symsLength === _listLength(d.syms) && e.personajesLength === _listLength(d.personajes);
}

function _searchEntry(d) {
  var e = _searchCache.get(d);
  if (e && _searchFresh(e, d)) return e;
  e = {
    title: d.title, body: d.body, syms: d.syms, personajes: d.personajes,
    symsLength: _listLength(d.syms), personajesLength: _listLength(d.personajes),
    text: _searchFolded(d)
  };
  _searchCache.set(d, e);
  return e;
}

function _searchText(d) { return _searchEntry(d).text; }

function _searchFolded(d) {
  var quick = _quickFold(_recText(d.title), _recText(d.body), namesOf(d.syms), namesOf(d.personajes));
  return quick !== null ? quick : _searchFoldedFully(d);
}

// The search text the full way, which reads any dream: the body parsed,
// then everything folded.
function _searchFoldedFully(d) {
  return _narrow(fold(_recText(d.title) + ' ' + htmlToText(_recText(d.body)) + ' ' +
    namesOf(d.syms).join(' ') + ' ' + namesOf(d.personajes).join(' ')));
}

// ---- The search text in one pass --------------------------------------------
//
// Folding a long journal with `fold(htmlToText(…))` parses every body into
// nodes and copies its text seven times: seconds of work, and hundreds of
// megabytes for the engine to collect. Nearly every dream is
// markup the editor wrote (a few plain elements, the entities &amp; &lt;
// &gt; &quot; &#39; &nbsp;) in characters that fold one by one into a single
// byte. Those are read here in one pass straight into bytes, giving exactly
// what the full way gives; anything else (another element, a comment, a
// combining accent, a character beyond the Latin alphabets, an end tag that
// does not close the open element) makes it answer null, and the dream is
// folded the full way.

// Elements that set their text apart from the text around them (as
// htmlToText's breaks do), and those that do not.
var _QUICK_BLOCKS = { p: 1, div: 1, li: 1, ul: 1, ol: 1, h1: 1, h2: 1, h3: 1, h4: 1, h5: 1, h6: 1, blockquote: 1 };
var _QUICK_INLINE = { b: 1, strong: 1, i: 1, em: 1, u: 1, s: 1, strike: 1, del: 1, font: 1, span: 1 };
var _QUICK_ENTITIES = new Map([['amp', 38], ['lt', 60], ['gt', 62], ['quot', 34], ['nbsp', 160], ['#39', 39]]);

// The folded byte of each character below the combining accents, or -1 when
// its fold is not one byte the decoder reads back as itself. Made from
// `fold`, so there is still one definition of what folding is.
var _quickCodes = null;
function _quickTable() {
  var t = new Int16Array(0x300);
  for (var c = 0; c < 0x300; c++) {
    var f = fold(String.fromCharCode(c));
    var k = f.length === 1 ? f.charCodeAt(0) : -1;
    t[c] = k >= 0 && k <= 0xff && !(k >= 0x80 && k < 0xa0) ? k : -1;
  }
  return t;
}

var _quick = { out: new Uint8Array(4096), n: 0 };

function _isCollapsed(c) { return c === 32 || c === 9 || c === 10 || c === 12 || c === 13; }
// What trim() takes off the ends, among the bytes written here.
function _isTrimmed(c) { return _isCollapsed(c) || c === 11 || c === 160; }

// Typographic dashes, quotes and the ellipsis, in the keyboard forms `fold`
// gives them.
function _quickWide(c) {
  var form = keyboardForm(String.fromCharCode(c));
  if (form === undefined) return false;
  for (var i = 0; i < form.length; i++) _quick.out[_quick.n++] = form.charCodeAt(i);
  return true;
}

function _quickPlain(s) {
  var t = _quickCodes, q = _quick;
  for (var i = 0; i < s.length; i++) {
    var c = s.charCodeAt(i);
    if (c < 0x300) {
      var k = t[c];
      if (k < 0) return false;
      q.out[q.n++] = k;
    } else if (!_quickWide(c)) {
      return false;
    }
  }
  return true;
}

// Skips a tag from just after its name; gives the index after its '>', or
// -1 for a tag this pass does not read (an end tag with attributes, a tag
// left open at the end).
function _quickTagEnd(h, k, isEnd) {
  var n = h.length, c;
  for (;;) {
    while (k < n && (_isCollapsed(c = h.charCodeAt(k)) || c === 47)) k++;
    if (k >= n) return -1;
    if (h.charCodeAt(k) === 62) return k + 1;
    if (isEnd) return -1;
    while (k < n && !((c = h.charCodeAt(k)) === 62 || c === 47 || c === 61 || _isCollapsed(c))) k++;
    while (k < n && _isCollapsed(h.charCodeAt(k))) k++;
    if (h.charCodeAt(k) !== 61) continue;
    k++;
    while (k < n && _isCollapsed(h.charCodeAt(k))) k++;
    c = h.charCodeAt(k);
    if (c === 34 || c === 39) {
      var close = h.indexOf(c === 34 ? '"' : "'", k + 1);
      if (close < 0) return -1;
      k = close + 1;
    } else {
      while (k < n && !((c = h.charCodeAt(k)) === 62 || _isCollapsed(c))) k++;
    }
  }
}

// The body's visible text, folded, as htmlToText gives it: runs of spaces
// and line ends as one space, breaks around blocks, ends trimmed.
function _quickBody(h) {
  var t = _quickCodes, q = _quick, out = q.out, w = q.n, from = w;
  var n = h.length, i = 0, gap = false, open = [], c, f;
  while (i < n) {
    c = h.charCodeAt(i++);
    // Letters and most signs: nearly every character of a body.
    if (c > 38 && c !== 60 && c < 0x300) {
      f = t[c];
      if (f < 0) return false;
      if (gap && w > from) out[w++] = 32;
      gap = false;
      out[w++] = f;
      continue;
    }
    if (c === 60) {
      var j = i, isEnd = h.charCodeAt(j) === 47;
      if (isEnd) j++;
      var a = h.charCodeAt(j) | 32;
      if (!(a >= 97 && a <= 122)) return false;
      var k = j;
      while (k < n && !((c = h.charCodeAt(k)) === 62 || c === 47 || _isCollapsed(c))) k++;
      var name = h.slice(j, k).toLowerCase();
      i = _quickTagEnd(h, k, isEnd);
      if (i < 0) return false;
      if (name === 'br') {
        if (isEnd) return false;
        gap = true;
        continue;
      }
      var block = _QUICK_BLOCKS[name] === 1;
      if (!block && _QUICK_INLINE[name] !== 1) return false;
      if (isEnd) {
        if (open.pop() !== name) return false;
      } else {
        open.push(name);
      }
      if (block) gap = true;
      continue;
    }
    if (c === 38) {
      var d = h.charCodeAt(i) | 32;
      if ((d >= 97 && d <= 122) || (d >= 48 && d <= 57) || h.charCodeAt(i) === 35) {
        var semi = h.indexOf(';', i);
        var code = semi > 0 && semi - i < 6 ? _QUICK_ENTITIES.get(h.slice(i, semi)) : undefined;
        if (code === undefined) return false;
        c = code;
        i = semi + 1;
      }
    }
    if (_isCollapsed(c)) {
      gap = true;
      continue;
    }
    if (c === 0) return false;
    if (gap && w > from) out[w++] = 32;
    gap = false;
    if (c < 0x300) {
      f = t[c];
      if (f < 0) return false;
      out[w++] = f;
    } else {
      q.n = w;
      if (!_quickWide(c)) return false;
      w = q.n;
    }
  }
  if (open.length) return false;
  var s = from, e = w;
  while (s < e && _isTrimmed(out[s])) s++;
  while (e > s && _isTrimmed(out[e - 1])) e--;
  if (s > from) out.copyWithin(from, s, e);
  q.n = from + (e - s);
  return true;
}

// The characters of the names with a space between each two.
function _namesLength(list) {
  var n = Math.max(0, list.length - 1);
  for (var i = 0; i < list.length; i++) n += list[i].length;
  return n;
}

function _quickNames(list) {
  for (var i = 0; i < list.length; i++) {
    if (i) _quick.out[_quick.n++] = 32;
    if (!_quickPlain(list[i])) return false;
  }
  return true;
}

function _quickFold(title, body, syms, people) {
  if (!_latin1) return null;
  if (!_quickCodes) _quickCodes = _quickTable();
  var q = _quick;
  // A character folds to at most three bytes (the ellipsis's keyboard form).
  var need = 3 * (title.length + body.length + _namesLength(syms) + _namesLength(people) + 3);
  if (q.out.length < need) q.out = new Uint8Array(2 * need);
  q.n = 0;
  if (!_quickPlain(title)) return null;
  q.out[q.n++] = 32;
  if (!_quickBody(body)) return null;
  q.out[q.n++] = 32;
  if (!_quickNames(syms)) return null;
  q.out[q.n++] = 32;
  if (!_quickNames(people)) return null;
  return _latin1.decode(q.out.subarray(0, q.n));
}

// The search texts are most of what the diary keeps for a long journal. The
// engine keeps a text in one byte per character when every character fits
// in one, as nearly every folded text does; such a text is copied into that
// form.
var _latin1 = null;
try { _latin1 = new TextDecoder('latin1'); } catch (e) { /* texts stay as they are */ }
var _narrowBytes = new Uint8Array(4096);

function _narrow(s) {
  if (!_latin1) return s;
  var n = s.length;
  if (_narrowBytes.length < n) _narrowBytes = new Uint8Array(2 * n);
  for (var i = 0; i < n; i++) {
    var c = s.charCodeAt(i);
    // The decoder reads 0x80-0x9F as other characters.
    if (c > 0xff || (c >= 0x80 && c < 0xa0)) return s;
    _narrowBytes[i] = c;
  }
  return _latin1.decode(_narrowBytes.subarray(0, n));
}

// The journal in display order, sorted again only when a record was added,
// removed, replaced or moved to another night.
var _order = { src: null, keys: [], sorted: [] };

function _sortedJournal() {
  var o = _order;
  var same = o.src === dreams && o.keys.length === dreams.length * 3;
  for (var i = 0; same && i < dreams.length; i++) {
    var d = dreams[i];
    if (o.keys[3 * i] !== d ||
        (d && (o.keys[3 * i + 1] !== d.date || o.keys[3 * i + 2] !== d.created))) same = false;
  }
  if (!same) {
    var keys = [];
    dreams.forEach(function (d) { keys.push(d, d && d.date, d && d.created); });
    _order = o = { src: dreams, keys: keys, sorted: sortedDreams().filter(isRecord), search: null, texts: null };
  }
  return o.sorted;
}

// The search entries of the journal in display order, and their texts,
// looked up once per order rather than once per dream and keystroke.
function _searchEntries(o) {
  if (!o.search) {
    o.search = o.sorted.map(_searchEntry);
    o.texts = o.search.map(function (e) { return e.text; });
  }
  return o.search;
}

// The search texts are made when the diary is shown, in small slices while
// the user looks at it, so the first keystroke finds them ready. A start that
// only writes tonight's dream never holds them: for a long journal they are
// a second copy of nearly all its text.
var _warmRun = 0;
function _warmSearch() {
  var run = ++_warmRun;
  var list = dreams;
  var i = 0;
  (function slice() {
    if (run !== _warmRun || list !== dreams) return;
    // About 12 ms at a time, well within a frame.
    var until = performance.now() + 12;
    while (i < list.length) {
      if (isRecord(list[i])) _searchEntry(list[i]);
      if ((++i & 31) === 0 && performance.now() > until) break;
    }
    if (i < list.length) setTimeout(slice, 0);
  })();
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

var _todayMarked = false;

function renderHoy() {
  renderEditor();
  var h = new Date().getHours();
  var greeting = document.getElementById('hoy-greeting');
  if (greeting) {
    greeting.textContent = h < 11 ? 'Al despertar' : h < 19 ? 'Lo que quedó de la noche' : 'Antes de volver a dormir';
  }
  var list = document.getElementById('hoy-list');
  if (list) {
    var all = _sortedJournal();
    var today = todayISO();
    // The journal is sorted newest night first: tonight's dreams follow
    // the few dated later, and the search stops at the first earlier one.
    var shown = [];
    for (var i = 0; i < all.length; i++) {
      var night = typeof all[i].date === 'string' ? all[i].date : '';
      if (night < today) break;
      if (night === today) shown.push(all[i]);
    }
    if (!shown.length) shown = all.slice(0, 3);
    list.innerHTML = shown.length
      ? shown.map(entryHTML).join('')
      : emptyHTML('Aún no hay sueños aquí. El primero espera al otro lado del umbral.');
    // When Today first shows dreams, for the start-up benchmarks (a user
    // timing mark, read with performance.getEntriesByName).
    if (shown.length && !_todayMarked && typeof performance.mark === 'function') {
      _todayMarked = true;
      performance.mark('hoy-cards');
    }
  }
  _forgetSearch();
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
  var luc = numOf(d.lucidez);
  if (luc >= 1 && LUC[luc]) chips.push('<span class="chip lucid">lucidez ' + esc(LUC[luc].toLowerCase()) + '</span>');
  if (numOf(d.claridad) >= 3) chips.push('<span class="chip clar">claridad nítida</span>');
  var imp = numOf(d.impacto);
  if (imp >= 2 && IMP[imp]) chips.push('<span class="chip impact">' + esc(IMP[imp].toLowerCase()) + '</span>');
  namesOf(d.personajes).slice(0, 2).forEach(function (p) {
    chips.push('<span class="chip person">' + esc(p) + '</span>');
  });
  // The card's own button covers the card; symbol chips sit above it and
  // open the symbol's dictionary entry instead.
  namesOf(d.syms).slice(0, 3).forEach(function (s) {
    chips.push('<button type="button" class="chip sym" aria-label="' + esc(s + ': ver en el diccionario') +
      '"' + actionAttrs('dict-entry', s) + '>' + esc(s) + '</button>');
  });
  return chips.length ? '<div class="e-meta">' + chips.join('') + '</div>' : '';
}

// The text with every match of the folded query `q` marked. Matching folds
// case and accents, as the search does; each piece is escaped on its own.
function _markMatches(text, q) {
  if (!q) return esc(text);
  var folded = '';
  var from = [];
  for (var i = 0; i < text.length; i++) {
    var c = text.charCodeAt(i);
    // Folding an ASCII character only lowers its case.
    var f = c < 128 ? (c >= 65 && c <= 90 ? String.fromCharCode(c + 32) : text[i]) : fold(text[i]);
    for (var k = 0; k < f.length; k++) from.push(i);
    folded += f;
  }
  from.push(text.length);
  var html = '';
  var at = 0;
  var hit = q ? folded.indexOf(q) : -1;
  while (hit !== -1) {
    var start = from[hit];
    var end = from[hit + q.length];
    html += esc(text.slice(at, start)) + '<mark class="hit">' + esc(text.slice(start, end)) + '</mark>';
    at = end;
    hit = folded.indexOf(q, hit + q.length);
  }
  return html + esc(text.slice(at));
}

// Where a search found the body deep inside, the excerpt starts a little
// before the first match so the mark can be seen.
function _excerptAround(text, q) {
  var hit = fold(text).indexOf(q);
  if (hit < 120) return text;
  var start = text.lastIndexOf(' ', hit - 40);
  return '…' + text.slice(start > 0 ? start + 1 : hit - 40);
}

var _EXCERPT_MAX = 600;

// The card of a dream. With a search query, the title and excerpt show
// where it matched; such cards are not cached.
function entryHTML(d, q) {
  if (!isRecord(d)) return '';
  q = typeof q === 'string' ? q : '';
  var e = q ? {} : _cached(_cardCache, _CARD_FIELDS, d);
  if (e.html !== undefined) return e.html;
  var iso = isoOf(d.date);
  var title = _recText(d.title).trim();
  var excerpt = htmlToText(_recText(d.body));
  if (q && excerpt) excerpt = _excerptAround(excerpt, q);
  // Two lines of it are shown; the rest would only be marked and laid out.
  if (excerpt.length > _EXCERPT_MAX) excerpt = excerpt.slice(0, _EXCERPT_MAX);
  var id = typeof d.id === 'string' ? d.id : '';
  e.html = '<div class="card entry">' +
    '<button type="button" class="e-open"' + (id ? actionAttrs('open-dream', id) : ' disabled') + '>' +
    '<span class="e-date"><span class="e-day">' + (iso ? esc(_dateLabel(iso)) : '') + '</span>' +
    oniricoBadgesHTML(d) + '</span>' +
    '<span class="e-title">' + (title ? _markMatches(title, q) : 'Sin título') + '</span>' +
    (excerpt ? '<span class="e-excerpt">' + _markMatches(excerpt, q) + '</span>' : '') +
    '</button>' + _chipsHTML(d) + '</div>';
  return e.html;
}

function emptyHTML(msg) {
  return '<div class="empty">' +
    '<svg class="empty-ico" viewBox="0 0 24 24" width="34" height="34" aria-hidden="true"><path fill="currentColor" d="M12 2.8c.6 3.3 5.6 5.6 5.6 11a5.6 5.6 0 0 1-11.2 0c0-2.4 1.1-4 2.5-5.2.2 1.7.9 2.8 2 3.3-.5-3.1-.3-6.2 1.1-9.1z"/></svg>' +
    '<p>' + esc(msg) + '</p></div>';
}

// ---- The diary list -----------------------------------------------------------

// Shows the diary in `mode`, or in the mode it was left in.
function setDiaryMode(mode) {
  if (mode) diaryMode = mode;
  var view = document.getElementById('diary-list-view');
  if (view) view.hidden = false;
  renderDiarioScreen();
}

function renderDiarioScreen() {
  _forgetSearch();
  renderDiario();
  _warmSearch();
}

function _nameEq(a, b) { return a.toLowerCase() === b.toLowerCase(); }

// The test order follows the filter record's fields.
function _passesFilter(d) {
  var f = filter;
  if (f.sym && !namesOf(d.syms).some(function (s) { return _nameEq(s, String(f.sym)); })) return false;
  if (f.person && !namesOf(d.personajes).some(function (p) { return _nameEq(p, String(f.person)); })) return false;
  if (f.tipo5 && d.tipo5 !== f.tipo5) return false;
  if (f.day && d.date !== f.day) return false;
  if (f.period && !_inPeriod(d.date, f.period)) return false;
  if (f.bloqueados && d.polo !== 'bloqueo') return false;
  if (f.lucidos && !(numOf(d.lucidez) >= 2)) return false;
  if (f.karmicos && d.karmico !== true) return false;
  if (f.luminosos && d.luminoso !== true) return false;
  if (f.intensos && !(numOf(d.impacto) >= 2)) return false;
  if (f.astral && d.astral !== true) return false;
  if (f.recurrentes && d.recurrente !== true) return false;
  if (f.pesadillas && d.pesadilla !== true) return false;
  return true;
}

function _inPeriod(date, p) {
  var b = _periodBounds(p);
  var ym = calendarISO(date).slice(0, 7);
  return !!b && ym !== '' && ym >= b.from && ym <= b.to;
}

function _searchQuery() {
  var input = document.getElementById('search');
  return input ? fold(input.value.trim()) : '';
}

// The dreams the diary shows for the current search and filter record.
// Typing further into the search only narrows the previous matches, so each
// keystroke after the first looks at fewer dreams; any other drawing starts
// from the whole journal again (see _forgetSearch).
var _lastSearch = null;

function _forgetSearch() { _lastSearch = null; }

function diaryMatches() {
  var q = _searchQuery();
  var sig = JSON.stringify(filter);
  var list = _sortedJournal();
  var o = _order;
  var last = _lastSearch;
  var from = last && last.order === o && last.sig === sig && q.indexOf(last.q) === 0 ? last.at : null;
  var filtered = Object.keys(filter).some(function (k) { return filter[k]; });
  var entries = q ? _searchEntries(o) : null;
  var texts = o.texts;
  var found = [], at = [], i, j;
  if (from && last.q !== '') {
    // The previous matches already passed the filters, and nothing in the
    // journal changed since (a change draws the diary afresh): only their
    // texts are looked at again.
    for (j = 0; j < from.length; j++) {
      i = from[j];
      if (texts[i].indexOf(q) === -1) continue;
      found.push(list[i]);
      at.push(i);
    }
  } else {
    var n = from ? from.length : list.length;
    for (j = 0; j < n; j++) {
      i = from ? from[j] : j;
      var d = list[i];
      if (filtered && !_passesFilter(d)) continue;
      if (q) {
        if (!_searchFresh(entries[i], d)) {
          entries[i] = _searchEntry(d);
          texts[i] = entries[i].text;
        }
        if (texts[i].indexOf(q) === -1) continue;
      }
      found.push(d);
      at.push(i);
    }
  }
  _lastSearch = { q: q, sig: sig, order: o, found: found, at: at };
  return found;
}

// Every match belongs to the list, but a journal of thousands would take
// seconds to lay out at each keystroke. The list draws the first screenfuls
// and adds more as the user scrolls towards them; the space of the cards not
// yet drawn is held by a spacer, so the scroll bar shows the whole length.
var _DIARY_FIRST = 24;
var _DIARY_MORE = 60;
var _diary = { found: [], shown: 0 };

function renderDiario() {
  if (_renderDiaryList()) renderDiarioFaros();
}

// The list alone, as a search keystroke redraws it: the beacons count the
// whole journal whatever the search. False while the journal is loading.
function _renderDiaryList() {
  renderFilters();
  var list = document.getElementById('diario-list');
  if (!list) return false;
  if (journalLoading) {
    _diary = { found: [], shown: 0 };
    _renderFound(false, 0);
    list.innerHTML = _loadingHTML();
    return false;
  }
  var found = diaryMatches();
  var q = _searchQuery();
  _diary = { found: found, shown: 0, q: q };
  var narrowed = q !== '' || Object.keys(filter).some(function (k) { return filter[k]; });
  _renderFound(narrowed, found.length);
  if (!found.length) {
    list.innerHTML = emptyHTML(narrowed ? 'Ningún sueño con esos filtros todavía.' : 'El diario está en blanco. Empieza por una noche.');
  } else {
    _diary.shown = Math.min(found.length, _DIARY_FIRST);
    list.innerHTML = found.slice(0, _diary.shown).map(function (d) { return entryHTML(d, q); }).join('') +
      '<div class="diary-rest" aria-hidden="true"></div>';
    _sizeDiaryRest(list);
    _diaryFill();
  }
  return true;
}

// While a search or a filter narrows the list, it says how many dreams it
// found and offers the way back to the whole journal.
function _renderFound(narrowed, n) {
  var box = document.getElementById('diary-found');
  if (!box) return;
  box.hidden = !narrowed;
  if (!narrowed) return;
  document.getElementById('diary-found-count').textContent = n === 1 ? '1 sueño' : n + ' sueños';
}

function clearAllFilters() {
  Object.keys(filter).forEach(function (k) { filter[k] = typeof filter[k] === 'boolean' ? false : null; });
  var input = document.getElementById('search');
  if (input) input.value = '';
  renderDiario();
  if (input) input.focus();
}


// The diary, its search and its beacons need every dream: while the older
// ones are still being read they say how far the reading is instead.
function _loadingHTML() {
  return '<div class="empty journal-loading" role="status"><p>' + esc(journalLoadingText()) + '</p></div>';
}

// The journal changed underneath: the screen shown draws itself again.
document.addEventListener('journal-changed', function () {
  if (screenShown('hoy')) renderHoy();
  if (screenShown('diario')) renderDiarioScreen();
});

document.addEventListener('journal-loading', function () {
  var diary = document.getElementById('diario');
  var onDiary = diary && diary.classList.contains('active');
  var note = document.querySelector('#diario-list .journal-loading p');
  if (journalLoading) {
    if (note) note.textContent = journalLoadingText();
    return;
  }
  // The whole journal is in: what was drawn from part of it is drawn again.
  if (onDiary) renderDiarioScreen();
  var today = document.getElementById('hoy');
  if (today && today.classList.contains('active')) renderHoy();
});

function _sizeDiaryRest(list) {
  var rest = list.querySelector('.diary-rest');
  if (!rest) return;
  var left = _diary.found.length - _diary.shown;
  if (left <= 0) { rest.remove(); return; }
  var cards = list.children.length - 1;
  var first = list.firstElementChild;
  var drawn = first ? rest.offsetTop - first.offsetTop : 0;
  var perRow = cards > 1 ? drawn / Math.ceil(cards / 2) : 150;
  rest.style.height = Math.round(Math.ceil(left / 2) * (perRow || 150)) + 'px';
}

// Draws more cards until those drawn reach past the bottom of the view.
function _diaryFill() {
  var list = document.getElementById('diario-list');
  var screen = document.getElementById('diario');
  if (!list || !screen || !screen.classList.contains('active')) return;
  var rest = list.querySelector('.diary-rest');
  while (rest && _diary.shown < _diary.found.length) {
    var top = rest.getBoundingClientRect().top;
    if (top > window.innerHeight + 800) break;
    var next = Math.min(_diary.found.length, _diary.shown + _DIARY_MORE);
    rest.insertAdjacentHTML('beforebegin', _diary.found.slice(_diary.shown, next).map(function (d) { return entryHTML(d, _diary.q); }).join(''));
    _diary.shown = next;
    _sizeDiaryRest(list);
    rest = list.querySelector('.diary-rest');
  }
}

var _fillPending = false;
document.addEventListener('scroll', function () {
  if (_fillPending || _diary.shown >= _diary.found.length) return;
  _fillPending = true;
  requestAnimationFrame(function () { _fillPending = false; _diaryFill(); });
}, true);
window.addEventListener('resize', function () { if (_diary.shown < _diary.found.length) _diaryFill(); });

// ---- Filter row and the symbol note ------------------------------------------

// The third entry, where there is one, says in a tooltip what a chip whose
// name alone does not tell keeps.
var _FLAG_CHIPS = [
  ['Bloqueados', 'bloqueados', 'Sueños cuyo elemento marcaste como «Bloqueo kármico»'],
  ['Lúcidos', 'lucidos', 'Sueños de lucidez media o alta'], ['Kármicos', 'karmicos'],
  ['Luminosos', 'luminosos'], ['Viaje astral', 'astral'], ['Recurrentes', 'recurrentes'],
  ['Intensos', 'intensos', 'Sueños de impacto intenso o sobrecogedor']
];

function _activeChip(cls, style, label, clear) {
  return '<span class="fchip act' + cls + '"' + style + '>' + esc(label) +
    '<button type="button" aria-label="' + esc('Quitar ' + label) + '" title="Quitar"' + actionAttrs('clear-filter', clear) + '>✕</button></span>';
}

function renderFilters() {
  var row = document.getElementById('filters');
  if (row) {
    var html = '';
    if (filter.sym) html += _activeChip(' s', '', 'faro: ' + filter.sym, 'sym');
    if (filter.person) html += _activeChip(' p', '', String(filter.person), 'person');
    var t = filter.tipo5 ? t5(filter.tipo5) : null;
    if (t) {
      html += _activeChip(' e', ' style="background:var(' + t.cvar + '-bg);border-color:var(' + t.cvar +
        '-bd);color:var(' + t.cvar + ')"', t.name, 'tipo5');
    } else if (filter.tipo5) {
      html += _activeChip('', '', String(filter.tipo5), 'tipo5');
    }
    if (filter.day) html += _activeChip(' d', '', String(fmtDate(String(filter.day))), 'day');
    if (filter.period) html += _activeChip(' d m', '', periodLabel(filter.period), 'period');
    // The nightmare flag has no toggle of its own; a chip shows why the list
    // is narrowed and lets the user undo it.
    if (filter.pesadillas) html += _activeChip(' n', '', 'Pesadillas', 'pesadillas');
    html += _FLAG_CHIPS.map(function (c) {
      return '<button type="button" class="fchip" aria-pressed="' + (filter[c[1]] ? 'true' : 'false') + '"' +
        (c[2] ? ' title="' + c[2] + '"' : '') + actionAttrs('toggle-filter', c[1]) + '>' + c[0] + '</button>';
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
  // The user's own entry for the symbol, as the dictionary shows it.
  var ref = findRef(sym);
  if (ref) {
    html += '<button type="button" class="evoc-dict"' + actionAttrs('dict-entry', ref.termino) + '>Ver en el diccionario completo →</button>';
  }
  return html + '</div>';
}

function toggleFilter(flag) {
  filter[flag] = !filter[flag];
  renderDiario();
}

function clearFilter(field) {
  filter[field] = _VALUE_FILTERS.indexOf(field) !== -1 || field === 'period' ? null : false;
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
// A day lies inside one month already: a time filter left from before would
// only hide it.
function filterByDay(iso) {
  filter.period = null;
  _openListBy('day', iso);
}

// Opens the list on exactly the dreams a mark elsewhere counts: the search
// and every filter are cleared, then `fields` are set (value filters and
// `period` by value, `flag` names one switch to turn on).
function openDiaryOn(fields) {
  Object.keys(filter).forEach(function (k) {
    filter[k] = _VALUE_FILTERS.indexOf(k) !== -1 || k === 'period' ? null : false;
  });
  Object.keys(fields).forEach(function (k) {
    if (k === 'flag') filter[fields.flag] = true;
    else filter[k] = fields[k];
  });
  var input = document.getElementById('search');
  if (input) input.value = '';
  diaryMode = 'list';
  go('diario');
}

// ---- The beacons panel ---------------------------------------------------------

var _diarioHubMode = 'sym';
function setDiarioHub(mode) {
  if (mode !== 'sym' && mode !== 'person' && mode !== 'elem') return;
  _diarioHubMode = mode;
  ['sym', 'person', 'elem'].forEach(function (m) {
    var b = document.getElementById('df-hub-' + m);
    if (b) b.setAttribute('aria-pressed', m === mode ? 'true' : 'false');
  });
  renderDiarioFaros();
}
// Names are counted ignoring case; the form met first in the stored list is
// the one shown. Array.prototype.sort is stable, so equal counts keep the
// order in which their names first appear.
function _countNames(field) {
  var byKey = new Map();
  var order = [];
  dreams.forEach(function (d) {
    if (!d || typeof d !== 'object' || !Array.isArray(d[field])) return;
    d[field].forEach(function (name) {
      if (typeof name !== 'string' || !name.trim()) return;
      var key = name.toLowerCase();
      var entry = byKey.get(key);
      if (!entry) {
        entry = { name: name, count: 0 };
        byKey.set(key, entry);
        order.push(entry);
      }
      entry.count++;
    });
  });
  return order.sort(function (a, b) { return b.count - a.count; });
}
function renderDiarioFaros() {
  var box = document.getElementById('diario-beacons');
  if (!box) return;
  var mode = _diarioHubMode;
  var html = '';
  if (mode === 'elem') {
    html = TIPOS5.map(function (t) {
      var n = dreams.filter(function (d) { return d && d.tipo5 === t.key; }).length;
      if (!n) return '';
      return '<button type="button" class="df-row df-elem"' + actionAttrs('by-element', t.key) + '>' +
        '<span class="df-dot" style="width:8px;height:8px;background:var(' + t.cvar + ');box-shadow:0 0 7px 1px var(' + t.cvar + '-bd)"></span>' +
        '<span class="df-name">' + esc(t.name) + ' <span class="df-el">' + esc(t.element) + '</span></span>' +
        '<span class="df-n">' + n + '</span></button>';
    }).join('');
    if (!html) html = '<p class="df-empty">Marca el tipo en cada sueño y aquí verás qué elementos predominan.</p>';
  } else {
    var person = mode === 'person';
    var rows = _countNames(person ? 'personajes' : 'syms');
    html = rows.map(function (r) {
      return '<button type="button" class="df-row' + (person ? ' df-person' : '') + '"' +
        actionAttrs(person ? 'by-person' : 'by-symbol', r.name) + '>' +
        '<span class="df-dot"></span><span class="df-name">' + esc(r.name) + '</span>' +
        '<span class="df-n">' + r.count + '</span></button>';
    }).join('');
    if (!html) {
      html = '<p class="df-empty">' + (person
        ? 'Añade personajes en tus sueños y aquí verás quiénes regresan.'
        : 'Marca símbolos en tus sueños y aquí verás los que más regresan.') + '</p>';
    }
  }
  box.innerHTML = html;
}

// The cards (on Today and in the diary), the diary's search, filters and
// beacons.
var _DIARIO_ACTIONS = {
  'open-dream': function (el) { openEditor(el.dataset.arg); },
  'dict-entry': function (el) { openDictEntry(el.dataset.arg); },
  search: function () { _renderDiaryList(); },
  'clear-filter': function (el) { clearFilter(el.dataset.arg); },
  'clear-filters': function () { clearAllFilters(); },
  'toggle-filter': function (el) { toggleFilter(el.dataset.arg); },
  hub: function (el) { setDiarioHub(el.dataset.arg); },
  'by-element': function (el) { filterByTipo5(el.dataset.arg); },
  'by-person': function (el) { filterByPerson(el.dataset.arg); },
  'by-symbol': function (el) { filterBySym(el.dataset.arg); }
};
onActions('hoy', _DIARIO_ACTIONS);
onActions('diario', _DIARIO_ACTIONS);
