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

var activeProfile = 'default';
var dreams = [];
var symbols = [];
var people = [];
var reference = [];
var cfg = _defaultCfg();
var memOnly = false;

// ---- Reading the lists ------------------------------------------------------

// Newest night first; within one night the dream written last comes first
// (random identifiers alone would scatter one night's dreams), then by
// identifier so the order never depends on the sort's whims. Records read
// from elsewhere may lack any of these fields: they sort as empty or 0.
function _dreamOrder(a, b) {
  var da = a && typeof a.date === 'string' ? a.date : '';
  var db = b && typeof b.date === 'string' ? b.date : '';
  if (da !== db) return da < db ? 1 : -1;
  var ca = a && typeof a.created === 'number' && isFinite(a.created) ? a.created : 0;
  var cb = b && typeof b.created === 'number' && isFinite(b.created) ? b.created : 0;
  if (ca !== cb) return cb - ca;
  var ia = a && a.id != null ? String(a.id) : '';
  var ib = b && b.id != null ? String(b.id) : '';
  return ia === ib ? 0 : ia < ib ? 1 : -1;
}

function sortedDreams() {
  return dreams.slice().sort(_dreamOrder);
}

function _sameName(list, n) {
  var want = String(n === undefined || n === null ? '' : n).toLowerCase();
  return list.find(function (e) { return String(e && e.name != null ? e.name : '').toLowerCase() === want; });
}
function findSym(n) { return _sameName(symbols, n); }
function findPerson(n) { return _sameName(people, n); }

// Does not save: callers call saveSymbols() once they are done.
function upsertSymbol(n, e, src) {
  n = String(n === undefined || n === null ? '' : n).trim();
  if (!n) return;
  var existing = findSym(n);
  if (existing) {
    if (e) existing.evoc = e;
    return;
  }
  symbols.push({ name: n, evoc: e || '', source: src || 'custom' });
}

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
  // Markup with name="getElementById" can shadow the document's method; a
  // save must still report its outcome.
  var banner = Document.prototype.getElementById.call(document, 'memonly-banner');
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

// ---- Lists kept as rows ---------------------------------------------------
//
// With the desktop host a list is stored as one row per record, so a save
// sends only the records that changed, and the order of rows only when it
// changed. For each list the page remembers what it last sent: per record
// its row and the record's values as JSON saw them, which tells cheaply
// (without serialising 100,000 records) whether it changed since. The host
// still gives the whole list back as the same JSON text a whole save would
// have written.
//
// The values are kept flat, sharing their strings with the record: an
// object as [its member names, value, value, …], a list as a list. The
// names of a member order are kept once for every record that has it, so
// a remembered record costs little more than its values, and comparing one
// allocates nothing.

var _rowState = {};   // key -> { entries, next } as last sent
var _NOT_PLAIN = {};  // marks a value whose JSON form a copy cannot predict
var _memberNames = { head: null, next: new Map() };  // member orders seen, as a tree

// The first slot of the copy of `v`: { names } of its members in order, one
// object for every record with that order.
function _headOf(v) {
  var node = _memberNames;
  for (var k in v) {
    var child = node.next.get(k);
    if (!child) {
      child = { head: null, next: new Map() };
      node.next.set(k, child);
    }
    node = child;
  }
  if (!node.head) node.head = { names: Object.keys(v) };
  return node.head;
}

// The values of `v` as JSON would see them; _NOT_PLAIN when JSON would
// change something (undefined, functions, non-finite numbers, objects other
// than plain ones).
function _jsonCopy(v) {
  if (v === null || typeof v === 'string' || typeof v === 'boolean') return v;
  if (typeof v === 'number') return isFinite(v) ? v : _NOT_PLAIN;
  if (typeof v !== 'object') return _NOT_PLAIN;
  var i, c, out;
  if (Array.isArray(v)) {
    out = new Array(v.length);
    for (i = 0; i < v.length; i++) {
      c = _jsonCopy(v[i]);
      if (c === _NOT_PLAIN) return _NOT_PLAIN;
      out[i] = c;
    }
    return out;
  }
  var proto = Object.getPrototypeOf(v);
  if (proto !== Object.prototype && proto !== null) return _NOT_PLAIN;
  var head = _headOf(v);
  var names = head.names;
  out = new Array(names.length + 1);
  // The copy of an object is told from that of a list by its first slot.
  out[0] = head;
  for (i = 0; i < names.length; i++) {
    c = _jsonCopy(v[names[i]]);
    if (c === _NOT_PLAIN) return _NOT_PLAIN;
    out[i + 1] = c;
  }
  return out;
}

// The first slot of the copy `c` of an object; null when `c` copies a list.
function _headOfCopy(c) {
  var head = c.length > 0 ? c[0] : null;
  return head !== null && typeof head === 'object' && !Array.isArray(head) && head.names ? head : null;
}

// True when `v` would serialise exactly as the values `c` were copied from:
// same members in the same order, same values.
function _sameJSON(v, c) {
  if (v === c) return true;
  if (c === null || typeof c !== 'object' || v === null || typeof v !== 'object') return false;
  var i, n;
  var head = _headOfCopy(c);
  if (!head) {
    if (!Array.isArray(v) || v.length !== c.length) return false;
    for (i = 0; i < c.length; i++) if (!_sameJSON(v[i], c[i])) return false;
    return true;
  }
  if (Array.isArray(v)) return false;
  var proto = Object.getPrototypeOf(v);
  if (proto !== Object.prototype && proto !== null) return false;
  var names = head.names;
  n = 0;
  for (var k in v) {
    if (n >= names.length || k !== names[n] || !_sameJSON(v[k], c[n + 1])) return false;
    n++;
  }
  return n === names.length;
}

function _recordText(record) {
  var text = JSON.stringify(record);
  return text === undefined ? 'null' : text;
}

// A record whose JSON form a copy cannot predict keeps its text instead.
function _rowEntry(row, record) {
  var copy = _jsonCopy(record);
  if (copy !== _NOT_PLAIN) return { row: row, record: record, copy: copy };
  return { row: row, record: record, copy: copy, text: _recordText(record) };
}

function _unchanged(e, record) {
  if (e.copy !== _NOT_PLAIN) return _sameJSON(record, e.copy);
  return _recordText(record) === e.text;
}

// Builds the remembered state of a list from entries in list order.
function _rowStateOf(entries, next) {
  return { entries: entries, next: next };
}

// The remembered entries by record and by the identifier each record had
// when it was sent, for a save whose records moved.
function _lookups(entries) {
  var byObj = new Map(), byId = new Map();
  entries.forEach(function (e) {
    if (e.record !== null && typeof e.record === 'object') {
      if (!byObj.has(e.record)) byObj.set(e.record, e);
      var id = e.copy !== _NOT_PLAIN ? _copiedId(e.copy) : e.record.id;
      if (typeof id === 'string' && !byId.has(id)) byId.set(id, e);
    }
  });
  return { byObj: byObj, byId: byId };
}

// The identifier a record had when it was last sent.
function _copiedId(copy) {
  var head = Array.isArray(copy) ? _headOfCopy(copy) : null;
  if (!head) return undefined;
  var at = head.names.indexOf('id');
  return at === -1 ? undefined : copy[at + 1];
}

// What to send for `list`: every record when nothing was sent before,
// otherwise the changed and new ones, and the order only when it changed.
// The records to send are given as their remembered entries; their texts
// are made as they are sent (see _sendRows).
// With `wholeRecords`, a record that is the very object last sent counts as
// unchanged.
// The remembered state moves on at once, so the next save (which may come
// before this one is on disk) builds on this one.
function _listPatch(key, list, wholeRecords) {
  var state = _rowState[key];
  var put = [], i;
  if (!state) {
    var first = new Array(list.length);
    for (i = 0; i < list.length; i++) {
      first[i] = _rowEntry(i.toString(36), list[i]);
      put.push(first[i]);
    }
    _rowState[key] = _rowStateOf(first, list.length);
    return { put: put, order: first.map(function (e) { return e.row; }), whole: true };
  }
  // The usual save: the records sent last time in the same places, save
  // in one stretch of the list, where records were added, removed, or
  // replaced by records of the same identifiers (a dream written, deleted
  // or edited). Nothing is rebuilt, and the rows added or removed are sent
  // with their places instead of the whole order.
  var old = state.entries, n = list.length, m = old.length, p = 0, q = 0;
  while (p < n && p < m && old[p].record === list[p]) p++;
  while (q < n - p && q < m - p && old[m - 1 - q].record === list[n - 1 - q]) q++;
  var added = n - p - q, removed = m - p - q;
  var replaced = added === removed;
  for (i = 0; replaced && i < added; i++) {
    var a = old[p + i].record, b = list[p + i];
    replaced = a !== null && typeof a === 'object' && b !== null && typeof b === 'object' &&
      typeof b.id === 'string' && _copiedId(old[p + i].copy) === b.id;
  }
  // Otherwise the stretch is sent as rows removed and rows added, unless a
  // record in it kept its identifier or object and so must keep its row.
  var fresh = !replaced;
  if (fresh && added > 0 && removed > 0) {
    var gone = new Set();
    for (i = 0; i < removed; i++) {
      gone.add(old[p + i].record);
      var goneId = _copiedId(old[p + i].copy);
      if (typeof goneId === 'string') gone.add('id:' + goneId);
    }
    for (i = 0; fresh && i < added; i++) {
      var c = list[p + i];
      fresh = !gone.has(c) && !(c !== null && typeof c === 'object' && typeof c.id === 'string' && gone.has('id:' + c.id));
    }
  }
  if (replaced || fresh) {
    var placing = null;
    if (!replaced) {
      placing = { drop: [], place: [] };
      for (i = 0; i < removed; i++) placing.drop.push(old[p + i].row);
      var before = p > 0 ? old[p - 1].row : '';
      var stretch = new Array(added);
      for (i = 0; i < added; i++) {
        var row = (state.next++).toString(36);
        stretch[i] = null;
        placing.place.push([row, before]);
        before = row;
      }
      state.entries = old = old.slice(0, p).concat(stretch, old.slice(m - q));
    }
    for (i = 0; i < n; i++) {
      var was = old[i];
      if (wholeRecords && was && was.record === list[i]) continue;
      if (was && _unchanged(was, list[i])) {
        if (was.record !== list[i]) old[i] = { row: was.row, record: list[i], copy: was.copy, text: was.text };
        continue;
      }
      var now = _rowEntry(was ? was.row : placing.place[i - p][0], list[i]);
      old[i] = now;
      put.push(now);
    }
    return { put: put, order: null, placing: placing && (placing.drop.length || placing.place.length) ? placing : null, whole: false };
  }
  var found = _lookups(old);
  var entries = new Array(list.length);
  var used = new Set(), next = state.next;
  for (i = 0; i < list.length; i++) {
    var record = list[i], e = null;
    if (record !== null && typeof record === 'object') {
      e = found.byObj.get(record);
      if (!e || used.has(e)) e = typeof record.id === 'string' ? found.byId.get(record.id) : null;
      // The same object twice in a list: the second keeps its own row.
      if (e && used.has(e)) {
        var at = old[i];
        var same = at && at.record !== null && typeof at.record === 'object' &&
          (at.record === record || (typeof record.id === 'string' && at.record.id === record.id));
        e = same ? at : null;
      }
      if (e && used.has(e)) e = null;
    } else if (old[i] && old[i].record === record && !used.has(old[i])) {
      // A list of plain values keeps its rows by position.
      e = old[i];
    }
    if (e) {
      used.add(e);
      if (_unchanged(e, record)) {
        entries[i] = e.record === record ? e : { row: e.row, record: record, copy: e.copy, text: e.text };
        continue;
      }
    }
    entries[i] = _rowEntry(e ? e.row : (next++).toString(36), record);
    put.push(entries[i]);
  }
  var sameOrder = entries.length === old.length &&
    entries.every(function (en, j) { return en.row === old[j].row; });
  _rowState[key] = _rowStateOf(entries, next);
  return { put: put, order: sameOrder ? null : entries.map(function (en) { return en.row; }), whole: false };
}

// Remembers a list just read from rows, so the first save is already small.
function _rememberRows(key, list, rows) {
  delete _rowState[key];
  if (!Array.isArray(rows) || rows.length !== list.length) return;
  var next = 0;
  var entries = list.map(function (record, i) {
    var n = parseInt(rows[i], 36);
    if (n + 1 > next) next = n + 1;
    return _rowEntry(rows[i], record);
  });
  _rowState[key] = _rowStateOf(entries, next);
}

var _LIST_KINDS = ['dreams', 'symbols', 'people', 'reference'];
function _isListKey(key) {
  var prefix = 'dj_' + activeProfile + '_';
  return key.indexOf(prefix) === 0 && _LIST_KINDS.indexOf(key.slice(prefix.length)) !== -1;
}

// ---- Large saves, in slices ------------------------------------------------
//
// The changed records of a save go to the host as one message while their
// texts are short. A save whose texts add up to more (the first save of a
// list, a change to every dream) goes in slices of about this many
// characters, each a message of its own: the next slice's texts are made
// once the host has answered for the one before, so the page never holds
// the whole list's text at once. The host keeps the slices apart and writes
// them with the last one, which carries the order, in one transaction.
var _SLICE_CHARS = 3000000;
var _stagesStarted = 0;

// The records of `put` from `from` on whose texts add up to about
// _SLICE_CHARS, as [row, text] pairs; at least one.
function _sliceOf(put, from) {
  var changes = [], chars = 0, at = from;
  while (at < put.length && (at === from || chars < _SLICE_CHARS)) {
    var e = put[at++];
    var text = e.text !== undefined ? e.text : _recordText(e.record);
    changes.push([e.row, text]);
    chars += text.length;
  }
  return { changes: changes, end: at };
}

// Sends a patch of `_listPatch`: gives { reply, staged } where `staged`
// says it goes in slices. A small patch is posted before this returns.
function _sendRows(key, patch) {
  var first = _sliceOf(patch.put, 0);
  if (first.end >= patch.put.length) {
    return {
      staged: false,
      reply: Promise.resolve(patch.placing
        ? storage.setList(key, first.changes, patch.order, patch.placing)
        : storage.setList(key, first.changes, patch.order))
    };
  }
  // The first slice is posted once the caller has queued the save (see
  // _queueListWrite), so that nothing of the key can come between.
  return { staged: true, reply: Promise.resolve().then(function () { return _sendInSlices(key, patch, first); }) };
}

async function _sendInSlices(key, patch, part) {
  var token = Date.now().toString(36) + 's' + (++_stagesStarted).toString(36);
  var repaired = false;
  for (var slice = 0; ; slice++) {
    var last = part.end >= patch.put.length;
    var reply = await (last
      ? storage.setList(key, part.changes, patch.order, patch.placing, { token: token, slice: slice, commit: true })
      : storage.setList(key, part.changes, null, null, { token: token, slice: slice }));
    if (reply && reply.repaired === true) repaired = true;
    if (last) return { key: key, repaired: repaired };
    part = _sliceOf(patch.put, part.end);
  }
}

// While a save in slices of a key is on its way, a later write of that key
// waits behind it: sent between its slices it would land first and be
// overwritten by the older records of the commit. `_listWrites[key]` is the
// end of the last write so queued.
var _listWrites = {};

function _queueListWrite(key, reply) {
  var end = reply.then(function () {}, function () {});
  _listWrites[key] = end;
  end.then(function () {
    if (_listWrites[key] === end) delete _listWrites[key];
  });
}

// Resolves once no save in slices, nor a write queued behind one, is on
// its way: a profile operation waits for them, as it would for a save sent
// whole, whose one message the store takes before the operation's.
async function _listWritesSettled() {
  for (;;) {
    var ends = Object.keys(_listWrites).map(function (key) { return _listWrites[key]; });
    if (!ends.length) return;
    await Promise.all(ends);
  }
}

// An answer for a write made before a profile switch belongs to lists no
// longer shown and must not touch the banner (see _profileGen below).

function _writeJournal(key, value, wholeRecords) {
  var seq = (_writeSeq[key] || 0) + 1;
  _writeSeq[key] = seq;
  var gen = _profileGen;
  var pending, asRows = false, sentWhole = false;
  value = _withStrays(key, value);
  if (_unreadKeys.has(key)) {
    // Writing now would replace a stored list that could not be read with
    // whatever little this session holds; keep the stored one intact.
    pending = Promise.reject(new Error('La lista guardada no se pudo leer.'));
  } else if (Array.isArray(value) && typeof storage.setList === 'function' && _isListKey(key)) {
    // Only whether rows were sent, and all of them, is kept while the host
    // writes: not the texts.
    var send = function () {
      var patch = _listPatch(key, value, wholeRecords);
      asRows = true;
      sentWhole = patch.whole;
      return _sendRows(key, patch);
    };
    var ahead = _listWrites[key];
    if (ahead) {
      pending = ahead.then(function () { return send().reply; });
      _queueListWrite(key, pending);
    } else {
      var sending;
      try {
        sending = send();
      } catch (e) {
        sending = { reply: Promise.reject(e), staged: false };
      }
      pending = sending.reply;
      if (sending.staged) _queueListWrite(key, pending);
    }
  } else {
    try {
      pending = Promise.resolve(storage.set(key, JSON.stringify(value)));
    } catch (e) {
      pending = Promise.reject(e);
    }
  }
  return pending.then(function (reply) {
    if (reply && reply.repaired === true) _sayTextRepaired();
    if (gen === _profileGen && _writeSeq[key] === seq) {
      _failedKeys.delete(key);
      _refreshMemOnly();
      _retryFailed();
    }
    return true;
  }, function (err) {
    if (gen !== _profileGen) return false;
    if (asRows) {
      // The rows on disk may no longer be what the page remembers: forget
      // them, and write the whole list as it is now.
      delete _rowState[key];
      if (!sentWhole) {
        var save = _saverFor(key);
        if (save) return save();
      }
    }
    if (_writeSeq[key] === seq) {
      _failedKeys.add(key);
      _refreshMemOnly();
    }
    if (typeof console !== 'undefined') console.warn('No se pudo guardar ' + key + ':', err && err.message ? err.message : err);
    return false;
  });
}

// The store keeps a text with a broken character (half of a pair that makes
// one character) with U+FFFD in its place, and says so; the user hears it
// once, since the text on disk is no longer quite what they wrote.
var _repairSaid = false;
function _sayTextRepaired() {
  if (_repairSaid || typeof showNotice !== 'function') return;
  _repairSaid = true;
  showNotice({
    tone: 'warn',
    title: 'Un carácter de tu texto no era válido',
    html: 'Velune lo ha guardado como «\uFFFD». Revisa lo último que escribiste.',
    settings: false
  });
}

// While a profile is being switched or imported its lists are only partly
// loaded; a save asked for then waits, and writes the list as it stands once
// the profile is whole (and only if that list still belongs to the same key).
function _saveKind(kind, current, wholeRecords) {
  if (!_profileBusy) return _writeJournal(profileKey(kind), current(), wholeRecords);
  var key = profileKey(kind);
  return _profileChain.then(function () {
    return key === profileKey(kind) ? _writeJournal(key, current(), wholeRecords) : false;
  });
}

// `how.wholeRecords` says that since the last save dreams were only added,
// removed or replaced by new records, none changed in place (as the editor
// does): the save then looks only at the records that are not the ones last
// sent, instead of comparing all of a long journal's records again.
function saveDreams(how) {
  return _saveKind('dreams', function () { return dreams; }, !!(how && how.wholeRecords));
}
function saveSymbols() { return _saveKind('symbols', function () { return symbols; }); }
function savePeople() { return _saveKind('people', function () { return people; }); }
function saveReference() { return _saveKind('reference', function () { return reference; }); }
function saveCfg() { return _saveKind('cfg', function () { return cfg; }); }

// ---- One profile operation at a time ---------------------------------------
//
// Loading, switching, creating, deleting and importing profiles each take
// several waits. Run side by side, one could fill a profile's lists with
// another's dreams or save an emptied list, so they run one after another,
// in the order they were asked for. A load that a later switch superseded
// (its generation no longer current) drops what it read. Every switch bumps
// the generation.

var _profileGen = 0;
var _profileBusy = 0;
var _profileChain = Promise.resolve();

function oneProfileOpAtATime(op) {
  var run = _profileChain.then(_listWritesSettled).then(function () {
    _profileBusy++;
    return Promise.resolve().then(op).then(function (v) {
      _profileBusy--;
      return v;
    }, function (e) {
      _profileBusy--;
      throw e;
    });
  });
  _profileChain = run.then(function () {}, function () {});
  return run;
}

// ---- Loading --------------------------------------------------------------

// Reads one stored JSON value. `unreadable` means the store itself failed;
// otherwise `text` is what is stored (undefined when nothing is) and `value`
// its parsed form, undefined when the text does not parse.
async function _readJSON(key) {
  var record;
  try {
    record = await storage.get(key);
  } catch (e) {
    return { unreadable: true, error: e };
  }
  if (!record || typeof record.value !== 'string') return {};
  try {
    return { text: record.value, value: JSON.parse(record.value) };
  } catch (e) {
    return { text: record.value };
  }
}

// ---- Damaged values ---------------------------------------------------------
//
// A stored value that does not parse, or parses into the wrong kind of thing
// (a record where a list belongs, `42`, `null`), is still the user's journal,
// only hurt. Before the page seeds or saves over it, a copy of the exact text
// is committed elsewhere: in the desktop host a file of its own, outside it
// another key of the same store. If that copy cannot be made, the key is
// protected like one the store could not read, and nothing is written over it
// for the rest of the session. Either way the user is told at once.
//
// An empty text is treated as damaged too, though there is nothing in it to
// copy: Velune never stores one, so finding it means a write was cut short,
// and the user must learn that a list they may have had is gone and how to
// bring it back.

var _asideDone = new Map();  // key -> { text, outcome } of the copy made this session
var _reported = new Map();   // key -> the damaged text already reported

// How each stored value is named, with the words that agree with it.
var _DAMAGE_WHAT = {
  dreams: { name: 'La lista de sueños', was: 'estaba', hurt: 'dañada', empty: 'vacía', could: 'pudo', it: 'la' },
  symbols: { name: 'La biblioteca de símbolos', was: 'estaba', hurt: 'dañada', empty: 'vacía', could: 'pudo', it: 'la' },
  people: { name: 'La lista de personajes', was: 'estaba', hurt: 'dañada', empty: 'vacía', could: 'pudo', it: 'la' },
  reference: { name: 'El diccionario personal', was: 'estaba', hurt: 'dañado', empty: 'vacío', could: 'pudo', it: 'lo' },
  cfg: { name: 'Los ajustes', was: 'estaban', hurt: 'dañados', empty: 'vacíos', could: 'pudieron', it: 'los' },
  profiles: { name: 'La lista de perfiles', was: 'estaba', hurt: 'dañada', empty: 'vacía', could: 'pudo', it: 'la' }
};

// What the user has now instead, and how the lost value comes back.
var _DAMAGE_NOW = {
  dreams: 'Empiezas con la lista de sueños vacía; puedes traer tus sueños de vuelta restaurando una copia automática o importando una copia de seguridad.',
  symbols: 'Velune ha vuelto a poner los símbolos de partida; tus propios símbolos y sus notas puedes recuperarlos restaurando una copia automática o importando una copia de seguridad.',
  people: 'Velune ha vuelto a poner los personajes de partida; los tuyos puedes recuperarlos restaurando una copia automática o importando una copia de seguridad.',
  reference: 'Empiezas con el diccionario personal vacío; puedes recuperar tus interpretaciones restaurando una copia automática o importando una copia de seguridad.',
  cfg: 'Se usan los ajustes de partida, también para los enlaces de los audios; puedes recuperar los tuyos restaurando una copia automática o importando una copia de seguridad.',
  profiles: 'Por ahora solo aparece el perfil Principal. Los datos de los demás perfiles siguen guardados: vuelve a crear cada uno con su nombre exacto y aparecerán sus sueños, o restaura una copia automática.'
};

// Copies the stored text of `key` aside, once per text and session. Gives
// { path } (a file of the host), { copyKey } (another key of the store), or
// { error } when no copy could be made.
function _keepAside(key, text) {
  var done = _asideDone.get(key);
  if (done && done.text === text) return done.outcome;
  var outcome = _copyAside(key, text);
  _asideDone.set(key, { text: text, outcome: outcome });
  return outcome;
}

async function _copyAside(key, text) {
  if (typeof storage.setAside === 'function') {
    try {
      var made = await storage.setAside(key);
      if (made && typeof made.path === 'string' && made.path !== '') return { path: made.path };
      return { error: 'el diario no dijo dónde quedó la copia' };
    } catch (e) {
      return { error: errorText(e) };
    }
  }
  // Outside the host: another key, read back before it counts as kept.
  var copyKey = 'dj_apartado_' + new Date().toISOString() + '_' + key;
  try {
    await storage.set(copyKey, text);
    var back = await storage.get(copyKey);
    if (back && back.value === text) return { copyKey: copyKey };
    return { error: 'la copia no se pudo comprobar' };
  } catch (e) {
    return { error: errorText(e) };
  }
}

// Handles a value found damaged under `key` (of kind `what`, a member of
// _DAMAGE_WHAT) and tells the user, once per damaged text. Gives true once
// the page may write over it: the text was copied aside, or it was empty.
// Otherwise the key must stay protected.
async function _setDamagedAside(key, what, profile, text) {
  var found = { key: key, what: what, profile: profile, empty: text === '' };
  if (!found.empty) Object.assign(found, await _keepAside(key, text));
  if (_reported.get(key) !== text) {
    _reported.set(key, text);
    showNotice(_damageNotice(found));
  }
  return found.empty || !found.error;
}

// A value the store could not read is named once, with what that means:
// nothing is written over it, and no backup is made without it. At start the
// notices wait for the journal's own state: when the whole journal cannot be
// used, that one notice says it all.
var _UNREAD = {};
var _unreadAtStart = [];

function _sayUnread(key, what, error) {
  if (_reported.get(key) === _UNREAD) return;
  _reported.set(key, _UNREAD);
  var w = _DAMAGE_WHAT[what];
  var notice = {
    tone: 'alert', title: 'Una parte de tu diario no se pudo leer', settings: true,
    html: w.name + ' de «' + esc(profileDisplayName(activeProfile)) + '» no se ' + w.could + ' leer (' + esc(errorText(error)) + '). ' +
      'Para no perder' + w.it + ', Velune no escribirá nada encima ni hará copias de seguridad mientras esté abierto. ' +
      'Cierra Velune y vuelve a abrirlo para intentarlo de nuevo.'
  };
  if (_unreadAtStart) _unreadAtStart.push(notice);
  else showNotice(notice);
}

// Called once the start has told the journal's state.
function sayUnreadAtStart() {
  var pending = _unreadAtStart || [];
  _unreadAtStart = null;
  if (!_volatileStore) pending.forEach(showNotice);
}

// What a backup would leave out: the active profile's stored values that
// could not be read, by name.
function unreadForBackup() {
  return ['dreams', 'symbols', 'people', 'reference', 'cfg'].filter(function (kind) {
    return _unreadKeys.has(profileKey(kind));
  }).map(function (kind) {
    var name = _DAMAGE_WHAT[kind].name;
    return name.charAt(0).toLowerCase() + name.slice(1);
  });
}

function _damageNotice(found) {
  var w = _DAMAGE_WHAT[found.what];
  var whose = found.what === 'profiles' ? '' : ' de «' + esc(profileDisplayName(found.profile)) + '»';
  var text;
  if (found.empty) {
    text = w.name + whose + ' ' + w.was + ' ' + w.empty + ': no quedaba nada de lo que se guardó, quizá por un fallo al escribir en el disco, así que no había nada que copiar. ' +
      _DAMAGE_NOW[found.what];
  } else if (found.error) {
    text = w.name + whose + ' ' + w.was + ' ' + w.hurt + ' y no se ' + w.could + ' leer, y tampoco se pudo guardar una copia aparte (' + esc(found.error) + '). ' +
      'Para no perder' + w.it + ', Velune no escribirá nada encima mientras esté abierto: lo que cambies ahí solo vivirá en esta ventana. ' +
      'Puedes restaurar una copia automática o importar una copia de seguridad desde Ajustes, o cerrar Velune y volver a abrirlo para intentarlo de nuevo.';
  } else {
    var where = found.path
      ? 'en «<span class="sn-path">' + esc(found.path) + '</span>»'
      : 'en el almacenamiento local, con la clave «<span class="sn-path">' + esc(found.copyKey) + '</span>»';
    text = w.name + whose + ' ' + w.was + ' ' + w.hurt + ' y no se ' + w.could + ' leer. Se guardó una copia intacta ' + where + '. ' + _DAMAGE_NOW[found.what];
  }
  return { tone: found.error ? 'alert' : 'warn', title: 'Una parte de tu diario estaba dañada', html: text, settings: true };
}

// ---- Entries that are not records -------------------------------------------
//
// A stored list may hold entries that are not records (`42`, `null`, a text,
// a nested list), from an older version or a hand edit. The screens only ever
// see the records; the other entries stay in the stored text, each at the
// position it was found, and every save of that list writes them back there.
// Backups carry the records only, as an import keeps only records anyway.

var _strays = {};  // key -> [{ at, value }] in ascending position, as last read

// Splits a parsed list into what the screens read and what is kept aside.
function _splitList(list, keep) {
  var records = [], strays = [];
  list.forEach(function (v, i) {
    if (keep(v)) records.push(v);
    else strays.push({ at: i, value: v });
  });
  return { records: records, strays: strays };
}

// The list to store for `key`: `records` with the strays put back at their
// positions (one beyond the end goes last).
function _withStrays(key, records) {
  var strays = _strays[key];
  if (!strays || !strays.length || !Array.isArray(records)) return records;
  var out = records.slice();
  strays.forEach(function (s) { out.splice(Math.min(s.at, out.length), 0, s.value); });
  return out;
}

// What a list's screens can show: any record, and for the personal
// dictionary only an entry with a term. Anything else stays stored as it was.
function shownEntry(kind) {
  if (kind !== 'reference') return isRecord;
  return function (v) { return isRecord(v) && typeof v.termino === 'string' && v.termino.trim() !== ''; };
}

async function _readList(kind) {
  var key = profileKey(kind);
  var record;
  try {
    record = typeof storage.getList === 'function' ? await storage.getList(key) : await storage.get(key);
  } catch (e) {
    delete _rowState[key];
    delete _strays[key];
    _unreadKeys.add(key);
    _sayUnread(key, kind, e);
    return { unreadable: true };
  }
  return _takeList(key, kind, record);
}

// What a list read from the store gives the screens: the records, with any
// strays kept aside and the rows remembered.
async function _takeList(key, kind, record) {
  delete _rowState[key];
  delete _strays[key];
  _unreadKeys.delete(key);
  if (!record || typeof record.value !== 'string') return {};
  var list;
  try {
    list = JSON.parse(record.value);
  } catch (e) {
    list = undefined;
  }
  if (!Array.isArray(list)) {
    if (await _setDamagedAside(key, kind, activeProfile, record.value)) return { damaged: true };
    _unreadKeys.add(key);
    return { unreadable: true };
  }
  var parts = _splitList(list, shownEntry(kind));
  if (parts.strays.length) _strays[key] = parts.strays;
  _rememberRows(key, list, record.rows);
  return { list: parts.records };
}

// ---- A long journal, read in parts -------------------------------------------
//
// The dream list is read a part at a time from its end, where the dreams
// written last are: the screens draw the newest dreams at once while the
// older ones arrive behind them, one JSON text per part, each parsed and
// let go before the next. Until every part is in, `journalLoading` says how
// many of how many dreams are read; the screens that need every dream say
// so rather than show part of the journal as if it were all of it, and
// every save waits until the list is whole, so it is written as it then
// stands and nothing of the older part is lost. A document event
// 'journal-loading' follows the reading; its detail is null once it ended.

var _FIRST_PART = 100;
var _PART = 2000;
var journalLoading = null;  // { loaded, total } while the older dreams are read

// What the screens that need every dream say meanwhile.
function journalLoadingText() {
  if (!journalLoading) return '';
  var n = function (v) { return Number(v).toLocaleString('es-ES'); };
  return 'Cargando tu diario… ' + n(journalLoading.loaded) + ' de ' + n(journalLoading.total) + ' sueños';
}

function _announceLoading() {
  document.dispatchEvent(new CustomEvent('journal-loading', { detail: journalLoading }));
}

// Settles once every dream of the open profile is read: at once when it is
// already, otherwise when the reading ends (or gives up).
var _readingEnded = Promise.resolve();
function whenJournalLoaded() {
  return journalLoading ? _readingEnded : Promise.resolve();
}

async function _readDreams(gen) {
  var key = profileKey('dreams');
  if (typeof storage.getListPart !== 'function') return _readList('dreams');
  var first;
  try {
    first = await storage.getListPart(key, null, _FIRST_PART);
  } catch (e) {
    return _readList('dreams');
  }
  // Absent, kept as one text, or short enough to have come whole.
  if (!first || first.rows === null || first.start === 0) return _takeList(key, 'dreams', first);
  var tail;
  try {
    tail = JSON.parse(first.value);
  } catch (e) {
    tail = undefined;
  }
  // A part that does not parse: the whole read decides what is damaged.
  if (!Array.isArray(tail) || tail.length !== first.rows.length) return _readList('dreams');
  delete _strays[key];
  _unreadKeys.delete(key);
  _rememberRows(key, tail, first.rows);
  var tailState = _rowState[key];
  journalLoading = { loaded: tail.length, total: first.total };
  // Saves and profile changes wait for the whole list (see _saveKind).
  var whole;
  var ended = new Promise(function (resolve) { whole = resolve; });
  _readingEnded = ended;
  _profileBusy++;
  _profileChain = _profileChain.then(function () { return ended; });
  // The older parts are asked for once the profile's other lists are read,
  // so those do not wait behind them in the store's queue.
  _readOlder = function () {
    return _readOlderDreams(key, gen, first.start, tail, tailState).then(function () {}, function (e) {
      _unreadKeys.add(key);
      if (gen === _profileGen) _sayUnread(key, 'dreams', e);
      if (typeof console !== 'undefined') console.warn('No se pudo leer todo el diario:', e && e.message ? e.message : e);
    }).then(function () {
      _profileBusy--;
      journalLoading = null;
      whole();
      _announceLoading();
    });
  };
  _announceLoading();
  return { list: _splitList(tail, isRecord).records };
}

var _readOlder = null;

function _startReadingOlder() {
  var start = _readOlder;
  _readOlder = null;
  if (start) start();
}

// Reads the dreams before `end`, newest part first, and puts them in front
// of the list the screens already show (with whatever was written there
// meanwhile). A part that cannot be read leaves the stored list as it is:
// no save may replace it with the part the page holds.
async function _readOlderDreams(key, gen, end, tail, tailState) {
  var parts = [], rowParts = [], count = 0;
  while (end > 0) {
    var got = await storage.getListPart(key, end, _PART);
    if (gen !== _profileGen) return;
    var items = got && got.rows !== null ? JSON.parse(got.value) : null;
    if (!Array.isArray(items) || items.length !== got.rows.length || got.start + items.length !== end) {
      throw new Error('una parte del diario no se pudo leer');
    }
    parts.push(items);
    rowParts.push(got.rows);
    count += items.length;
    end = got.start;
    journalLoading.loaded += items.length;
    _announceLoading();
  }
  parts.reverse();
  rowParts.reverse();
  var older = new Array(count), rows = new Array(count), at = 0;
  parts.forEach(function (items, p) {
    for (var i = 0; i < items.length; i++, at++) {
      older[at] = items[i];
      rows[at] = rowParts[p][i];
    }
  });
  var split = _splitList(older, isRecord);
  var strays = split.strays.concat(_splitList(tail, isRecord).strays.map(function (s) {
    return { at: s.at + count, value: s.value };
  }));
  if (strays.length) _strays[key] = strays;
  dreams = split.records.concat(dreams);
  if (tailState) {
    var next = tailState.next;
    var entries = older.map(function (record, i) {
      var n = parseInt(rows[i], 36);
      if (n + 1 > next) next = n + 1;
      return _rowEntry(rows[i], record);
    });
    _rowState[key] = _rowStateOf(entries.concat(tailState.entries), next);
  } else {
    delete _rowState[key];
  }
}

function _mergeCfg(source) {
  Object.keys(source).forEach(function (k) {
    if (!isUnsafeMember(k)) cfg[k] = source[k];
  });
}

// ---- Telling the screens -------------------------------------------------
//
// The store never draws. When the journal changes underneath the screens
// (the journal opened at start, a profile switch, a backup restored) it
// announces it with one event on the document, and each screen redraws
// itself: detail.reason says why, detail.profileChanged whether the lists
// now belong to another profile (the editor then lets go of the stored
// dream it had open, the player stops).
function _announceChange(reason, profileChanged) {
  document.dispatchEvent(new CustomEvent('journal-changed', { detail: { reason: reason, profileChanged: !!profileChanged } }));
}

// Reads the journal at start and announces it, once `ready` (what the
// screens need besides, read meanwhile) has settled too.
async function openJournal(ready) {
  await Promise.all([load(), ready]);
  _announceChange('load', true);
}

async function load() {
  var gen = _profileGen;
  try {
    var ap = await storage.get('dj_active_profile');
    if (gen !== _profileGen) return;
    if (ap && typeof ap.value === 'string' && ap.value !== '') activeProfile = ap.value;
  } catch (e) { /* keep the current profile */ }
  // A damaged profile list is kept aside at start, not first when the
  // profile control happens to read it. It is read before the lists: once
  // they are in, the store reads a long journal's older parts, and a read
  // asked for then waits behind the part being read (Today would wait too).
  await getProfileList();
  if (gen !== _profileGen) return;
  await _loadLists(gen, true);
}

// The host's journal cannot be used this run: nothing the page holds will
// survive the window, and the banner says so until it closes.
function keepInMemory() {
  _volatileStore = true;
  _refreshMemOnly();
}

// Fills the lists of the active profile. `writeSeeds` false leaves the seed
// lists in memory only (an import writes everything at once afterwards).
// A damaged list is copied aside before anything is seeded over it.
async function _loadLists(gen, writeSeeds) {
  try {
    await _loadListsNow(gen, writeSeeds);
  } finally {
    _startReadingOlder();
  }
}

async function _loadListsNow(gen, writeSeeds) {
  var got = await _readDreams(gen);
  if (gen !== _profileGen) return;
  if (got.list) dreams = got.list;

  got = await _readList('symbols');
  if (gen !== _profileGen) return;
  if (got.list) {
    symbols = got.list;
  } else if (!got.unreadable) {
    symbols = DEFAULT_SYMS.map(function (name) { return { name: name, evoc: '', source: 'default' }; });
    if (writeSeeds) await _writeJournal(profileKey('symbols'), symbols);
  }

  got = await _readList('people');
  if (gen !== _profileGen) return;
  if (got.list) {
    people = got.list;
  } else if (!got.unreadable) {
    people = DEFAULT_PEOPLE.map(function (name) { return { name: name, source: 'default' }; });
    if (writeSeeds) await _writeJournal(profileKey('people'), people);
  }

  got = await _readList('reference');
  if (gen !== _profileGen) return;
  if (got.list) reference = got.list;

  var key = profileKey('cfg');
  var c = await _readJSON(key);
  if (gen !== _profileGen) return;
  if (c.unreadable) {
    _unreadKeys.add(key);
    _sayUnread(key, 'cfg', c.error);
    return;
  }
  _unreadKeys.delete(key);
  if (isRecord(c.value)) {
    _mergeCfg(c.value);
  } else if (c.text !== undefined) {
    var mayWrite = await _setDamagedAside(key, 'cfg', activeProfile, c.text);
    if (gen === _profileGen && !mayWrite) _unreadKeys.add(key);
  }
}

// The journal changed underneath the page (a folder sync): `work` runs as
// one profile operation, so no save of the page is on its way meanwhile,
// and when it gives { reload: true } the active profile's lists are read
// again. The screens redraw on 'journal-changed'.
function reloadJournal(reason, work) {
  return oneProfileOpAtATime(async function () {
    // A change already made to a list in memory, whose save waits behind
    // this operation, would be written after the lists are read again, that
    // is, lost: each list is written as it stands first.
    for (var i = 0; i < _PROFILE_KINDS.length; i++) {
      var kind = _PROFILE_KINDS[i];
      var current = { dreams: dreams, symbols: symbols, people: people, reference: reference, cfg: cfg }[kind];
      await _writeJournal(profileKey(kind), current);
    }
    var outcome = await work();
    if (!outcome || !outcome.reload) return outcome;
    var gen = _profileGen;
    _rowState = {};
    await _loadLists(gen, false);
    if (gen === _profileGen) _announceChange(reason, false);
    return outcome;
  });
}

// ---- Profiles -------------------------------------------------------------

// Set while the stored profile list could not be read: a list written then
// would be built from ["default"] alone and erase the other profiles.
var _profilesUnreadable = false;

// Entries that are not names stay in the stored list but are never offered.
function _isProfileName(v) {
  return typeof v === 'string';
}

// The name a profile is shown by: the main one's stored name is "default".
function profileDisplayName(name) {
  return name === 'default' ? 'Principal' : name;
}

async function getProfileList() {
  var got = await _readJSON('dj_profiles');
  _profilesUnreadable = !!got.unreadable;
  delete _strays.dj_profiles;
  if (got.text === undefined) return ['default'];
  if (!Array.isArray(got.value)) {
    if (!await _setDamagedAside('dj_profiles', 'profiles', null, got.text)) _profilesUnreadable = true;
    return ['default'];
  }
  var parts = _splitList(got.value, _isProfileName);
  if (parts.strays.length) _strays.dj_profiles = parts.strays;
  return parts.records;
}

// The profile list as it is stored, with the entries that are not names put
// back. None while the stored list could not be read: a list written then
// would hold the new names alone.
function _profileListEntry(list) {
  if (_profilesUnreadable) return null;
  return ['dj_profiles', JSON.stringify(_withStrays('dj_profiles', list))];
}

async function saveProfileList(list) {
  var entry = _profileListEntry(list);
  if (!entry) return false;
  try {
    await storage.set(entry[0], entry[1]);
    return true;
  } catch (e) {
    /* the list is rebuilt from what is stored next time */
    return false;
  }
}

function switchProfile(name) {
  return oneProfileOpAtATime(function () { return _switchNow(name); });
}

// Leaves the current profile: answers for what was asked of it no longer
// count. The screens learn of the new profile from the announcement that
// follows once it is loaded.
function _leaveProfile() {
  _profileGen++;
}

function _emptyLists(name) {
  activeProfile = name;
  dreams = [];
  symbols = [];
  people = [];
  reference = [];
  cfg = _defaultCfg();
}

async function _switchNow(name) {
  _leaveProfile();
  _emptyLists(name);
  // Pending failures belonged to the lists just dropped; they can no longer
  // be written, and the new profile starts with a clean slate.
  _failedKeys.clear();
  _unreadKeys.clear();
  _rowState = {};
  _profileGen++;
  _refreshMemOnly();
  try {
    var stored = await storage.set('dj_active_profile', name);
    if (stored && stored.repaired === true) _sayTextRepaired();
  } catch (e) { /* load() below reads back whichever profile is stored */ }
  await load();
  _announceChange('switch', true);
}

async function createProfile(name) {
  name = String(name === undefined || name === null ? '' : name).trim();
  if (!name) return;
  await oneProfileOpAtATime(async function () {
    var list = await getProfileList();
    if (list.indexOf(name) === -1) {
      list.push(name);
      await saveProfileList(list);
    }
    await _switchNow(name);
  });
}

// Removes a profile and everything of it, then opens the main profile. The
// whole journal is copied first, so it can be brought back; when that copy
// cannot be made nothing is removed and the reason is given back.
function removeProfile(profileName) {
  return oneProfileOpAtATime(async function () {
    if (typeof storage.snapshot === 'function') {
      try {
        await storage.snapshot('perfil');
      } catch (e) {
        return errorText(e);
      }
    }
    var list = (await getProfileList()).filter(function (n) { return n !== profileName; });
    await saveProfileList(list);
    for (var i = 0; i < _PROFILE_KINDS.length; i++) {
      try {
        await storage.delete('dj_' + profileName + '_' + _PROFILE_KINDS[i]);
      } catch (e) { /* a key left behind is harmless */ }
    }
    await _switchNow('default');
    return null;
  });
}

// Every journal key this page could have written, for a store that cannot
// clear itself.
async function _journalKeys() {
  var names = await getProfileList();
  [activeProfile, 'default'].forEach(function (n) { if (names.indexOf(n) === -1) names.push(n); });
  var keys = ['dj_active_profile', 'dj_profiles', 'dj_draft', 'velune_intenciones'];
  names.forEach(function (n) {
    _PROFILE_KINDS.forEach(function (k) { keys.push('dj_' + n + '_' + k); });
  });
  return keys;
}

// The wipe takes everything, and says so: the dream being written, the
// automatic copies and the copies of a damaged journal set aside go too.
var _WIPE_ALSO = 'También se borrarán el sueño que tengas a medio escribir, las copias automáticas que Velune hace de tu diario y las copias apartadas de un diario dañado: en este equipo no quedará nada de tu diario, salvo las copias de seguridad que tú hayas guardado en un archivo.';

async function wipeData() {
  if (!confirm('⚠️ ¡ATENCIÓN! Estás a punto de borrar TODOS tus sueños, símbolos y configuraciones de este dispositivo. Esta acción es permanente y no se puede deshacer.\n\n' + _WIPE_ALSO)) return;
  var typed = prompt('Para confirmar la destrucción absoluta de los datos, escribe la palabra BORRAR (en mayúsculas):');
  if (typed !== 'BORRAR') {
    alert('Acción cancelada. La palabra de confirmación no coincide.');
    return;
  }
  try {
    // A journal emptied while syncing would read as every dream deleted,
    // on every computer sharing the folder: the sync stops first.
    var host = window.__HOST__;
    if (host && typeof host.syncStop === 'function') await host.syncStop();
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

// ---- Replacing a profile's lists (a backup's import) -----------------------

// The whole list of dreams stored for a profile other than the active one,
// counted without loading it.
async function storedDreamCount(profile) {
  var got = await _readJSON('dj_' + profile + '_dreams');
  return Array.isArray(got.value) ? got.value.filter(isRecord).length : 0;
}

async function _commitAll(entries) {
  if (typeof storage.setMany === 'function') {
    await storage.setMany(entries);
  } else {
    for (var i = 0; i < entries.length; i++) await storage.set(entries[i][0], entries[i][1]);
  }
  // What was stored before, entries that were not records included, is
  // replaced whole.
  entries.forEach(function (entry) { delete _strays[entry[0]]; });
}

// Resolves once the profile operation in progress (a switch, an import, the
// reading of the older dreams) is done, so the lists are whole.
function journalSettled() {
  return _profileChain;
}

// For an import into `target`: the entry that adds it to the stored profile
// list in the same commit (null when the list names it already). `blocked`
// when the list could not be read, so that adding to it would erase the
// other profiles.
async function profileListJoin(target) {
  var profiles = await getProfileList();
  if (profiles.indexOf(target) !== -1) return { entry: null, blocked: false };
  var entry = _profileListEntry(profiles.concat([target]));
  return { entry: entry, blocked: !entry && target !== activeProfile };
}

// Replaces the lists of `target` with those of `lists` (each optional) and
// merges `cfgIn` into its settings; `target` becomes the active profile. It
// is all committed in one transaction, with `listEntry` when given: when
// that fails it throws, and the journal and the page are as they were.
async function replaceProfileLists(target, lists, cfgIn, listEntry) {
  var before = { activeProfile: activeProfile, dreams: dreams, symbols: symbols, people: people, reference: reference, cfg: cfg };
  if (target !== activeProfile) {
    _leaveProfile();
    _emptyLists(target);
    await _loadLists(_profileGen, false);
  } else {
    cfg = Object.assign(_defaultCfg(), cfg);
  }
  if (lists.dreams) dreams = lists.dreams;
  if (lists.symbols) symbols = lists.symbols;
  if (lists.people) people = lists.people;
  if (lists.reference) reference = lists.reference;
  if (cfgIn) _mergeCfg(cfgIn);

  var entries = [
    [profileKey('dreams'), JSON.stringify(dreams)],
    [profileKey('symbols'), JSON.stringify(symbols)],
    [profileKey('people'), JSON.stringify(people)],
    [profileKey('reference'), JSON.stringify(reference)],
    [profileKey('cfg'), JSON.stringify(cfg)],
    ['dj_active_profile', target]
  ];
  if (listEntry) entries.push(listEntry);
  try {
    await _commitAll(entries);
  } catch (e) {
    // Nothing was stored: the journal is as it was, and so is the page.
    if (target !== before.activeProfile) _profileGen++;
    activeProfile = before.activeProfile;
    dreams = before.dreams;
    symbols = before.symbols;
    people = before.people;
    reference = before.reference;
    cfg = before.cfg;
    throw e;
  }
  entries.forEach(function (entry) {
    _failedKeys.delete(entry[0]);
    _unreadKeys.delete(entry[0]);
  });
  _refreshMemOnly();
  _announceChange('restore', target !== before.activeProfile);
}

// ---- Adding dreams from elsewhere ----------------------------------------------
//
// An import from another journal only adds: dreams, and the symbols and
// characters they name that the libraries lack. The whole journal is copied
// first, as for a backup; then everything the import adds is committed in one
// transaction, each list written whole with its entries that are not records
// where they were. `plan` runs once the journal is whole and no other profile
// operation runs, and gives { dreams, symbols, people } to append. Resolves
// with that plan and whether a copy was taken; rejects, with nothing changed,
// when the copy or the write fails.
function addToJournal(plan) {
  return oneProfileOpAtATime(async function () {
    var add = plan();
    ['dreams', 'symbols', 'people'].forEach(function (kind) {
      if (add[kind].length && _unreadKeys.has(profileKey(kind))) throw new Error('La lista guardada no se pudo leer');
    });
    if (typeof storage.snapshot === 'function') await storage.snapshot('importacion');
    var lists = {
      dreams: dreams.concat(add.dreams),
      symbols: symbols.concat(add.symbols),
      people: people.concat(add.people)
    };
    var entries = ['dreams', 'symbols', 'people'].filter(function (kind) {
      return add[kind].length > 0;
    }).map(function (kind) {
      var key = profileKey(kind);
      return [key, JSON.stringify(_withStrays(key, lists[kind]))];
    });
    if (typeof storage.setMany === 'function') {
      await storage.setMany(entries);
    } else {
      for (var i = 0; i < entries.length; i++) await storage.set(entries[i][0], entries[i][1]);
    }
    dreams = lists.dreams;
    symbols = lists.symbols;
    people = lists.people;
    entries.forEach(function (entry) {
      // The list is stored whole now: the next save sends it whole too.
      delete _rowState[entry[0]];
      _failedKeys.delete(entry[0]);
    });
    _refreshMemOnly();
    _announceChange('import', false);
    return { dreams: add.dreams, symbols: add.symbols, people: add.people, snapshot: typeof storage.snapshot === 'function' };
  });
}

// For a module that keeps a value of its own in the journal (the nightly
// intentions): a stored value read as above, and a damaged one copied aside.
function readStoredJSON(key) { return _readJSON(key); }
function keepStoredAside(key, text) { return _keepAside(key, text); }
