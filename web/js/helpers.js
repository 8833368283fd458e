// Shared helpers, loaded before every other module: escaping, the one way
// text is folded for searching, dates, counts, record readers, the page's own
// question dialog, the notices above the screens and the router.

function esc(s) {
  if (s === undefined || s === null) return '';
  return String(s)
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;');
}

// Lower case without accents, for every search: "arbol" finds "Árbol" and
// "rio" finds "río". The ñ is a letter of its own in Spanish, not an
// accented n ("año" is not "ano"), so it is kept. Typographic dashes,
// quotes and the ellipsis read as their keyboard forms, so either finds the
// other (and a folded text nearly always fits one byte per character).
var _KEYBOARD_FORMS = {
  '\u2010': '-', '\u2011': '-', '\u2012': '-', '\u2013': '-', '\u2014': '-', '\u2015': '-',
  '\u2018': "'", '\u2019': "'", '\u201a': "'", '\u201b': "'",
  '\u201c': '"', '\u201d': '"', '\u201e': '"', '\u201f': '"', '\u2026': '...'
};

// The keyboard form `fold` gives a typographic dash, quote or ellipsis;
// undefined for any other text.
function keyboardForm(ch) {
  return Object.prototype.hasOwnProperty.call(_KEYBOARD_FORMS, ch) ? _KEYBOARD_FORMS[ch] : undefined;
}

function fold(s) {
  return String(s === undefined || s === null ? '' : s).toLowerCase().normalize('NFC')
    .replace(/ñ/g, '\u0001')
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/\u0001/g, 'ñ')
    .replace(/[\u2010-\u2015\u2018-\u201f\u2026]/g, function (c) { return _KEYBOARD_FORMS[c]; });
}

// "1 sueño", "3 sueños".
function countWord(n, one, many) {
  return n + ' ' + (n === 1 ? one : many);
}

function errorText(e) {
  return e && typeof e.message === 'string' ? e.message : String(e);
}

// ---- Records read from elsewhere ------------------------------------------
//
// Records may come from backups made elsewhere, so fields are read through
// these: a wrong-typed field reads as absent.

function isRecord(v) {
  return v !== null && typeof v === 'object' && !Array.isArray(v);
}

function numOf(v) { return typeof v === 'number' && isFinite(v) ? v : 0; }

function namesOf(v) {
  return Array.isArray(v) ? v.filter(function (n) { return typeof n === 'string' && n.trim() !== ''; }) : [];
}

function isoOf(v) { return typeof v === 'string' && /^\d{4}-\d{2}-\d{2}$/.test(v) ? v : ''; }

// Members that would reach an object's prototype, dropped from every parsed
// file the user hands in.
var UNSAFE_MEMBERS = ['__proto__', 'constructor', 'prototype'];

function isUnsafeMember(k) {
  return UNSAFE_MEMBERS.indexOf(k) !== -1;
}

// A copy of a parsed JSON value without any prototype-reaching member.
function cleanJSON(v) {
  if (Array.isArray(v)) return v.map(cleanJSON);
  if (!isRecord(v)) return v;
  var out = {};
  Object.keys(v).forEach(function (k) {
    if (!isUnsafeMember(k)) out[k] = cleanJSON(v[k]);
  });
  return out;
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

// ---- Dates ----------------------------------------------------------------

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

function daysInMonth(y, m) {
  return m === 2 ? (y % 4 === 0 && (y % 100 !== 0 || y % 400 === 0) ? 29 : 28) : [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][m - 1];
}

// The date of a record when it names a real calendar day ("2025-02-30" does
// not), otherwise ''. Counting by month and filtering by month both read
// dates through here, so they always agree on which dreams belong where.
function calendarISO(v) {
  if (!isoOf(v)) return '';
  var m = Number(v.slice(5, 7));
  var d = Number(v.slice(8, 10));
  return m >= 1 && m <= 12 && d >= 1 && d <= daysInMonth(Number(v.slice(0, 4)), m) ? v : '';
}

var MESES = ['enero', 'febrero', 'marzo', 'abril', 'mayo', 'junio', 'julio', 'agosto',
  'septiembre', 'octubre', 'noviembre', 'diciembre'];

// A month "YYYY-MM" in words: "marzo de 2025".
function monthLabel(ym) {
  return MESES[Number(ym.slice(5, 7)) - 1] + ' de ' + Number(ym.slice(0, 4));
}

// ---- Actions ----------------------------------------------------------------
//
// Markup never carries script: a control says what it does in data. A click
// on an element with data-action="name" (its argument, if any, in data-arg),
// typing into one with data-input="name", a change of one with
// data-change="name" and Enter in one with data-enter="name" each run
// table[name](element, event). Each screen binds its table once, to its own
// region, so the script policy needs no inline script at all.

// The attributes of a control that runs `name` with the text `arg`.
function actionAttrs(name, arg) {
  return ' data-action="' + esc(name) + '"' + (arg === undefined || arg === null ? '' : ' data-arg="' + esc(arg) + '"');
}

// Binds `table` to the element with id `id`, once the document is parsed.
function onActions(id, table) {
  var bind = function () {
    var root = document.getElementById(id);
    if (!root) return;
    var run = function (attr, ev) {
      var el = ev.target && ev.target.closest ? ev.target.closest('[' + attr + ']') : null;
      if (!el || !root.contains(el)) return;
      var name = el.getAttribute(attr);
      if (Object.prototype.hasOwnProperty.call(table, name)) table[name](el, ev);
    };
    root.addEventListener('click', function (ev) { run('data-action', ev); });
    root.addEventListener('input', function (ev) { run('data-input', ev); });
    root.addEventListener('change', function (ev) { run('data-change', ev); });
    root.addEventListener('keydown', function (ev) {
      if (ev.key === 'Enter' && !ev.isComposing) run('data-enter', ev);
    });
  };
  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', bind, { once: true });
  else bind();
}

// ---- The page's own question dialog ---------------------------------------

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

onActions('start-notices', {
  go: function (el) { go(el.dataset.arg); },
  'close-notice': function (el) { closeNotice(Number(el.dataset.arg)); }
});

function renderNotices() {
  var box = Document.prototype.getElementById.call(document, 'start-notices');
  if (!box) return;
  box.innerHTML = _notices.map(function (n) {
    var tone = n.tone === 'alert' ? 'alert' : 'warn';
    return '<div class="sn sn-' + tone + '" role="' + (tone === 'alert' ? 'alert' : 'status') + '" data-notice="' + n.id + '">' +
      _NOTICE_ICON[tone] +
      '<div class="sn-body"><p class="sn-title">' + esc(n.title) + '</p><p class="sn-text">' + n.html + '</p>' +
      (n.settings ? '<div class="sn-actions"><button type="button" class="sn-btn"' + actionAttrs('go', 'ajustes') + '>Ir a Ajustes</button></div>' : '') +
      '</div>' +
      '<button type="button" class="sn-close"' + actionAttrs('close-notice', n.id) + ' aria-label="Cerrar aviso" title="Cerrar aviso">' +
      '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" aria-hidden="true"><path d="M6 6l12 12M18 6 6 18"/></svg></button>' +
      '</div>';
  }).join('');
  box.hidden = _notices.length === 0;
}

// ---- Router ---------------------------------------------------------------

// The top bar tags two buttons by what they open rather than by screen id.
var _NAV_TAG = { audios: 'sonidos-tab', ensenanzas: 'aprender' };

// Whether the screen `id` is the one shown.
function screenShown(id) {
  var el = document.getElementById(id);
  return !!(el && el.classList.contains('active'));
}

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
  else if (id === 'diario') setDiaryMode();
  else if (id === 'estadisticas') renderEstadisticas();
  else if (id === 'ajustes') renderAjustes();
  else if (id === 'audios') renderAudios();
  else if (id === 'ensenanzas') {
    renderEnsenanzasSidebar();
    renderEnsenanzas();
  } else if (id === 'diccionario') renderDictSearch();
}

