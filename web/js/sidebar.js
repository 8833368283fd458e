// The sidebar: the calendar, the summary counts, the natures and the elements.

// The summary counts the whole journal: while its older dreams are still
// being read it says so, and it is drawn again once they are all in.
document.addEventListener('journal-loading', function () {
  var note = document.querySelector('#pano-grid .pano-loading');
  if (journalLoading && note) note.textContent = journalLoadingText();
  else if (!journalLoading) renderSidebar();
});

// Always in view, so drawn again whenever the journal changed underneath.
document.addEventListener('journal-changed', function () { renderSidebar(); });

function renderSidebar() {
  renderSidebarCal();
  renderSidebarContadores();
  renderSidebarTipos();
  renderSidebarElementos();
  renderProfilesUI();
}

// Counted over the whole journal, whatever the diary's filters. A dream with
// no oneiric type set carries the "Sueño" badge on its card, so it counts as
// one here too.
function renderSidebarContadores() {
  var grid = document.getElementById('pano-grid');
  if (!grid) return;
  if (journalLoading) {
    grid.innerHTML = '<p class="pano-loading" role="status">' + esc(journalLoadingText()) + '</p>';
    return;
  }
  var n = _journalCounts();
  // The second cell counts one type of experience, like the two after it:
  // its label and tooltip say so, so it never reads as every dream.
  var cells = [
    ['Noches', n.all, 'var(--bone)', 'Sueños anotados en total'],
    ['Tipo sueño', n.plain, 'var(--ember-soft)', 'Sueños de tipo «Sueño» o sin tipo marcado'],
    ['Astrales', n.flag.astral, 'var(--aqua)', 'Sueños de tipo «Viaje astral»'],
    ['Visión', n.flag.vision, 'var(--vision)', 'Sueños de tipo «Visión»']
  ];
  grid.innerHTML = cells.map(function (c) {
    return '<div class="pano-cell" style="color:' + c[2] + '" title="' + c[3] + '">' +
      '<span class="pano-l">' + c[0] + '</span><span class="pano-n">' + c[1] + '</span></div>';
  }).join('');
}

// Every count of the summary in one pass over the journal.
function _journalCounts() {
  var flags = TIPOS_ONIRICOS.concat(NATURALEZAS).map(function (t) { return t.key; });
  var n = { all: 0, plain: 0, flag: {}, tipo5: {} };
  flags.forEach(function (k) { n.flag[k] = 0; });
  TIPOS5.forEach(function (t) { n.tipo5[t.key] = 0; });
  for (var i = 0; i < dreams.length; i++) {
    var d = dreams[i];
    if (!isRecord(d)) continue;
    n.all++;
    var typed = false;
    for (var j = 0; j < flags.length; j++) {
      if (d[flags[j]] === true) {
        n.flag[flags[j]]++;
        if (j < TIPOS_ONIRICOS.length) typed = true;
      }
    }
    if (!typed || d.sueno === true) n.plain++;
    if (typeof d.tipo5 === 'string' && Object.prototype.hasOwnProperty.call(n.tipo5, d.tipo5)) n.tipo5[d.tipo5]++;
  }
  return n;
}

// Paired with NATURALEZAS by position.
// `text` colours the count: a token that reads on the theme's ground.
var _SB_NATURE = [
  { flag: 'karmicos', dot: 'var(--rose)', glow: 'rgba(224,146,143,.7)', text: 'var(--rose)' },
  { flag: 'luminosos', dot: 'var(--ember-soft)', glow: 'rgba(240,168,80,.7)', text: 'var(--ember-soft)' },
  { flag: 'recurrentes', dot: '#a55eea', glow: 'rgba(165,94,234,.7)', text: 'var(--vision)' },
  { flag: 'pesadillas', dot: '#c45c5c', glow: 'rgba(196,92,92,.7)', text: 'var(--pesadilla)' }
];

function _sbLink(action, arg, dot, glow, labelHTML, n, color, name) {
  var count = n === 1 ? '1 sueño' : n + ' sueños';
  return '<button type="button" class="sb-link" aria-label="' + esc(name + ': ' + count) + '"' + actionAttrs(action, arg) + '>' +
    '<span class="sb-dot" style="background:' + dot + ';box-shadow:0 0 7px 1px ' + glow + '"></span>' +
    '<span class="sb-label">' + labelHTML + '</span>' +
    '<span class="sb-count" style="color:' + color + '">' + (n ? n : '') + '</span></button>';
}

function renderSidebarTipos() {
  var box = document.getElementById('sb-tipos');
  if (!box) return;
  if (journalLoading) {
    box.innerHTML = '';
    return;
  }
  var counts = _journalCounts();
  box.innerHTML = NATURALEZAS.map(function (nat, i) {
    var s = _SB_NATURE[i];
    var n = counts.flag[nat.key];
    return _sbLink('by-nature', s.flag, s.dot, s.glow, esc(nat.label), n, s.text, nat.label);
  }).join('');
}

// A nature link starts the diary afresh: every other filter is cleared.
function sbFilterNature(flag) {
  openDiaryOn({ flag: flag });
}

function renderSidebarElementos() {
  var box = document.getElementById('sb-elementos');
  if (!box) return;
  if (journalLoading) {
    box.innerHTML = '';
    return;
  }
  var counts = _journalCounts();
  box.innerHTML = TIPOS5.map(function (t) {
    var n = counts.tipo5[t.key];
    var label = esc(t.name) + ' <span class="sb-meta">· ' + esc(t.element) + '</span>';
    return _sbLink('by-element', t.key, 'var(' + t.cvar + ')', 'var(' + t.cvar + '-bd)', label, n,
      'var(' + t.cvar + ')', t.name + ' · ' + t.element);
  }).join('');
}

// ---- The calendar ------------------------------------------------------------

// The shown month and the today mark come from the same clock as todayISO,
// so the marked day is always in the month "hoy" returns to.
var sbYear = Number(todayISO().slice(0, 4));
var sbMonth = Number(todayISO().slice(5, 7)) - 1;
var _SB_MONTHS = ['Ene', 'Feb', 'Mar', 'Abr', 'May', 'Jun', 'Jul', 'Ago', 'Sep', 'Oct', 'Nov', 'Dic'];
var _SB_DOW = ['L', 'M', 'X', 'J', 'V', 'S', 'D'];
var _sbDayName = null;
function initSidebarCal() {
  var today = todayISO();
  sbYear = Number(today.slice(0, 4));
  sbMonth = Number(today.slice(5, 7)) - 1;
  renderSidebarCal();
}
function renderSidebarCal() {
  var box = document.getElementById('sidebar-cal');
  if (!box) return;
  var startDow = (new Date(sbYear, sbMonth, 1).getDay() + 6) % 7;
  var daysInMonth = new Date(sbYear, sbMonth + 1, 0).getDate();
  var today = todayISO();
  var pad = function (n, w) { return String(n).padStart(w, '0'); };
  var prefix = pad(sbYear, 4) + '-' + pad(sbMonth + 1, 2) + '-';
  var perDay = {};
  for (var k = 0; k < dreams.length; k++) {
    var d = dreams[k];
    if (!d || typeof d.date !== 'string' || d.date.length !== 10 || d.date.lastIndexOf(prefix, 0) !== 0) continue;
    var dd = d.date.slice(8);
    if (!/^\d\d$/.test(dd)) continue;
    perDay[Number(dd)] = (perDay[Number(dd)] || 0) + 1;
  }
  var step = function (text, label, fn) {
    return '<button type="button" title="' + label + '" aria-label="' + label + '"' + actionAttrs('calendar', fn) + '>' + text + '</button>';
  };
  var html = '<div class="sbc-head"><div class="sbc-title" aria-live="polite">' + _SB_MONTHS[sbMonth] +
    '<span class="sbc-year">' + sbYear + '</span></div><div class="sbc-nav">' +
    step('‹‹', 'Año anterior', 'sbPrevYear') + step('‹', 'Mes anterior', 'sbPrevMonth') +
    step('hoy', 'Hoy', 'sbToday') + step('›', 'Mes siguiente', 'sbNextMonth') +
    step('››', 'Año siguiente', 'sbNextYear') +
    '</div></div><table class="sbc-table"><thead><tr>' +
    _SB_DOW.map(function (d) { return '<th scope="col">' + d + '</th>'; }).join('') + '</tr></thead><tbody><tr>';
  for (var i = 0; i < startDow; i++) html += '<td></td>';
  for (var day = 1; day <= daysInMonth; day++) {
    var iso = pad(sbYear, 4) + '-' + pad(sbMonth + 1, 2) + '-' + pad(day, 2);
    var n = perDay[day] || 0;
    var cls = 'sbc-day' + (iso === today ? ' is-today' : '') + (n ? ' has-dream' : '');
    var current = iso === today ? ' aria-current="date"' : '';
    if (n) {
      // Read out as a whole date, not a bare number.
      if (!_sbDayName) _sbDayName = new Intl.DateTimeFormat('es-ES', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' });
      var label = _sbDayName.format(new Date(sbYear, sbMonth, day)) +
        ': ' + (n === 1 ? '1 sueño' : n + ' sueños');
      html += '<td><button type="button" class="' + cls + '"' + current + ' aria-label="' + esc(label) +
        '"' + actionAttrs('calendar-day', iso) + '>' + day + '</button></td>';
    } else {
      html += '<td><button type="button" class="' + cls + '"' + current + ' tabindex="-1" aria-disabled="true">' + day + '</button></td>';
    }
    if ((startDow + day) % 7 === 0 && day < daysInMonth) html += '</tr><tr>';
  }
  var trailing = (7 - ((startDow + daysInMonth) % 7)) % 7;
  for (var j = 0; j < trailing; j++) html += '<td></td>';
  html += '</tr></tbody></table>';
  box.innerHTML = html;
}
function _sbShift(months) {
  var d = new Date(sbYear, sbMonth + months, 1);
  sbYear = d.getFullYear();
  sbMonth = d.getMonth();
  renderSidebarCal();
}
function sbPrevMonth() { _sbShift(-1); }
function sbNextMonth() { _sbShift(1); }
function sbPrevYear() { _sbShift(-12); }
function sbNextYear() { _sbShift(12); }
function sbToday() { initSidebarCal(); }
function sbSelectDay(iso) { filterByDay(iso); }

var _SB_STEPS = { sbPrevYear: sbPrevYear, sbPrevMonth: sbPrevMonth, sbToday: sbToday, sbNextMonth: sbNextMonth, sbNextYear: sbNextYear };

onActions('sidebar', {
  calendar: function (el) { _SB_STEPS[el.dataset.arg](); },
  'calendar-day': function (el) { sbSelectDay(el.dataset.arg); },
  'by-nature': function (el) { sbFilterNature(el.dataset.arg); },
  'by-element': function (el) { filterByTipo5(el.dataset.arg); }
});
