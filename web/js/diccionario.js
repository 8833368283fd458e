// The dream dictionary: the packed base entries, the user's own entries
// (the profile's `reference` list) and the screen that shows both.

var referenceBase = [];

// Every status shown in the panel gets a number, so that the timer of an
// older save never clears a newer message.
var _refStatSeq = 0;

var _dictCollator = null;
function _dictCompare(a, b) {
  if (!_dictCollator) {
    try {
      _dictCollator = new Intl.Collator('es');
    } catch (e) {
      _dictCollator = { compare: function (x, y) { return x.localeCompare(y); } };
    }
  }
  return _dictCollator.compare(a, b);
}

function _lc(s) {
  return String(s === undefined || s === null ? '' : s).toLowerCase();
}

// The alphabet heading a term is listed under: its first character in
// capitals, an accented vowel with its plain letter, Ñ on its own.
function _dictLetter(term) {
  var first = Array.from(String(term))[0] || '';
  if (/ñ/i.test(first)) return 'Ñ';
  return first.toUpperCase().normalize('NFD').replace(/[\u0300-\u036f]/g, '') || first.toUpperCase();
}

function _textOf(e, main, alt) {
  function pick(v) { return typeof v === 'string' || typeof v === 'number' ? String(v).trim() : ''; }
  return pick(e[main]) || pick(e[alt]);
}

// Builds the entry list from either accepted shape of the dictionary file.
// A null element makes the whole file unusable; other strays are skipped.
function _dictEntries(data) {
  var raw = [];
  if (Array.isArray(data)) {
    raw = data;
  } else if (data && typeof data === 'object') {
    Object.keys(data).forEach(function (k) { if (Array.isArray(data[k])) raw = raw.concat(data[k]); });
  }
  var out = [];
  raw.forEach(function (e) {
    if (e === null) throw new Error('entrada nula en el diccionario');
    if (typeof e !== 'object' || Array.isArray(e)) return;
    var term = _textOf(e, 'termino', 'title');
    var text = _textOf(e, 'texto', 'content');
    if (term && text) out.push({ termino: term, texto: text });
  });
  return out;
}

async function loadBaseDict() {
  try {
    var res = await fetch('content/diccionario.json');
    if (!res.ok) throw new Error('HTTP ' + res.status);
    var entries = _dictEntries(JSON.parse(await res.text()));
    referenceBase = entries;
    console.log('Diccionario base:', entries.length, 'términos');
  } catch (e) {
    referenceBase = [];
    console.warn('Diccionario base no cargado:', e && e.message ? e.message : String(e));
  }
}

// The personal entry shown for a term: when an imported list holds the same
// term twice, the latest one, as in the merged view.
function findRef(term) {
  var want = _lc(term);
  for (var i = reference.length - 1; i >= 0; i--) {
    var e = reference[i];
    if (e && _lc(e.termino) === want) return e;
  }
  return undefined;
}

// The words a base term answers to: the whole term and, for a term that
// names several ("Novio / Novia / Pareja"), each of them without its remark
// in brackets.
function _termNames(term) {
  var whole = fold(term).trim();
  var parts = whole.split('/').map(function (p) { return p.replace(/\([^)]*\)/g, '').trim(); });
  return { whole: whole, parts: parts.length > 1 ? parts.filter(Boolean) : [] };
}

// The base entry a symbol or a character leads to, ignoring case and
// accents. The same term comes first, then a term that names the word among
// others ("pareja"), then the word in the other number ("gato" finds
// "Gatos", "luces" finds "Luz"). A name given with its feminine ending
// ("niño/a") is looked up by its first word as well.
function _findBase(term) {
  var want = fold(term).trim();
  if (!want) return undefined;
  var words = [want];
  want.split('/').forEach(function (p, i) {
    p = p.trim();
    if (i > 0 && p.length <= 2) return;
    if (p && p !== want) words.push(p);
  });
  var other = [];
  words.forEach(function (w) {
    other.push(w + 's', w + 'es');
    if (/z$/.test(w)) other.push(w.slice(0, -1) + 'ces');
    if (/ces$/.test(w)) other.push(w.slice(0, -3) + 'z');
    if (/es$/.test(w)) other.push(w.slice(0, -2));
    if (/s$/.test(w)) other.push(w.slice(0, -1));
  });
  var named = referenceBase.map(function (e) { return { entry: e, names: _termNames(e.termino) }; });
  var candidates = words.concat(other);
  for (var i = 0; i < candidates.length; i++) {
    var c = candidates[i];
    var hit = named.find(function (n) { return n.names.whole === c; }) ||
      named.find(function (n) { return n.names.parts.indexOf(c) !== -1; });
    if (hit) return hit.entry;
  }
  return undefined;
}

function mergedReference() {
  var mine = new Map();
  reference.forEach(function (e) {
    if (e && typeof e === 'object') mine.set(_lc(e.termino), e);
  });
  var baseTerms = new Set();
  var out = referenceBase.map(function (e) {
    var k = _lc(e.termino);
    baseTerms.add(k);
    return mine.get(k) || e;
  });
  reference.forEach(function (e) {
    if (e && typeof e === 'object' && !baseTerms.has(_lc(e.termino))) out.push(e);
  });
  return out.sort(function (a, b) { return _dictCompare(String(a.termino), String(b.termino)); });
}

function _countTerms(n) {
  return n + (n === 1 ? ' término' : ' términos');
}

function dictEntryHTML(e) {
  var term = String(e.termino);
  var mine = !!findRef(term);
  return '<details class="dict-word">' +
    '<summary><span class="dw-term">' + esc(term) + '</span>' +
    (mine ? '<span class="dw-tuyo">tuyo</span>' : '') +
    '<span class="dw-arrow" aria-hidden="true">›</span></summary>' +
    '<div class="dw-body"><p class="dw-text">' + esc(e.texto) + '</p>' +
    '<button type="button" class="dw-edit"' + actionAttrs('edit-ref', term) + '>' +
    (mine ? 'Editar mi interpretación' : 'Añadir mi interpretación') + '</button></div>' +
    '</details>';
}

// Term matches come before text matches; the order within each stays the
// merged (alphabetical) one.
function _dictMatches(list, query) {
  var q = fold(query);
  // The term itself first, then terms that begin with the query, then terms
  // that hold it, then texts that mention it.
  var ranks = [[], [], [], []];
  list.forEach(function (e) {
    var term = fold(e.termino);
    var at = term.indexOf(q);
    if (term === q) ranks[0].push(e);
    else if (at === 0) ranks[1].push(e);
    else if (at !== -1) ranks[2].push(e);
    else if (fold(e.texto).indexOf(q) !== -1) ranks[3].push(e);
  });
  return ranks[0].concat(ranks[1], ranks[2], ranks[3]).slice(0, 30);
}

function _dictGroups(list) {
  var groups = new Map();
  list.forEach(function (e) {
    var letter = _dictLetter(e.termino);
    if (!groups.has(letter)) groups.set(letter, []);
    groups.get(letter).push(e);
  });
  return Array.from(groups.keys()).sort(_dictCompare).map(function (letter) {
    return { letter: letter, entries: groups.get(letter) };
  });
}

function renderDictSearch() {
  var box = document.getElementById('dict-results');
  if (!box) return;
  var field = document.getElementById('dict-search');
  var query = _lc(field ? field.value : '').trim();
  var list = mergedReference();

  if (query) {
    var found = _dictMatches(list, query);
    box.innerHTML = found.length
      ? '<div class="dict-flat">' + found.map(dictEntryHTML).join('') + '</div>'
      : '<p class="dict-none">Sin coincidencias para «' + esc(query) + '»</p>';
    return;
  }
  if (!list.length) {
    box.innerHTML = '<p class="dict-none">El diccionario está vacío por ahora. Escribe tu primera interpretación en el panel de la derecha.</p>';
    return;
  }
  box.innerHTML = _dictGroups(list).map(function (g) {
    return '<details class="dict-letra">' +
      '<summary><span class="dl-letter">' + esc(g.letter) + '</span>' +
      '<span class="dl-count">' + _countTerms(g.entries.length) + '</span>' +
      '<span class="dl-arrow" aria-hidden="true">›</span></summary>' +
      '<div class="dl-body">' + g.entries.map(dictEntryHTML).join('') + '</div>' +
      '</details>';
  }).join('');
}

// Sets the panel's status line; a message with `clearAfter` goes away by
// itself unless another message has been shown since.
function _setRefStat(msg, clearAfter) {
  var seq = ++_refStatSeq;
  var stat = document.getElementById('ref-save-stat');
  if (stat) {
    stat.textContent = msg;
    stat.classList.toggle('fail', /^No se pudo/.test(msg));
  }
  if (clearAfter) {
    setTimeout(function () {
      if (_refStatSeq !== seq) return;
      var s = document.getElementById('ref-save-stat');
      if (s) s.textContent = '';
    }, clearAfter);
  }
}

function editRef(term) {
  term = String(term === undefined || term === null ? '' : term);
  var mine = findRef(term);
  var base = _findBase(term);
  var termField = document.getElementById('ref-new-term');
  var textField = document.getElementById('ref-new-texto');
  if (termField) termField.value = term;
  if (textField) textField.value = mine ? mine.texto : base ? base.texto : '';
  _setRefStat(mine ? 'Editando tu versión…' : 'Añadiendo tu interpretación…');
  if (textField) {
    try { textField.focus({ preventScroll: true }); } catch (e) { /* focus is a convenience only */ }
  }
  if (termField && typeof termField.scrollIntoView === 'function') {
    termField.scrollIntoView({ behavior: 'smooth', block: 'center' });
  }
}

async function saveRefEntry() {
  var termField = document.getElementById('ref-new-term');
  var textField = document.getElementById('ref-new-texto');
  var term = (termField ? termField.value : '').trim();
  var text = (textField ? textField.value : '').trim();
  if (!term || !text) {
    _setRefStat('Escribe el término y su significado.');
    return;
  }

  var existing = findRef(term);
  if (existing) existing.texto = text;
  else reference.push({ termino: term, texto: text });

  var saved = await saveReference();
  renderDictSearch();
  if (saved === false) {
    // The entry stays in this window's memory (the store writes it once the
    // disk accepts writes again); the fields keep the text so nothing is lost.
    _setRefStat('No se pudo guardar «' + term + '» en este equipo. Tu texto sigue aquí; vuelve a intentarlo.');
    return;
  }
  _setRefStat('«' + term + '»' + (existing ? ' actualizado.' : ' añadido.'), 3000);
  // Emptied only if the user has not started on another term meanwhile.
  if (termField && termField.value.trim() === term) termField.value = '';
  if (textField && textField.value.trim() === text) textField.value = '';
}

// ---- One term in a small dialog -------------------------------------------

var _dictModalReturn = null;

function _dictModal() {
  var veil = document.getElementById('dict-modal');
  if (veil) return veil;
  veil = document.createElement('div');
  veil.id = 'dict-modal';
  veil.className = 'dict-veil';
  veil.hidden = true;
  veil.innerHTML =
    '<div class="dict-card" role="dialog" aria-modal="true" aria-labelledby="dict-modal-title">' +
    '<div class="dm-head"><h2 id="dict-modal-title"></h2>' +
    '<button type="button" class="dm-close" aria-label="Cerrar" data-action="close-ref">✕</button></div>' +
    '<div id="dict-modal-body" class="dm-body"></div></div>';
  veil.addEventListener('click', function (ev) { if (ev.target === veil) closeRef(); });
  veil.addEventListener('keydown', function (ev) {
    if (ev.key === 'Escape') {
      ev.preventDefault();
      closeRef();
    } else if (ev.key === 'Tab') {
      // Focus stays inside the dialog while it is open.
      var items = Array.from(veil.querySelectorAll('button'));
      var i = items.indexOf(document.activeElement);
      if (ev.shiftKey && i <= 0) { ev.preventDefault(); items[items.length - 1].focus(); }
      else if (!ev.shiftKey && i === items.length - 1) { ev.preventDefault(); items[0].focus(); }
    }
  });
  document.body.appendChild(veil);
  onActions('dict-modal', {
    'close-ref': function () { closeRef(); },
    'edit-from-modal': function (el) { _dictEditFromModal(el.dataset.arg); }
  });
  return veil;
}

// Shows what a term means: the user's own interpretation first, then the
// base dictionary's. Called from the symbol chips of the editor and cards.
function openDictEntry(term) {
  term = String(term === undefined || term === null ? '' : term).trim();
  if (!term) return;
  var mine = findRef(term);
  var base = _findBase(term);
  var veil = _dictModal();
  var parts = [];
  if (mine) {
    parts.push('<section class="dm-sec mine"><h3>Tu interpretación</h3><p class="dm-text">' + esc(mine.texto) + '</p></section>');
  }
  if (base) {
    parts.push('<section class="dm-sec"><h3>En el diccionario</h3><p class="dm-text">' + esc(base.texto) + '</p></section>');
  }
  if (!parts.length) {
    parts.push('<p class="dm-none">Este símbolo aún no está en el diccionario.</p>');
  }
  parts.push('<div class="dm-foot"><button type="button" class="dw-edit"' + actionAttrs('edit-from-modal', term) + '>' +
    (mine ? 'Editar mi interpretación' : 'Añadir mi interpretación') + '</button></div>');
  veil.querySelector('#dict-modal-title').textContent = mine ? mine.termino : base ? base.termino : term;
  veil.querySelector('#dict-modal-body').innerHTML = parts.join('');
  if (veil.hidden) _dictModalReturn = document.activeElement;
  veil.hidden = false;
  veil.querySelector('.dm-close').focus();
}

function closeRef() {
  var veil = document.getElementById('dict-modal');
  if (!veil || veil.hidden) return;
  veil.hidden = true;
  var back = _dictModalReturn;
  _dictModalReturn = null;
  if (back && typeof back.focus === 'function' && document.contains(back)) back.focus();
}

function _dictEditFromModal(term) {
  closeRef();
  go('diccionario');
  editRef(term);
}

// The personal entries belong to the profile: shown, the screen draws again.
document.addEventListener('journal-changed', function () {
  if (screenShown('diccionario')) renderDictSearch();
});

onActions('diccionario', {
  'dict-search': function () { renderDictSearch(); },
  'edit-ref': function (el) { editRef(el.dataset.arg); },
  'save-ref': function () { saveRefEntry(); }
});
