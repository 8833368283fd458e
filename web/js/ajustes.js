// Settings screen
//
// Libraries, the symbol-notes import, the statistics line and the maker's
// links. The profile block is drawn by the sidebar module, the backups by the
// journal store.

function renderStats() {
  var el = document.getElementById('data-stat');
  if (!el) return;
  el.textContent = _countWord(dreams.length, 'sueño', 'sueños') + ' · ' +
    _countWord(symbols.length, 'símbolo', 'símbolos') + ' · ' +
    _countWord(people.length, 'personaje', 'personajes');
}

async function renderAjustes() {
  renderLib();
  renderPeopleLib();
  renderStats();
  renderMakerLinks();
  await renderProfilesUI();
}

function _libName(entry) {
  return String(entry && entry.name != null ? entry.name : '');
}

function _libRows(list, tagOf, remover) {
  var rows = list.slice().sort(function (a, b) { return _libName(a).localeCompare(_libName(b), 'es'); });
  if (!rows.length) return '<p class="lib-empty">La lista está vacía.</p>';
  return rows.map(function (entry) {
    var name = _libName(entry);
    return '<div class="libitem"><span><span class="n">' + esc(name) + '</span><span class="src">' + tagOf(entry) + '</span></span>' +
      '<button type="button" class="rm" aria-label="' + esc('Borrar ' + name) + '" title="Borrar" onclick="' + remover + '(\'' + js(name) + '\')">✕</button></div>';
  }).join('');
}

function renderLib() {
  var box = document.getElementById('lib-list');
  if (!box) return;
  box.innerHTML = _libRows(symbols, function (s) {
    return s.source === 'default' ? 'base' : s.source === 'dict' ? 'nota' : 'tuyo';
  }, 'removeLib');
}

function renderPeopleLib() {
  var box = document.getElementById('people-list');
  if (!box) return;
  box.innerHTML = _libRows(people, function (p) { return p.source === 'default' ? 'base' : 'tuyo'; }, 'removePeopleLib');
}

function _sameLower(a, b) {
  return String(a).toLowerCase() === String(b).toLowerCase();
}

function addLibFromInput() {
  var input = document.getElementById('lib-input');
  var name = input ? input.value.trim() : '';
  if (!name) return;
  if (!findSym(name)) {
    upsertSymbol(name, '', 'custom');
    saveSymbols();
  }
  input.value = '';
  renderLib();
  renderStats();
}

function removeLib(n) {
  symbols = symbols.filter(function (s) { return !_sameLower(_libName(s), n); });
  saveSymbols();
  renderLib();
  renderStats();
}

function addPeopleLib() {
  var input = document.getElementById('people-input');
  var name = input ? input.value.trim() : '';
  if (!name) return;
  if (!findPerson(name)) {
    people.push({ name: name, source: 'custom' });
    savePeople();
  }
  input.value = '';
  renderPeopleLib();
  renderStats();
}

function removePeopleLib(n) {
  people = people.filter(function (p) { return !_sameLower(_libName(p), n); });
  savePeople();
  renderPeopleLib();
  renderStats();
}

// ---- Symbol notes ------------------------------------------------------------

function parseCSVline(l) {
  var line = String(l);
  var comma = line.indexOf(',');
  if (comma === -1) return null;
  return [line.slice(0, comma), line.slice(comma + 1)];
}

function _text(v) {
  return typeof v === 'string' ? v.trim() : '';
}

function addDictEntries(pairs) {
  var n = 0;
  pairs.forEach(function (pair) {
    if (!pair) return;
    var name = _text(pair[0]);
    var note = _text(pair[1]);
    if (!name || !note) return;
    upsertSymbol(name, note, 'dict');
    n++;
  });
  return n;
}

function _firstText(record, members) {
  for (var i = 0; i < members.length; i++) {
    var v = _text(record[members[i]]);
    if (v) return v;
  }
  return '';
}

// The pairs a notes file holds, or null when it cannot be read. A file that
// says it is JSON (by its name or its first character) is read as JSON only.
function _notePairs(text, fileName) {
  var looksJSON = /\.json$/i.test(fileName || '') || /^\s*[\[{]/.test(text);
  var parsed;
  try {
    parsed = JSON.parse(text);
  } catch (e) {
    if (looksJSON) return null;
    return text.split(/\r?\n/).map(parseCSVline);
  }
  if (Array.isArray(parsed)) {
    return parsed.filter(_isRecord).map(function (r) {
      return [_firstText(r, ['simbolo', 'name', 'symbol']), _firstText(r, ['evocacion', 'evoc', 'nota', 'significado'])];
    });
  }
  if (_isRecord(parsed)) {
    return Object.keys(parsed).filter(function (k) { return !_isUnsafeMember(k); })
      .map(function (k) { return [k, parsed[k]]; });
  }
  return [];
}

function _dictStatus(text) {
  var el = document.getElementById('dict-stat');
  if (el) el.textContent = text;
}

// Applies the pairs, and reports the count only once the library is on disk.
async function _applyNotes(pairs) {
  var n = addDictEntries(pairs);
  var saved = await saveSymbols();
  renderAjustes();
  if (saved === false) {
    _dictStatus('No se pudieron guardar las notas: siguen solo en esta sesión. Inténtalo de nuevo.');
    return false;
  }
  _dictStatus(_countWord(n, 'nota añadida.', 'notas añadidas.'));
  return true;
}

async function importDict(ev) {
  var input = ev && ev.target;
  var file = input && input.files && input.files[0];
  try {
    if (!file) return;
    var text;
    try {
      text = await file.text();
    } catch (e) {
      _dictStatus('No se pudo leer el archivo.');
      return;
    }
    var pairs = _notePairs(text, file.name);
    if (pairs === null) {
      _dictStatus('No se pudo leer el archivo.');
      return;
    }
    await _applyNotes(pairs);
  } finally {
    if (input) input.value = '';
  }
}

async function importDictPaste() {
  var box = document.getElementById('dict-paste');
  if (!box) return;
  var pairs = box.value.split(/\r?\n/).map(parseCSVline);
  if (await _applyNotes(pairs)) box.value = '';
}

// ---- The maker's links ---------------------------------------------------------

// The addresses come from the build; a link without one is not shown.
function renderMakerLinks() {
  var links = window.VELUNE_LINKS || {};
  var show = function (id, href, text) {
    var el = document.getElementById(id);
    if (!el) return false;
    var ok = typeof href === 'string' && /^https:\/\/\S+$/.test(href);
    el.hidden = !ok;
    if (ok) {
      el.setAttribute('href', href);
      if (text) el.textContent = text;
    }
    return ok;
  };
  var web = show('maker-web', links.web, links.webName || String(links.web || '').replace(/^https:\/\//, '').replace(/\/$/, ''));
  var row = document.getElementById('maker-web-row');
  if (row) row.hidden = !web;
  show('school-link', links.school);
  var card = show('donate-card', links.card);
  var paypal = show('donate-paypal', links.paypal);
  var support = document.getElementById('support-card');
  if (support) support.hidden = !(card || paypal);
}
