// The nightly intentions, kept in the journal.
//
// One record per night ({ fecha, texto, estado }), shared by every profile.
// They live under one key of the journal as an object by night, so the data
// wipe takes them with the rest, a restored copy brings them back, and the
// folder sync carries them night by night. Earlier versions kept each night
// under a key of its own in the web view's local storage; those are copied
// into the journal once, and each old key is removed only after the journal
// holds its night.
//
// Every write reads the stored object, changes its one night and writes it
// back, as one profile operation of the journal store: a sync pass, which
// runs as one too, can never land between the read and the write and have
// its nights written over.

var INTENCIONES_KEY = 'velune_intenciones';
var _OLD_INTENCION_PREFIX = 'velune_intencion_';
var _intenciones = {};  // night -> record, as last read or written

function _isNight(s) {
  return isoOf(s) !== '';
}

function _isIntencion(rec) {
  return !!rec && typeof rec === 'object' && !Array.isArray(rec) && typeof rec.texto === 'string';
}

// The record of a night, or null.
function intencionDe(fecha) {
  return _isNight(fecha) && Object.prototype.hasOwnProperty.call(_intenciones, fecha) ? _intenciones[fecha] : null;
}

// The stored object as it is ({ map }), a stored text that is not one
// ({ damaged }), or { unreadable } when the journal could not be read.
async function _readIntenciones() {
  var got = await readStoredJSON(INTENCIONES_KEY);
  if (got.unreadable) return { unreadable: true };
  if (got.text === undefined) return { map: {} };
  var v = got.value;
  if (!v || typeof v !== 'object' || Array.isArray(v)) return { damaged: got.text };
  return { map: v };
}

// The nights the banner can show; anything else stays stored as it is.
function _nightsOf(map) {
  var out = {};
  Object.keys(map).forEach(function (night) {
    if (_isNight(night) && _isIntencion(map[night])) out[night] = map[night];
  });
  return out;
}

// The object to write into: a copy of the stored one (which stays as it was
// read should the write fail), or a fresh one once a damaged text has been
// copied aside. Null when neither is possible.
async function _writableIntenciones(got) {
  if (got.unreadable) return null;
  if (got.map) return JSON.parse(JSON.stringify(got.map));
  var kept = await keepStoredAside(INTENCIONES_KEY, got.damaged);
  return kept && !kept.error ? {} : null;
}

async function _writeIntenciones(map) {
  try {
    await storage.set(INTENCIONES_KEY, JSON.stringify(map));
    return true;
  } catch (e) {
    if (typeof console !== 'undefined') console.warn('No se pudo guardar la intención:', errorText(e));
    return false;
  }
}

// The intentions an earlier version left in local storage: night -> record.
function _oldIntenciones() {
  var out = {};
  try {
    for (var i = 0; i < localStorage.length; i++) {
      var key = localStorage.key(i);
      if (!key || key.indexOf(_OLD_INTENCION_PREFIX) !== 0) continue;
      var night = key.slice(_OLD_INTENCION_PREFIX.length);
      if (!_isNight(night)) continue;
      var rec;
      try { rec = JSON.parse(localStorage.getItem(key)); } catch (e) { continue; }
      // A value that is not a record never counted as an intention; it is
      // left where it is.
      if (_isIntencion(rec)) out[night] = rec;
    }
  } catch (e) { /* no local storage: nothing to bring over */ }
  return out;
}

// Reads the intentions from the journal, bringing over those an earlier
// version kept in local storage.
function openIntenciones() {
  return oneProfileOpAtATime(async function () {
    var got = await _readIntenciones();
    var old = _oldIntenciones();
    var stored = got.map || null;
    // A night the journal holds no intention for (or only a value that is
    // none) takes the one kept in local storage.
    var holds = function (map, night) {
      return Object.prototype.hasOwnProperty.call(map, night) && _isIntencion(map[night]);
    };
    var missing = Object.keys(old).filter(function (night) { return !stored || !holds(stored, night); });
    if (missing.length) {
      var target = await _writableIntenciones(got);
      if (target) {
        missing.forEach(function (night) { target[night] = old[night]; });
        if (await _writeIntenciones(target)) stored = target;
      }
    }
    if (stored) {
      Object.keys(old).forEach(function (night) {
        if (!holds(stored, night)) return;
        try { localStorage.removeItem(_OLD_INTENCION_PREFIX + night); } catch (e) { /* stays */ }
      });
    }
    if (got.unreadable) stored = _intenciones;
    var shown = _nightsOf(stored || {});
    // Nights not yet in the journal are still shown from where they are.
    Object.keys(old).forEach(function (night) {
      if (!Object.prototype.hasOwnProperty.call(shown, night)) shown[night] = old[night];
    });
    _intenciones = shown;
  });
}

// Stores the record of one night; true once the journal has it.
function guardarIntencionDe(fecha, rec) {
  return oneProfileOpAtATime(async function () {
    var got = await _readIntenciones();
    var map = await _writableIntenciones(got);
    if (!map) return false;
    map[fecha] = rec;
    if (!await _writeIntenciones(map)) return false;
    _intenciones = _nightsOf(map);
    return true;
  });
}

// The journal changed underneath (a sync, a restored copy, a profile
// switch): the intentions are read again. At start the page reads them
// itself, once the journal is open.
document.addEventListener('journal-changed', function (ev) {
  if (ev.detail && ev.detail.reason === 'load') return;
  openIntenciones().then(function () {
    if (typeof renderIntencionBanner === 'function') renderIntencionBanner();
  });
});
