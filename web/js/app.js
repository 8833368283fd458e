// The frame: the notices at start, external links, the legal documents and
// the start routine.

// How the desktop host found the journal file at start. A store without the
// question, or one that cannot answer it yet, has nothing to say.
async function _noticeJournalStatus() {
  if (typeof storage.status !== 'function') return;
  var st;
  try {
    st = await storage.status();
  } catch (e) {
    return;
  }
  if (st && typeof st === 'object') _statusNotice(st);
}

// The notice for the host's answer `st`, when it has something to say.
function _statusNotice(st) {
  var reason = typeof st.reason === 'string' && st.reason !== '' ? ': ' + esc(st.reason) : '';
  var journal = typeof st.journal === 'string' && st.journal !== ''
    ? ' en «<span class="sn-path">' + esc(st.journal) + '</span>»' : '';
  if (st.state === 'setAside') {
    var aside = typeof st.aside === 'string' && st.aside !== ''
      ? 'lo ha apartado tal como estaba, con otro nombre, en «<span class="sn-path">' + esc(st.aside) + '</span>»'
      : 'lo ha apartado tal como estaba, con otro nombre, en la misma carpeta';
    showNotice({
      tone: 'warn',
      title: 'Tu diario se ha puesto a salvo y se ha abierto uno nuevo',
      html: 'El archivo del diario' + journal + ' no se podía usar' + reason + '. Velune no lo ha modificado: ' + aside +
        ', y ha abierto un diario nuevo y vacío. Para traer tu diario de vuelta, restaura una copia en Ajustes → «Copias automáticas» o importa una copia de seguridad.',
      settings: true
    });
  } else if (st.state === 'readOnly') {
    keepInMemory();
    showNotice({
      tone: 'alert',
      title: 'Velune solo puede leer tu diario',
      html: 'No se puede escribir en el archivo del diario' + journal + reason + '. Puedes leer y buscar tus sueños y guardar una copia de seguridad en otro lugar desde Ajustes, ' +
        'pero Velune no guardará nada nuevo: lo que anotes ahora se perderá al cerrar la ventana. ' +
        'Cuando lo hayas resuelto, cierra Velune y vuelve a abrirlo.',
      settings: true
    });
  } else if (st.state === 'unusable') {
    keepInMemory();
    var kept = typeof st.aside === 'string' && st.aside !== ''
      ? 'El archivo que había se apartó intacto en «<span class="sn-path">' + esc(st.aside) + '</span>», pero no se pudo empezar un diario nuevo. '
      : 'Tu archivo sigue como estaba: Velune no lo ha tocado. ';
    showNotice({
      tone: 'alert',
      title: 'Velune no puede usar tu diario',
      html: 'No se pudo usar el archivo del diario' + journal + reason + '. ' + kept +
        'Velune funciona ahora solo en memoria y no escribirá nada en este equipo: lo que anotes se perderá al cerrar la ventana. ' +
        'Cuando lo hayas resuelto, cierra Velune y vuelve a abrirlo.',
      settings: false
    });
  }
}

// ---- External links -------------------------------------------------------

// Links meant for the browser are handed to the desktop instead of letting
// the web view navigate away from the journal.
document.addEventListener('click', function (ev) {
  var a = ev.target && ev.target.closest ? ev.target.closest('a') : null;
  if (!a) return;
  var url = (a.getAttribute('href') || '').trim();
  if (!/^https?:\/\//i.test(url) || a.getAttribute('target') !== '_blank') return;
  ev.preventDefault();
  var host = window.__HOST__;
  if (host && typeof host.openExternal === 'function') {
    try {
      var pending = host.openExternal(url);
      if (pending && typeof pending.catch === 'function') pending.catch(function () { /* not reported */ });
    } catch (e) { /* not reported */ }
  } else {
    window.open(url, '_blank', 'noopener,noreferrer');
  }
});

// ---- Legal documents ------------------------------------------------------

async function mostrarLegal(tipo) {
  var modal = document.getElementById('legal-modal');
  var content = document.getElementById('legal-content');
  var title = document.getElementById('legal-title');
  content.innerHTML = '<p class="legal-loading">Invocando documento...</p>';
  modal.hidden = false;
  title.textContent = 'Velune - Diario de sueños';
  try {
    var res = await fetch(tipo === 'condiciones' ? './condiciones.html' : './privacidad.html');
    if (!res.ok) throw new Error('No se pudo acceder al documento.');
    content.innerHTML = await res.text();
  } catch (e) {
    content.innerHTML = '<p class="legal-error">Error en la carga: ' + esc(e && e.message ? e.message : String(e)) + '</p>';
  }
}

function cerrarLegal() {
  document.getElementById('legal-modal').hidden = true;
}

// ---- Start ----------------------------------------------------------------

// The frame's controls: the top bar's screens, the banner's way to the
// settings and the legal documents' close button.
var _FRAME_ACTIONS = {
  go: function (el) { go(el.dataset.arg); },
  'open-content': function (el) { openContent(el.dataset.arg); },
  'close-legal': function () { cerrarLegal(); }
};
onActions('topbar', _FRAME_ACTIONS);
onActions('memonly-banner', _FRAME_ACTIONS);
onActions('legal-modal', _FRAME_ACTIONS);

// After a profile switch or a restored backup the user lands on Today, as
// after opening the journal.
document.addEventListener('journal-changed', function (ev) {
  var reason = ev.detail && ev.detail.reason;
  if (reason === 'switch' || reason === 'restore') go('hoy');
});

// The one start, run as this last module loads (deferred, so the whole
// document is there), in the order the screens need: the stored appearance
// on its buttons, the journal, read from the host while the packed texts
// are read beside it, and announced (which draws the screens) once both are
// in, what the host found at start and the notices held back meanwhile,
// then a draft an earlier run kept. No timer sequences any of it.
(async function start() {
  var texts = Promise.all([loadBaseDict(), loadArticles(), loadNubaria()]);
  applyStoredAppearance();
  await openJournal(texts);
  // The intentions are read as a profile operation, so behind a long
  // journal's older parts; the draft must not wait for those, or it would
  // come back over what the user has begun to write meanwhile.
  var intentions = openIntenciones().then(renderIntencionBanner);
  await _noticeJournalStatus();
  sayUnreadAtStart();
  await restoreDraft();
  renderSidebar();
  await intentions;
  await startFolderSync();
})();
