// Journal store: the storage facade, the active profile's lists, the profiles.
//
// Every page module reads the lists below directly and calls the matching
// save right after changing one. A save serialises the list at the moment it
// is called, so a caller that does not wait cannot have an older copy land
// after a newer one.

// The desktop host installs its own `storage` (committed to disk before it
// fulfils) ahead of every page script. Outside the host the page falls back
// to the web view's local storage and, failing that, to memory; in the last
// case nothing survives the window, which the page says plainly (see
// `_volatileStore`).
var _volatileStore = false;
(function installStorageFacade() {
  if (typeof window.storage !== 'undefined' && window.storage !== null) return;
  var backend = null;
  try {
    localStorage.setItem('__t', '1');
    localStorage.removeItem('__t');
    backend = {
      get: function (k) { return localStorage.getItem(k); },
      set: function (k, v) { localStorage.setItem(k, v); },
      del: function (k) { localStorage.removeItem(k); },
      clear: function () { localStorage.clear(); }
    };
  } catch (e) {
    var map = new Map();
    backend = {
      get: function (k) { return map.has(k) ? map.get(k) : null; },
      set: function (k, v) { map.set(k, v); },
      del: function (k) { map.delete(k); },
      clear: function () { map.clear(); }
    };
    _volatileStore = true;
  }
  window.storage = {
    get: async function (key) {
      var value = backend.get(String(key));
      return value === null || value === undefined ? null : { key: key, value: value };
    },
    set: async function (key, value) {
      backend.set(String(key), String(value));
      return { key: key, value: value };
    },
    delete: async function (key) {
      backend.del(String(key));
      return { key: key, deleted: true };
    },
    clear: async function () {
      backend.clear();
      return { cleared: true };
    }
  };
})();

function _defaultCfg() {
  return { sound: false, trackUrls: {}, links: {} };
}
function _noFlags(table) {
  var flags = {};
  table.forEach(function (t) { flags[t.key] = false; });
  return flags;
}

var activeProfile = 'default';
var dreams = [];
var symbols = [];
var people = [];
var reference = [];
var cfg = _defaultCfg();
var memOnly = false;

var editing = null;
var draftSyms = [];
var draftPeople = [];
var draftClar = 0;
var draftImp = 0;
var draftTipo5 = null;
var draftPolo = null;
var draftNat = _noFlags(NATURALEZAS);
var draftOnirico = _noFlags(TIPOS_ONIRICOS);

var diaryMode = 'list';
var filter = {
  sym: null, person: null, tipo5: null, day: null,
  bloqueados: false, intensos: false, astral: false,
  recurrentes: false, karmicos: false, luminosos: false
};

var _PROFILE_KINDS = ['dreams', 'symbols', 'people', 'reference', 'cfg'];

function profileKey(k) {
  return 'dj_' + activeProfile + '_' + k;
}

// ---- Write failures -------------------------------------------------------
//
// A journal write that fails leaves the change in memory only. The user must
// know, or they will close the window believing their dream is safe: the
// banner stays until every list whose write failed has been written again.

var _failedKeys = new Set();   // keys whose latest write failed
var _unreadKeys = new Set();   // keys whose stored value could not be read
var _writeSeq = {};            // per key, the number of the latest write

function _setMemOnly(flag) {
  memOnly = !!flag;
  var banner = document.getElementById('memonly-banner');
  if (banner) banner.hidden = !memOnly;
}

function _refreshMemOnly() {
  _setMemOnly(_volatileStore || _failedKeys.size > 0);
}

function _saverFor(key) {
  var prefix = 'dj_' + activeProfile + '_';
  if (key.indexOf(prefix) !== 0) return null;
  var savers = { dreams: saveDreams, symbols: saveSymbols, people: savePeople, reference: saveReference, cfg: saveCfg };
  var kind = key.slice(prefix.length);
  return Object.prototype.hasOwnProperty.call(savers, kind) ? savers[kind] : null;
}

// Once the store accepts a write again, the other lists whose writes failed
// are written from memory too, so the journal on disk catches up by itself.
var _retrying = new Set();
function _retryFailed() {
  _failedKeys.forEach(function (key) {
    var save = _saverFor(key);
    if (!save || _retrying.has(key)) return;
    _retrying.add(key);
    save().then(function () { _retrying.delete(key); });
  });
}

function _writeJournal(key, value) {
  var text = JSON.stringify(value);
  var seq = (_writeSeq[key] || 0) + 1;
  _writeSeq[key] = seq;
  var pending;
  if (_unreadKeys.has(key)) {
    // Writing now would replace a stored list that could not be read with
    // whatever little this session holds; keep the stored one intact.
    pending = Promise.reject(new Error('La lista guardada no se pudo leer.'));
  } else {
    try {
      pending = Promise.resolve(storage.set(key, text));
    } catch (e) {
      pending = Promise.reject(e);
    }
  }
  return pending.then(function () {
    if (_writeSeq[key] === seq) {
      _failedKeys.delete(key);
      _refreshMemOnly();
      _retryFailed();
    }
    return true;
  }, function (err) {
    if (_writeSeq[key] === seq) {
      _failedKeys.add(key);
      _refreshMemOnly();
    }
    if (typeof console !== 'undefined') console.warn('No se pudo guardar ' + key + ':', err && err.message ? err.message : err);
    return false;
  });
}

function saveDreams() { return _writeJournal(profileKey('dreams'), dreams); }
function saveSymbols() { return _writeJournal(profileKey('symbols'), symbols); }
function savePeople() { return _writeJournal(profileKey('people'), people); }
function saveReference() { return _writeJournal(profileKey('reference'), reference); }
function saveCfg() { return _writeJournal(profileKey('cfg'), cfg); }

// ---- Loading --------------------------------------------------------------

// Reads one stored JSON value. `unreadable` means the store itself failed;
// `value` is undefined when nothing usable is stored.
async function _readJSON(key) {
  var record;
  try {
    record = await storage.get(key);
  } catch (e) {
    return { unreadable: true };
  }
  if (!record || typeof record.value !== 'string' || record.value === '') return {};
  try {
    return { value: JSON.parse(record.value) };
  } catch (e) {
    return {};
  }
}

async function _readList(kind) {
  var key = profileKey(kind);
  var got = await _readJSON(key);
  if (got.unreadable) {
    _unreadKeys.add(key);
    return { unreadable: true };
  }
  _unreadKeys.delete(key);
  return Array.isArray(got.value) ? { list: got.value } : {};
}

async function load() {
  try {
    var ap = await storage.get('dj_active_profile');
    if (ap && typeof ap.value === 'string' && ap.value !== '') activeProfile = ap.value;
  } catch (e) { /* keep the current profile */ }

  var got = await _readList('dreams');
  if (got.list) dreams = got.list;

  got = await _readList('symbols');
  if (got.list) {
    symbols = got.list;
  } else if (!got.unreadable) {
    symbols = DEFAULT_SYMS.map(function (name) { return { name: name, evoc: '', source: 'default' }; });
    await saveSymbols();
  }

  got = await _readList('people');
  if (got.list) {
    people = got.list;
  } else if (!got.unreadable) {
    people = DEFAULT_PEOPLE.map(function (name) { return { name: name, source: 'default' }; });
    await savePeople();
  }

  got = await _readList('reference');
  if (got.list) reference = got.list;

  var key = profileKey('cfg');
  var c = await _readJSON(key);
  if (c.unreadable) {
    _unreadKeys.add(key);
  } else {
    _unreadKeys.delete(key);
    if (c.value && typeof c.value === 'object' && !Array.isArray(c.value)) {
      Object.keys(c.value).forEach(function (k) { cfg[k] = c.value[k]; });
    }
  }
}

// ---- Profiles -------------------------------------------------------------

async function getProfileList() {
  var got = await _readJSON('dj_profiles');
  return Array.isArray(got.value) ? got.value : ['default'];
}

async function saveProfileList(list) {
  try {
    await storage.set('dj_profiles', JSON.stringify(list));
  } catch (e) { /* the list is rebuilt from what is stored next time */ }
}

async function switchProfile(name) {
  if (typeof stopTrack === 'function') stopTrack();
  activeProfile = name;
  dreams = [];
  symbols = [];
  people = [];
  reference = [];
  cfg = _defaultCfg();
  // Pending failures belonged to the lists just dropped; they can no longer
  // be written, and the new profile starts with a clean slate.
  _failedKeys.clear();
  _unreadKeys.clear();
  _refreshMemOnly();
  try {
    await storage.set('dj_active_profile', name);
  } catch (e) { /* load() below reads back whichever profile is stored */ }
  await load();
  renderHoy();
  renderSidebar();
  go('hoy');
}

async function createProfile(name) {
  name = String(name === undefined || name === null ? '' : name).trim();
  if (!name) return;
  var list = await getProfileList();
  if (list.indexOf(name) === -1) {
    list.push(name);
    await saveProfileList(list);
  }
  await switchProfile(name);
}

async function deleteProfile(profileName) {
  if (profileName === 'default') {
    alert('No puedes eliminar el perfil Principal.');
    return;
  }
  if (!confirm('¿Estás seguro de que deseas eliminar por completo el perfil "' + profileName + '" y todos los sueños asociados a él?')) return;
  var typed = prompt('Para confirmar, escribe el nombre del perfil exacto que deseas destruir ("' + profileName + '"):');
  if (typed !== profileName) {
    alert('Acción cancelada. El nombre introducido no coincide.');
    return;
  }
  var list = (await getProfileList()).filter(function (n) { return n !== profileName; });
  await saveProfileList(list);
  for (var i = 0; i < _PROFILE_KINDS.length; i++) {
    try {
      await storage.delete('dj_' + profileName + '_' + _PROFILE_KINDS[i]);
    } catch (e) { /* a key left behind is harmless */ }
  }
  await switchProfile('default');
}

// Every journal key this page could have written, for a store that cannot
// clear itself.
async function _journalKeys() {
  var names = await getProfileList();
  [activeProfile, 'default'].forEach(function (n) { if (names.indexOf(n) === -1) names.push(n); });
  var keys = ['dj_active_profile', 'dj_profiles'];
  names.forEach(function (n) {
    _PROFILE_KINDS.forEach(function (k) { keys.push('dj_' + n + '_' + k); });
  });
  return keys;
}

async function wipeData() {
  if (!confirm('⚠️ ¡ATENCIÓN! Estás a punto de borrar TODOS tus sueños, símbolos y configuraciones de este dispositivo. Esta acción es permanente y no se puede deshacer.')) return;
  var typed = prompt('Para confirmar la destrucción absoluta de los datos, escribe la palabra BORRAR (en mayúsculas):');
  if (typed !== 'BORRAR') {
    alert('Acción cancelada. La palabra de confirmación no coincide.');
    return;
  }
  try {
    if (typeof storage.clear === 'function') {
      await storage.clear();
    } else {
      var keys = await _journalKeys();
      for (var i = 0; i < keys.length; i++) await storage.delete(keys[i]);
    }
  } catch (e) {
    // Announcing a wipe that did not happen would leave the user believing
    // their journal is gone from this computer.
    alert('No se han podido borrar tus datos: ' + (e && e.message ? e.message : String(e)));
    return;
  }
  // Theme, interface scale and intentions live in the web view's own store.
  try { localStorage.clear(); } catch (e) { /* nothing stored there */ }
  alert('Todos tus datos han sido eliminados de este dispositivo.');
  location.reload();
}

_refreshMemOnly();
