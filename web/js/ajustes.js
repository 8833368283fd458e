// Settings screen
//
// Appearance (theme and interface size), the libraries, the symbol-notes
// import, the statistics line, the maker's links and the automatic copies.
// The profile block is drawn by perfiles.js, the backups by backup.js.
//
// This module loads in the document's head, right after the helpers, so the
// stored appearance applies before the first paint; everything else in it
// runs after start.

// ---- Appearance ---------------------------------------------------------------

var UI_SCALES = { sm: 0.9, md: 1, lg: 1.12 };

function setAppScale(size, persist) {
  if (!Object.prototype.hasOwnProperty.call(UI_SCALES, size)) size = 'md';
  // The layout grid reads this factor for both its size and its transform.
  document.documentElement.style.setProperty('--ui-scale', String(UI_SCALES[size]));
  document.querySelectorAll('.design-size-btn').forEach(function (b) {
    var on = b.getAttribute('data-size') === size;
    b.classList.toggle('active', on);
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
  });
  if (persist !== false) {
    try { localStorage.setItem('appUiScale', size); } catch (e) { /* applies for this run only */ }
  }
}

function setAppTheme(theme, persist) {
  if (theme !== 'light' && theme !== 'dark') theme = 'dark';
  document.documentElement.setAttribute('data-theme', theme);
  document.querySelectorAll('.design-theme-btn').forEach(function (b) {
    var on = b.getAttribute('data-theme') === theme;
    b.classList.toggle('active', on);
    b.setAttribute('aria-pressed', on ? 'true' : 'false');
  });
  if (persist !== false) {
    try { localStorage.setItem('appTheme', theme); } catch (e) { /* applies for this run only */ }
  }
}

// Applies the stored theme and size and marks their buttons. Run once as
// this module loads in the document's head, before the first paint, so the
// page never flashes in the wrong palette or size, and again at start, when
// the buttons exist. Nothing is written back.
function applyStoredAppearance() {
  var theme = null, size = null;
  try {
    theme = localStorage.getItem('appTheme');
    size = localStorage.getItem('appUiScale');
  } catch (e) { /* defaults below */ }
  setAppTheme(theme, false);
  setAppScale(size, false);
}

applyStoredAppearance();

function renderStats() {
  var el = document.getElementById('data-stat');
  if (!el) return;
  el.textContent = countWord(journalLoading ? journalLoading.total : dreams.length, 'sueño', 'sueños') + ' · ' +
    countWord(symbols.length, 'símbolo', 'símbolos') + ' · ' +
    countWord(people.length, 'personaje', 'personajes');
}

async function renderAjustes() {
  renderLib();
  renderPeopleLib();
  renderStats();
  renderMakerLinks();
  renderSnapshots();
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
      '<button type="button" class="rm" aria-label="' + esc('Borrar ' + name) + '" title="Borrar"' + actionAttrs(remover, name) + '>✕</button></div>';
  }).join('');
}

function renderLib() {
  var box = document.getElementById('lib-list');
  if (!box) return;
  box.innerHTML = _libRows(symbols, function (s) {
    return s.source === 'default' ? 'base' : s.source === 'dict' ? 'nota' : 'tuyo';
  }, 'remove-symbol');
}

function renderPeopleLib() {
  var box = document.getElementById('people-list');
  if (!box) return;
  box.innerHTML = _libRows(people, function (p) { return p.source === 'default' ? 'base' : 'tuyo'; }, 'remove-person');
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
    return parsed.filter(isRecord).map(function (r) {
      return [_firstText(r, ['simbolo', 'name', 'symbol']), _firstText(r, ['evocacion', 'evoc', 'nota', 'significado'])];
    });
  }
  if (isRecord(parsed)) {
    return Object.keys(parsed).filter(function (k) { return !isUnsafeMember(k); })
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
  _dictStatus(countWord(n, 'nota añadida.', 'notas añadidas.'));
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

// ---- Automatic copies ----------------------------------------------------------
//
// The desktop host copies the whole journal by itself (once a day, before an
// import, before a profile is deleted) and keeps those copies beside it. This
// section lists them and puts one back. A restore replaces the journal under
// every list the page holds, so the page reloads and reads everything again;
// what was restored is told after the reload.

var _SNAPSHOT_NOTE_KEY = 'velune_copia_restaurada';
var _snapshots = [];
var _snapshotGen = 0;
var _snapshotBusy = false;

function _hasSnapshots() {
  return typeof storage.listSnapshots === 'function' && typeof storage.restoreSnapshot === 'function';
}

// "miércoles, 16 de diciembre de 2026, 09:30" for the host's local time
// "2026-12-16T09:30:00"; anything else is shown as it came.
function snapshotDate(date) {
  var m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})(?::\d{2})?$/.exec(String(date));
  if (!m) return String(date);
  var d = new Date(2000, 0, 1);
  d.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  if (isNaN(d.getTime()) || d.getDate() !== Number(m[3])) return String(date);
  return d.toLocaleDateString('es-ES', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' }) +
    ', ' + m[4] + ':' + m[5];
}

// The words for why a copy was made come with the host's store.
function _snapshotReason(reason) {
  var labels = storage.snapshotReasons;
  return isRecord(labels) && Object.prototype.hasOwnProperty.call(labels, reason) ? labels[reason] : 'Copia';
}

function _snapshotDreams(snap) {
  var n = Number(snap && snap.dreams);
  return countWord(isFinite(n) && n >= 0 ? n : 0, 'sueño', 'sueños');
}

function _snapshotStatus(text) {
  var el = document.getElementById('snapshots-stat');
  if (el) el.textContent = text;
}

// The sentence told after a restore, kept for the reload that follows it.
function _restoredText(note) {
  var undo = note.undo ? ' del ' + snapshotDate(note.undo) : ' más reciente';
  var profile = isRecord(note.profile) && typeof note.profile.was === 'string' && typeof note.profile.now === 'string'
    ? ' El perfil «' + note.profile.was + '» no existía en esa copia: ahora usas «' + note.profile.now + '».' : '';
  return 'Se restauró la copia del ' + snapshotDate(note.date) + '.' + profile + ' Si no era lo que buscabas, restaura la copia «' +
    _snapshotReason('restauracion') + '»' + undo + ' para deshacer el cambio.';
}

var _restoredNote = (function takeRestoredNote() {
  try {
    var raw = sessionStorage.getItem(_SNAPSHOT_NOTE_KEY);
    if (raw === null) return '';
    sessionStorage.removeItem(_SNAPSHOT_NOTE_KEY);
    var note = JSON.parse(raw);
    return note && typeof note.date === 'string' && typeof note.undo === 'string' ? _restoredText(note) : '';
  } catch (e) {
    return '';
  }
})();

function _snapshotRow(snap) {
  var when = snapshotDate(snap.date);
  var what = _snapshotReason(snap.reason) + ' · ' + _snapshotDreams(snap);
  return '<div class="snap-row"><div class="snap-info"><span class="snap-date">' + esc(when) + '</span>' +
    '<span class="snap-meta">' + esc(what) + '</span></div>' +
    '<button type="button" class="snap-restore" aria-label="' +
    esc('Restaurar la copia del ' + when + ' (' + _snapshotReason(snap.reason) + ', ' + _snapshotDreams(snap) + ')') +
    '"' + actionAttrs('restore-snapshot', snap.name) + (_snapshotBusy ? ' disabled' : '') + '>Restaurar</button></div>';
}

async function renderSnapshots() {
  var box = document.getElementById('snapshots-list');
  if (!box) return;
  var note = document.getElementById('snapshots-note');
  if (note) note.textContent = _restoredNote;
  if (!_hasSnapshots()) {
    _snapshots = [];
    box.innerHTML = '<p class="snap-empty">Las copias automáticas solo las hace la aplicación de escritorio de Velune. Aquí, guarda tu diario con «Descargar copia».</p>';
    return;
  }
  var gen = ++_snapshotGen;
  var list;
  box.setAttribute('aria-busy', 'true');
  try {
    list = await storage.listSnapshots();
  } catch (e) {
    if (gen !== _snapshotGen) return;
    box.removeAttribute('aria-busy');
    _snapshots = [];
    box.innerHTML = '<p class="snap-empty snap-error">No se pudo leer la lista de copias: ' + esc(errorText(e)) + '</p>';
    return;
  }
  // A later drawing has already asked again; its answer is the one to show.
  if (gen !== _snapshotGen) return;
  box.removeAttribute('aria-busy');
  _snapshots = (Array.isArray(list) ? list : []).filter(function (s) { return isRecord(s) && typeof s.name === 'string'; });
  box.innerHTML = _snapshots.length
    ? _snapshots.map(_snapshotRow).join('')
    : '<p class="snap-empty">Aún no hay ninguna copia automática guardada en este equipo.</p>';
}

// The profile in use stays in use when the restored journal still has it;
// otherwise the restored journal's own choice stands, and its name (in
// display form) is told after the reload.
async function _profileAfterRestore() {
  var list = await getProfileList();
  if (list.indexOf(activeProfile) !== -1) {
    try {
      await storage.set('dj_active_profile', activeProfile);
      return null;
    } catch (e) { /* the restored journal's choice stands; say which it is */ }
  }
  var stored;
  try { stored = await storage.get('dj_active_profile'); } catch (e) { stored = null; }
  var now = stored && typeof stored.value === 'string' && list.indexOf(stored.value) !== -1 ? stored.value : 'default';
  return { was: profileDisplayName(activeProfile), now: profileDisplayName(now) };
}

async function restoreSnapshotFromList(name) {
  if (_snapshotBusy || !_hasSnapshots()) return;
  var snap = _snapshots.find(function (s) { return s.name === name; });
  if (!snap) return;
  if (!confirm('¿Restaurar la copia del ' + snapshotDate(snap.date) + ', con ' + _snapshotDreams(snap) + '?\n\n' +
      'Tu diario volverá a estar como en ese momento, en todos sus perfiles. Velune copiará primero tu diario tal como está ahora ' +
      '(aparecerá como «' + _snapshotReason('restauracion') + '»), así que podrás volver atrás restaurando esa copia.')) return;
  _snapshotBusy = true;
  _snapshotStatus('Restaurando la copia…');
  document.querySelectorAll('#snapshots-list .snap-restore').forEach(function (b) { b.disabled = true; });
  try {
    await oneProfileOpAtATime(async function () {
      // Saves already asked for land before the copy is put back.
      var done = await storage.restoreSnapshot(name);
      var undo = done && isRecord(done.undo) && typeof done.undo.date === 'string' ? done.undo.date : '';
      var profile = await _profileAfterRestore();
      try {
        sessionStorage.setItem(_SNAPSHOT_NOTE_KEY, JSON.stringify({ date: snap.date, undo: undo, profile: profile }));
      } catch (e) { /* the journal is back all the same; only the note is lost */ }
      location.reload();
      // A save asked for from now on would write lists of the journal that
      // was just replaced: it waits for the page to go.
      return new Promise(function () {});
    });
  } catch (e) {
    _snapshotBusy = false;
    _snapshotStatus(errorText(e));
    renderSnapshots();
  }
}

// After a restore the note is shown above every screen as well, so it is
// read where the reload lands.
document.addEventListener('DOMContentLoaded', function () {
  if (_restoredNote) {
    showNotice({ tone: 'warn', title: 'Copia restaurada', html: esc(_restoredNote), settings: true });
  }
});

// The journal changed underneath (a profile switch, a restored backup): the
// counts are drawn again, and the whole screen when it is shown.
document.addEventListener('journal-changed', function () {
  renderStats();
  if (screenShown('ajustes')) renderAjustes();
});

onActions('ajustes', {
  theme: function (el) { setAppTheme(el.dataset.arg); },
  size: function (el) { setAppScale(el.dataset.arg); },
  'add-symbol': function () { addLibFromInput(); },
  'remove-symbol': function (el) { removeLib(el.dataset.arg); },
  'add-person': function () { addPeopleLib(); },
  'remove-person': function (el) { removePeopleLib(el.dataset.arg); },
  'import-notes': function (el, ev) { importDict(ev); },
  'paste-notes': function () { importDictPaste(); },
  'restore-snapshot': function (el) { restoreSnapshotFromList(el.dataset.arg); },
  wipe: function () { wipeData(); },
  legal: function (el) { mostrarLegal(el.dataset.arg); }
});
