// Settings: "Sincronizar con una carpeta".
//
// The desktop host writes the journal, record by record, into a folder the
// user chose, and reads back what other computers wrote there (a sync tool
// carries the folder between them). This module shows the state, chooses
// and stops, lists the conflicts, and runs each whole pass as one profile
// operation of the journal store, so the lists are read again with no save
// of the page in between. A dream open in the editor is never replaced: if
// it changed elsewhere, the editor says so and the user decides.

var _sync = { state: null, conflicts: [], open: {}, passing: null, again: false, editor: null };

function _syncHost() {
  var host = window.__HOST__;
  return host && typeof host.syncState === 'function' ? host : null;
}

async function _syncAsk(method, a, b) {
  var host = _syncHost();
  return JSON.parse(await host[method](a, b));
}

function _syncAgo(ms) {
  var minutes = Math.floor(ms / 60000);
  if (minutes < 1) return 'hace un momento';
  if (minutes < 60) return 'hace ' + minutes + ' min';
  var hours = Math.floor(minutes / 60);
  if (hours < 24) return 'hace ' + hours + ' h';
  var days = Math.floor(hours / 24);
  return days === 1 ? 'hace 1 día' : 'hace ' + days + ' días';
}

// "Sincronizado hace 2 min · 3 equipos", or what went wrong.
function syncStatusText(state, now) {
  if (!state || !state.folder) return 'No se sincroniza con ninguna carpeta.';
  if (state.error) return 'No se pudo sincronizar: ' + state.error.replace(/\.$/, '') + '.';
  if (!state.lastSync) return 'Sincronizando…';
  var n = state.devices || 1;
  return 'Sincronizado ' + _syncAgo(Math.max(0, now - state.lastSync)) + ' · ' + n + (n === 1 ? ' equipo' : ' equipos');
}

function _syncWhen(ms) {
  var d = new Date(ms);
  return d.toLocaleDateString('es-ES') + ' ' + d.toLocaleTimeString('es-ES', { hour: '2-digit', minute: '2-digit' });
}

// One version of a record, as the user reads it; every text escaped.
function _syncVersionHtml(kind, record) {
  if (record === null || record === undefined) return '<p class="sync-none">No está en el diario (borrado).</p>';
  if (kind === 'dreams' && typeof record === 'object') {
    var body = '';
    if (typeof record.body === 'string') {
      var holder = document.createElement('div');
      holder.appendChild(sanitizeBody(record.body));
      body = holder.textContent;
    }
    return '<p class="sync-v-title">' + esc(typeof record.title === 'string' && record.title ? record.title : 'Sin título') + '</p>' +
      (typeof record.date === 'string' ? '<p class="sync-v-date">' + esc(record.date) + '</p>' : '') +
      '<p class="sync-v-body">' + esc(body) + '</p>';
  }
  if (kind === 'intentions' && record && typeof record === 'object') {
    var state = record.estado === 'ok' ? 'Logrado' : record.estado === 'fail' ? 'No se logró' : 'Sin marcar';
    return '<p class="sync-v-body">' + esc(typeof record.texto === 'string' ? record.texto : '') + '</p>' +
      '<p class="sync-v-date">' + esc(state) + '</p>';
  }
  return '<pre class="sync-v-raw">' + esc(JSON.stringify(record, null, 2)) + '</pre>';
}

var _SYNC_KINDS = { dreams: 'Sueño', symbols: 'Símbolo', people: 'Personaje', reference: 'Diccionario', settings: 'Ajuste', intentions: 'Intención' };

function _syncConflictHtml(c) {
  var id = String(c.id);
  var who = c.other.deviceName ? ' de «' + esc(c.other.deviceName) + '»' : '';
  var open = !!_sync.open[id];
  // The intentions belong to no profile.
  var profile = c.profile === activeProfile || c.profile === '' ? '' : ' · perfil «' + esc(profileDisplayName(c.profile)) + '»';
  return '<li class="sync-conflict" data-id="' + esc(id) + '">' +
    '<div class="sync-c-head"><span class="sync-c-kind">' + esc(_SYNC_KINDS[c.kind] || c.kind) + '</span> ' +
    '<span class="sync-c-title">' + esc(c.title) + '</span>' +
    '<span class="sync-c-meta">Otra versión' + who + ', del ' + esc(_syncWhen(c.other.updated_at)) + profile + '</span></div>' +
    '<button type="button" class="btn ghost sync-c-show" data-action="sync-show" data-id="' + esc(id) + '" aria-expanded="' + open + '">' +
    (open ? 'Ocultar las dos versiones' : 'Ver las dos versiones') + '</button>' +
    (open ? '<div class="sync-c-both">' +
      '<div class="sync-c-version"><h5>En el diario</h5>' + _syncVersionHtml(c.kind, c.current) +
      '<button type="button" class="btn" data-action="sync-keep" data-keep="this" data-id="' + esc(id) + '">Quedarme con esta</button></div>' +
      '<div class="sync-c-version"><h5>La otra versión</h5>' + _syncVersionHtml(c.kind, c.other.record) +
      '<button type="button" class="btn" data-action="sync-keep" data-keep="other" data-id="' + esc(id) + '">Quedarme con la otra</button></div>' +
      '</div>' : '') +
    '</li>';
}

// Whether the journal is carried to other computers through a folder.
function syncFolderChosen() {
  return !!(_sync.state && _sync.state.folder);
}

function renderSyncStatus() {
  var stat = document.getElementById('sync-stat');
  if (stat) stat.textContent = syncStatusText(_sync.state, Date.now());
}

function renderSync() {
  var card = document.getElementById('sync-card');
  if (!card) return;
  if (!_syncHost()) {
    card.hidden = true;
    return;
  }
  card.hidden = false;
  var state = _sync.state || {};
  var folder = document.getElementById('sync-folder');
  if (folder) folder.textContent = state.folder ? 'Carpeta: ' + state.folder : '';
  var stop = card.querySelector('[data-action="sync-stop"]');
  if (stop) stop.hidden = !state.folder;
  var choose = card.querySelector('[data-action="sync-choose"]');
  if (choose) choose.textContent = state.folder ? 'Elegir otra carpeta…' : 'Elegir carpeta…';
  renderSyncStatus();
  var bad = document.getElementById('sync-bad');
  if (bad) {
    var files = state.folder && Array.isArray(state.badFiles) ? state.badFiles : [];
    bad.innerHTML = files.length
      ? '<h4>Archivos de la carpeta que no se pudieron leer</h4><ul>' + files.map(function (f) {
        return '<li><span class="sn-path">' + esc(f.path) + '</span>: ' + esc(f.why) + '</li>';
      }).join('') + '</ul>'
      : '';
  }
  var list = document.getElementById('sync-conflicts');
  if (list) {
    list.innerHTML = _sync.conflicts.length
      ? '<h4>Conflictos</h4><p class="aj-line">Estas versiones perdieron al juntar los cambios de dos equipos. Puedes leer las dos y quedarte con cualquiera.</p>' +
        '<ul class="sync-c-list">' + _sync.conflicts.map(_syncConflictHtml).join('') + '</ul>'
      : '';
  }
}

async function refreshSync() {
  if (!_syncHost()) return;
  try {
    _sync.state = await _syncAsk('syncState');
    _sync.conflicts = _sync.state.conflicts ? await _syncAsk('syncConflicts') : [];
  } catch (e) {
    _sync.state = { folder: '', error: errorText(e) };
  }
  renderSync();
}

// The dream open in the editor, as it is in the journal now.
function _syncEditorRecord() {
  if (typeof editing === 'undefined' || editing === null) return null;
  var id = editing;
  var d = dreams.find(function (x) { return x && x.id === id; });
  return { id: id, text: d ? JSON.stringify(d) : null };
}

function _syncEditorBar(kind) {
  var bar = document.getElementById('sync-editor-bar');
  if (!bar) return;
  _sync.editor = kind;
  if (!kind) {
    bar.hidden = true;
    bar.innerHTML = '';
    return;
  }
  bar.innerHTML = kind === 'changed'
    ? '<p>Este sueño ha cambiado en otro equipo mientras lo tenías abierto.</p>' +
      '<div class="btn-row"><button type="button" class="btn" data-action="sync-editor-keep">Mantener esta versión</button>' +
      '<button type="button" class="btn ghost" data-action="sync-editor-take">Tomar la otra</button></div>'
    : '<p>Este sueño se borró en otro equipo mientras lo tenías abierto. Lo que ves aquí sigue en el editor.</p>' +
      '<div class="btn-row"><button type="button" class="btn" data-action="sync-editor-keep">Guardarlo de nuevo</button>' +
      '<button type="button" class="btn ghost" data-action="sync-editor-take">Descartarlo</button></div>';
  bar.hidden = false;
}

// A whole pass: what the folder brought goes into the journal, the lists
// are read again, and the editor is told if its dream changed.
function syncNow() {
  if (!_syncHost() || !_sync.state || !_sync.state.folder) return Promise.resolve(null);
  if (_sync.passing) {
    _sync.again = true;
    return _sync.passing;
  }
  var before = null;
  _sync.passing = reloadJournal('sync', async function () {
    before = _syncEditorRecord();
    var report = await _syncAsk('syncPass');
    // The active profile's lists, or the list of profiles, changed: the
    // screens hear of it through 'journal-changed'.
    var mine = report.journalChanged && (report.profiles.indexOf(activeProfile) !== -1 ||
      report.profileListChanged || report.sharedChanged);
    return { report: report, reload: mine };
  }).then(function (outcome) {
    if (outcome && outcome.reload && before) {
      // The editor lets go of a dream deleted underneath it; its text stays.
      var now = dreams.find(function (x) { return x && x.id === before.id; });
      if (!now) _syncEditorBar('deleted');
      else if (editing === before.id && JSON.stringify(now) !== before.text) _syncEditorBar('changed');
    }
    return outcome;
  }, function (e) {
    if (typeof console !== 'undefined') console.warn('No se pudo sincronizar:', errorText(e));
    return null;
  }).then(function (outcome) {
    _sync.passing = null;
    var again = _sync.again;
    _sync.again = false;
    return refreshSync().then(function () {
      if (again) return syncNow();
      return outcome;
    });
  });
  return _sync.passing;
}

async function chooseSyncFolder() {
  var host = _syncHost();
  if (!host || typeof host.chooseFolder !== 'function') return;
  var stat = document.getElementById('sync-stat');
  var folder;
  try {
    folder = await host.chooseFolder();
  } catch (e) {
    if (stat) stat.textContent = 'No se pudo abrir el selector de carpetas: ' + errorText(e);
    return;
  }
  if (!folder) return;
  try {
    _sync.state = await _syncAsk('syncStart', folder);
  } catch (e) {
    if (stat) stat.textContent = errorText(e);
    return;
  }
  renderSync();
  await syncNow();
}

async function stopSync() {
  if (!_syncHost()) return;
  try {
    _sync.state = await _syncAsk('syncStop');
  } catch (e) {
    var stat = document.getElementById('sync-stat');
    if (stat) stat.textContent = errorText(e);
    return;
  }
  _sync.conflicts = [];
  renderSync();
}

async function resolveSyncConflict(id, keep) {
  var c = _sync.conflicts.find(function (x) { return String(x.id) === String(id); });
  if (!c) return;
  await reloadJournal('sync', async function () {
    var changed = await _syncAsk('syncResolve', String(id), keep);
    return { reload: !!changed && (changed.profile === activeProfile || changed.profile === '') };
  }).catch(function (e) {
    var stat = document.getElementById('sync-stat');
    if (stat) stat.textContent = 'No se pudo resolver el conflicto: ' + errorText(e);
  });
  delete _sync.open[String(id)];
  await refreshSync();
}

function _syncClick(ev) {
  var el = ev.target && ev.target.closest ? ev.target.closest('[data-action]') : null;
  if (!el) return;
  var action = el.getAttribute('data-action');
  if (action === 'sync-choose') chooseSyncFolder();
  else if (action === 'sync-stop') stopSync();
  else if (action === 'sync-show') {
    var id = el.getAttribute('data-id');
    _sync.open[id] = !_sync.open[id];
    renderSync();
  } else if (action === 'sync-keep') resolveSyncConflict(el.getAttribute('data-id'), el.getAttribute('data-keep'));
}

function _syncEditorClick(ev) {
  var el = ev.target && ev.target.closest ? ev.target.closest('[data-action]') : null;
  if (!el) return;
  var action = el.getAttribute('data-action');
  var kind = _sync.editor;
  if (action === 'sync-editor-keep') {
    // The editor's version is saved over the other: only what differs from
    // the dream as it is now is written.
    if (kind === 'deleted') detachEditor();
    _syncEditorBar(null);
    saveEntry();
  } else if (action === 'sync-editor-take') {
    _syncEditorBar(null);
    reopenEditor(kind === 'deleted' ? null : editing);
  }
}

// Called once the journal is read at start.
async function startFolderSync() {
  if (!_syncHost()) return;
  await refreshSync();
  if (_sync.state && _sync.state.folder) await syncNow();
}

document.addEventListener('DOMContentLoaded', function () {
  var card = document.getElementById('sync-card');
  if (card) card.addEventListener('click', _syncClick);
  var bar = document.getElementById('sync-editor-bar');
  if (bar) bar.addEventListener('click', _syncEditorClick);
  renderSync();
  // The state line says how long ago; it is kept current while shown.
  setInterval(renderSyncStatus, 30000);
});

// The host tells of changes in the folder ('incoming': the journal should
// take them) and of passes it made by itself ('state').
document.addEventListener('velune-sync', function (ev) {
  var type = ev.detail && ev.detail.type;
  if (type === 'incoming') syncNow();
  else if (type === 'state') refreshSync();
});
