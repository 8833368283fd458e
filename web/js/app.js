// Shared page functions, the router and the start routine.

function esc(s) {
  if (s === undefined || s === null) return '';
  return String(s)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

// Asks a question in the page's own dialog. Each choice is a button that says
// what it does; the answer is the chosen value, or null for "Cancelar", the
// Escape key or a dialog already in use.
function askChoice(text, choices) {
  var dlg = document.getElementById('choice-dialog');
  if (!dlg || dlg.hasAttribute('open')) return Promise.resolve(null);
  document.getElementById('choice-text').textContent = text;
  var row = document.getElementById('choice-buttons');
  row.replaceChildren();
  var opener = document.activeElement;
  return new Promise(function (resolve) {
    var finish = function (value) {
      dlg.removeEventListener('cancel', onCancel);
      if (typeof dlg.close === 'function') dlg.close(); else dlg.removeAttribute('open');
      if (opener && typeof opener.focus === 'function') opener.focus();
      resolve(value);
    };
    var onCancel = function (ev) { ev.preventDefault(); finish(null); };
    dlg.addEventListener('cancel', onCancel);
    choices.concat([{ label: 'Cancelar', value: null }]).forEach(function (c, i) {
      var b = document.createElement('button');
      b.type = 'button';
      b.className = c.value === null ? 'btn' : 'btn primary';
      b.textContent = c.label;
      b.addEventListener('click', function () { finish(c.value); }, { once: true });
      row.appendChild(b);
      if (i === 0) b.autofocus = true;
    });
    if (typeof dlg.showModal === 'function') dlg.showModal(); else dlg.setAttribute('open', '');
    row.firstChild.focus();
  });
}

// Makes a text safe as a single-quoted argument inside a double-quoted inline
// handler, e.g. onclick="filterBySym('…')". The script escapes come first;
// the markup escapes last, because the attribute is decoded before the
// script is compiled. Line terminators would end the string literal, a
// carriage return would be folded into a line feed and a NUL replaced by the
// markup parser, so those travel as escapes too.
function js(s) {
  if (s === undefined || s === null) return '';
  return String(s)
    .replace(/\\/g, '\\\\')
    .replace(/'/g, "\\'")
    .replace(/\n/g, '\\n')
    .replace(/\r/g, '\\r')
    .replace(/\u2028/g, '\\u2028')
    .replace(/\u2029/g, '\\u2029')
    .replace(/\0/g, '\\x00')
    .replace(/&/g, '&amp;')
    .replace(/"/g, '&quot;');
}

// The visible text of stored markup. The markup is parsed inertly (a
// template's contents run no script and load nothing), blocks and line
// breaks become single spaces, and nothing of it is ever inserted anywhere.
var _TEXT_BREAKS = /^(P|DIV|BR|LI|UL|OL|H[1-6]|BLOCKQUOTE|TR|TD|TH|TABLE|SECTION|ARTICLE|HEADER|FOOTER|PRE|HR|DD|DT|DL)$/;
function htmlToText(html) {
  if (html === undefined || html === null || html === '') return '';
  var parsed = document.createElement('template');
  parsed.innerHTML = String(html);
  var out = [];
  (function walk(node) {
    for (var n = node.firstChild; n; n = n.nextSibling) {
      if (n.nodeType === 3) {
        out.push(n.data);
      } else if (n.nodeType === 1) {
        var brk = _TEXT_BREAKS.test(String(n.localName || '').toUpperCase());
        if (brk) out.push(' ');
        walk(n.localName === 'template' ? n.content : n);
        if (brk) out.push(' ');
      }
    }
  })(parsed.content);
  return out.join('').replace(/[ \t\n\r\f]+/g, ' ').trim();
}

// A JSON list packed with the page (content/…). A document that cannot be
// read gives an empty list; whatever needs it says so when it is opened.
async function loadContent(path) {
  try {
    var res = await fetch(path);
    if (!res.ok) throw new Error('HTTP ' + res.status);
    var data = JSON.parse(await res.text());
    return Array.isArray(data) ? data : [];
  } catch (e) {
    console.warn('No se pudo leer ' + path + ':', e && e.message ? e.message : String(e));
    return [];
  }
}

function uid() {
  try {
    if (typeof crypto !== 'undefined' && typeof crypto.randomUUID === 'function') return crypto.randomUUID();
  } catch (e) { /* not offered outside a secure context */ }
  return 'id' + Date.now() + Math.random().toString(16).slice(2);
}

// The user's own calendar day: a dream written at 20:00 in Mexico City on
// 31 May belongs to 31 May, although the UTC date is already 1 June.
function todayISO() {
  var d = new Date();
  var pad = function (n, w) { return String(n).padStart(w, '0'); };
  return pad(d.getFullYear(), 4) + '-' + pad(d.getMonth() + 1, 2) + '-' + pad(d.getDate(), 2);
}

function fmtDate(iso) {
  if (typeof iso !== 'string') return iso;
  var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!m) return iso;
  var d = new Date(2000, 0, 1);
  d.setFullYear(Number(m[1]), Number(m[2]) - 1, Number(m[3]));
  if (isNaN(d.getTime())) return iso;
  return d.toLocaleDateString('es-ES', { weekday: 'long', day: 'numeric', month: 'long' });
}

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

function t5(k) {
  return TIPOS5.find(function (t) { return t.key === k; });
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

function vibrate(p) {
  if (!cfg || !cfg.sound) return;
  try {
    if (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') navigator.vibrate(p);
  } catch (e) { /* no vibration on this device */ }
}

// ---- Router ---------------------------------------------------------------

// The top bar tags two buttons by what they open rather than by screen id.
var _NAV_TAG = { audios: 'sonidos-tab', ensenanzas: 'aprender' };

function go(id) {
  var screens = document.querySelectorAll('.screen');
  screens.forEach(function (s) { s.classList.toggle('active', s.id === id); });

  var tag = _NAV_TAG[id] || id;
  document.querySelectorAll('[data-screen]').forEach(function (b) {
    b.setAttribute('aria-current', b.getAttribute('data-screen') === tag ? 'true' : 'false');
  });

  // The body never scrolls; each screen and its columns scroll by themselves.
  try { window.scrollTo(0, 0); } catch (e) { /* nothing to scroll */ }
  var shown = document.getElementById(id);
  if (shown && shown.classList.contains('screen')) {
    shown.scrollTop = 0;
    shown.querySelectorAll('.scroll').forEach(function (el) { el.scrollTop = 0; });
  }

  if (id === 'hoy') renderHoy();
  else if (id === 'diario') setDiaryMode(diaryMode);
  else if (id === 'estadisticas') renderEstadisticas();
  else if (id === 'ajustes') renderAjustes();
  else if (id === 'audios') renderAudios();
  else if (id === 'ensenanzas') renderEnsenanzas();
  else if (id === 'diccionario') renderDictSearch();

  if (id === 'ensenanzas') {
    setTimeout(function () {
      renderEnsenanzasSidebar();
      renderEnsenanzas();
    }, 80);
  }
}

// ---- Notices --------------------------------------------------------------
//
// What the user must learn about their journal at start (a damaged file set
// aside, a journal that cannot be used, a stored list that was hurt) stacks
// above the screens until they close it. A notice is { tone: 'warn' |
// 'alert', title, html, settings }: `html` is built with `esc` by whoever
// makes the notice, and `settings` adds a button to the settings screen.

var _notices = [];
var _noticeSeq = 0;

function showNotice(notice) {
  notice.id = ++_noticeSeq;
  _notices.push(notice);
  renderNotices();
  return notice.id;
}

function closeNotice(id) {
  _notices = _notices.filter(function (n) { return n.id !== id; });
  renderNotices();
}

var _NOTICE_ICON = {
  warn: '<svg class="sn-ico" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M12 3 4.5 6v5.5c0 4.4 3.1 8.1 7.5 9.5 4.4-1.4 7.5-5.1 7.5-9.5V6z"/><path d="M12 8.5v4.2M12 15.8v.1"/></svg>',
  alert: '<svg class="sn-ico" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M12 3.5 2.8 19.5h18.4z"/><path d="M12 10v4.2M12 17.1v.1"/></svg>'
};

function renderNotices() {
  var box = Document.prototype.getElementById.call(document, 'start-notices');
  if (!box) return;
  box.innerHTML = _notices.map(function (n) {
    var tone = n.tone === 'alert' ? 'alert' : 'warn';
    return '<div class="sn sn-' + tone + '" role="' + (tone === 'alert' ? 'alert' : 'status') + '" data-notice="' + n.id + '">' +
      _NOTICE_ICON[tone] +
      '<div class="sn-body"><p class="sn-title">' + esc(n.title) + '</p><p class="sn-text">' + n.html + '</p>' +
      (n.settings ? '<div class="sn-actions"><button type="button" class="sn-btn" onclick="go(\'ajustes\')">Ir a Ajustes</button></div>' : '') +
      '</div>' +
      '<button type="button" class="sn-close" onclick="closeNotice(' + n.id + ')" aria-label="Cerrar aviso" title="Cerrar aviso">' +
      '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true"><path d="M6 6l12 12M18 6 6 18"/></svg></button>' +
      '</div>';
  }).join('');
  box.hidden = _notices.length === 0;
}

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
    _keepInMemory();
    showNotice({
      tone: 'alert',
      title: 'Velune solo puede leer tu diario',
      html: 'No se puede escribir en el archivo del diario' + journal + reason + '. Puedes leer y buscar tus sueños y guardar una copia de seguridad en otro lugar desde Ajustes, ' +
        'pero Velune no guardará nada nuevo: lo que anotes ahora se perderá al cerrar la ventana. ' +
        'Cuando lo hayas resuelto, cierra Velune y vuelve a abrirlo.',
      settings: true
    });
  } else if (st.state === 'unusable') {
    _keepInMemory();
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

// ---- Start ----------------------------------------------------------------

(async function start() {
  await Promise.all([loadBaseDict(), loadArticles(), loadNubaria()]);
  await load();
  await _noticeJournalStatus();
  sayUnreadAtStart();
  // The sidebar draws the calendar and the profile control, whose functions
  // belong to the frame's script at the very end of the document.
  if (document.readyState === 'loading') {
    await new Promise(function (resolve) {
      document.addEventListener('DOMContentLoaded', resolve, { once: true });
    });
  }
  renderHoy();
  await restoreDraft();
  renderSidebar();
  await startFolderSync();
})();
