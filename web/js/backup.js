// Backups: the settings screen's export of the active profile to one JSON
// file and its import.
//
// Export writes the active profile as one JSON file; import replaces a
// profile's lists with a file's. An imported file is untrusted: members that
// would reach an object's prototype are dropped at every level, list entries
// that are not records are dropped, and everything the import changes is
// committed to disk in one transaction, so the profile is replaced whole or
// not at all.

var _BACKUP_LISTS = ['dreams', 'symbols', 'people', 'reference'];
var _BACKUP_MEMBERS = ['profile', 'dreams', 'symbols', 'people', 'reference', 'cfg'];
// The layout of the backup file this Velune writes. It reads every earlier
// one (and a file without the member); a newer one may mean something else
// by the same members, so it is not guessed at.
var _BACKUP_VERSION = 7;
// Far beyond any real journal (twenty thousand dreams take about 30 MB); a
// larger file is refused before it is read into memory.
var _MAX_BACKUP_BYTES = 64 * 1024 * 1024;

// A dream without a usable identifier, or with one an earlier dream of the
// same list already has, gets a fresh one; nothing else about it changes.
function _freshIds(list) {
  var seen = new Set();
  list.forEach(function (d) {
    if (typeof d.id !== 'string' || d.id === '' || seen.has(d.id)) d.id = uid();
    seen.add(d.id);
  });
}

function _backupName(profile) {
  // A profile name is not a path: separators and control characters would
  // point the proposed file somewhere else.
  var name = profile === 'default' ? 'principal' : String(profile).replace(/[\/\\\u0000-\u001f\u007f]/g, '_');
  return 'velune-' + name + '-' + todayISO() + '.json';
}

function backupText() {
  return JSON.stringify({
    version: _BACKUP_VERSION,
    profile: activeProfile,
    exported: new Date().toISOString(),
    dreams: dreams,
    symbols: symbols,
    people: people,
    reference: reference,
    cfg: cfg
  }, null, 2);
}

function _backupStatus(text) {
  var el = document.getElementById('backup-stat');
  if (el) el.textContent = text;
}

// Offers the text as a download. Inside the desktop window the host saves it
// in the user's download folder without replacing any file there, under a
// name of its own when the proposed one is taken, and tells where once the
// file is written: the promise gives that path, or null where no host says.
function _downloadBackup(name, text) {
  var url = URL.createObjectURL(new Blob([text], { type: 'application/json' }));
  var host = window.__HOST__;
  var saved = null;
  try {
    if (host && typeof host.downloadSaved === 'function') saved = host.downloadSaved(url);
    var a = document.createElement('a');
    a.href = url;
    a.download = name;
    a.style.display = 'none';
    document.body.appendChild(a);
    a.click();
    a.remove();
  } catch (e) {
    URL.revokeObjectURL(url);
    throw e;
  }
  var forget = function () { URL.revokeObjectURL(url); };
  if (!saved) {
    setTimeout(forget, 0);
    return Promise.resolve(null);
  }
  return Promise.resolve(saved).then(function (path) {
    forget();
    return path;
  }, function (e) {
    forget();
    throw e;
  });
}

// Only the latest export speaks: one that ends after a later one began says
// nothing.
var _exportSeq = 0;

async function exportData() {
  var seq = ++_exportSeq;
  var say = function (text) { if (seq === _exportSeq) _backupStatus(text); };
  // A copy made before the older dreams are read would leave them out.
  if (journalLoading) {
    say(journalLoadingText() + '. La copia se hará en cuanto esté entero.');
    await journalSettled();
  }
  // A value that could not be read would be written empty: the copy would
  // look whole and lack it.
  var unread = unreadForBackup();
  if (unread.length) {
    say('No se ha hecho la copia: no se pudo leer ' + unread.join(' ni ') + ', y la copia saldría sin ello. Cierra Velune y vuelve a abrirlo para intentarlo de nuevo.');
    return;
  }
  var name = _backupName(activeProfile);
  var text = backupText();
  var host = window.__HOST__;
  if (host && typeof host.chooseSavePath === 'function' && typeof host.writeText === 'function') {
    try {
      var path = await host.chooseSavePath({ defaultPath: name, filters: [{ name: 'JSON', extensions: ['json'] }] });
      if (path === null || path === undefined || path === '') return;
      await host.writeText(path, text);
      say('Copia guardada en ' + path + '.');
      return;
    } catch (e) {
      console.error('Error al guardar con el diálogo nativo:', errorText(e));
    }
  }
  var saved;
  try {
    saved = _downloadBackup(name, text);
  } catch (e) {
    say('No se pudo guardar la copia: ' + errorText(e));
    return;
  }
  if (!(host && typeof host.downloadSaved === 'function')) {
    say('Copia enviada a tu carpeta de descargas como ' + name + '.');
    return;
  }
  say('Guardando la copia en tu carpeta de descargas…');
  try {
    say('Copia guardada en ' + (await saved) + '.');
  } catch (e) {
    say('No se pudo guardar la copia. ' + errorText(e).replace(/\.$/, '') + '.');
  }
}

async function restoreData(ev) {
  var input = ev && ev.target;
  var file = input && input.files && input.files[0];
  try {
    if (file) await oneProfileOpAtATime(function () { return _restoreNow(file); });
  } finally {
    // The same file can be chosen again.
    if (input) input.value = '';
  }
}

async function _restoreNow(file) {
  var stat = document.getElementById('data-stat');
  var say = function (text) { if (stat) stat.textContent = text; };
  if (file.size > _MAX_BACKUP_BYTES) {
    say('El archivo es demasiado grande para ser una copia de Velune.');
    return;
  }
  var backup;
  try {
    var parsed = JSON.parse(await file.text());
    if (parsed === null) throw new Error('null');
    backup = cleanJSON(parsed);
  } catch (e) {
    say('No se pudo leer el archivo.');
    return;
  }
  if (!isRecord(backup) || !_BACKUP_MEMBERS.some(function (k) { return Object.prototype.hasOwnProperty.call(backup, k); })) {
    say('El archivo no es una copia de Velune.');
    return;
  }
  if (Object.prototype.hasOwnProperty.call(backup, 'version')) {
    var version = backup.version;
    if (typeof version === 'number' && Number.isInteger(version) && version > _BACKUP_VERSION) {
      say('Esta copia es de una versión más reciente de Velune. Actualiza Velune para importarla.');
      return;
    }
    if (typeof version !== 'number' || !Number.isInteger(version) || version < 1) {
      say('El archivo no es una copia de Velune.');
      return;
    }
  }

  var fileProfile = typeof backup.profile === 'string' ? backup.profile.trim() : '';
  var target = activeProfile;
  if (fileProfile && fileProfile !== activeProfile) {
    var there = profileDisplayName(fileProfile);
    var here = profileDisplayName(activeProfile);
    target = await askChoice('Esta copia es del perfil «' + there + '» y ahora usas «' + here + '». ¿En qué perfil quieres importarla?', [
      { label: 'Importar en «' + there + '»', value: fileProfile },
      { label: 'Importar en «' + here + '»', value: activeProfile }
    ]);
    if (target === null) {
      say('Importación cancelada. Tu diario no ha cambiado.');
      return;
    }
  }

  var lists = {};
  _BACKUP_LISTS.forEach(function (k) {
    if (Array.isArray(backup[k])) lists[k] = backup[k].filter(shownEntry(k));
  });
  if (lists.dreams) _freshIds(lists.dreams);

  // A profile missing from the list joins it in the same commit, through
  // the list's guard.
  var join = await profileListJoin(target);
  if (join.blocked) {
    say('No se importó la copia: la lista de tus perfiles no se pudo leer, y añadirle «' + profileDisplayName(target) +
      '» borraría los demás. Tu diario no ha cambiado.');
    return;
  }

  if (lists.dreams) {
    var current = target === activeProfile ? dreams.length : await storedDreamCount(target);
    if (current > 0 && !confirm('Se sustituirán ' + countWord(current, 'sueño', 'sueños') + ' de «' +
        profileDisplayName(target) + '» por ' + lists.dreams.length + ' del archivo.')) return;
  }

  // The whole journal is copied before anything of it changes, so an import
  // can always be undone.
  if (typeof storage.snapshot === 'function') {
    try {
      await storage.snapshot('importacion');
    } catch (e) {
      say('No se importó la copia de seguridad. ' + errorText(e) + '. Tu diario no ha cambiado.');
      return;
    }
  }

  try {
    await replaceProfileLists(target, lists, isRecord(backup.cfg) ? backup.cfg : null, join.entry);
  } catch (e) {
    say('No se pudo importar la copia (' + errorText(e) + '). Tu diario no ha cambiado.');
    return;
  }
}

onActions('ajustes', {
  'export-backup': function () { exportData(); },
  'restore-backup': function (el, ev) { restoreData(ev); }
});
