// Sidebar summary and the settings screen's profile block.

// The summary counts the whole journal: while its older dreams are still
// being read it says so, and it is drawn again once they are all in.
document.addEventListener('journal-loading', function () {
  var note = document.querySelector('#pano-grid .pano-loading');
  if (journalLoading && note) note.textContent = journalLoadingText();
  else if (!journalLoading) renderSidebar();
});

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
    if (!_isRecord(d)) continue;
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

function _sbLink(onclick, dot, glow, labelHTML, n, color, name) {
  var count = n === 1 ? '1 sueño' : n + ' sueños';
  return '<button type="button" class="sb-link" aria-label="' + esc(name + ': ' + count) + '" onclick="' + onclick + '">' +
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
    return _sbLink("sbFilterNature('" + s.flag + "')", s.dot, s.glow, esc(nat.label), n, s.text, nat.label);
  }).join('');
}

// A nature link starts the diary afresh: every other filter is cleared.
function sbFilterNature(flag) {
  Object.keys(filter).forEach(function (k) { filter[k] = false; });
  filter[flag] = true;
  var input = document.getElementById('search');
  if (input) input.value = '';
  diaryMode = 'list';
  go('diario');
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
    return _sbLink("filterByTipo5('" + t.key + "')", 'var(' + t.cvar + ')', 'var(' + t.cvar + '-bd)', label, n,
      'var(' + t.cvar + ')', t.name + ' · ' + t.element);
  }).join('');
}

function _profileDisplayName(name) {
  return name === 'default' ? 'Principal' : name;
}

// Choosing the profile already active changes nothing: no reload, no
// detached editor, no trip to the Today screen.
function chooseProfile(name) {
  if (name === activeProfile) return Promise.resolve();
  return switchProfile(name);
}

async function renderProfilesUI() {
  var box = document.getElementById('profiles-ui');
  if (box) {
    var list = await getProfileList();
    var n = journalLoading ? journalLoading.total : dreams.length;
    var html = '<div class="profile-chips">' + list.map(function (name) {
      var on = name === activeProfile;
      return '<button type="button" class="profile-chip' + (on ? ' on' : '') + '" aria-pressed="' + (on ? 'true' : 'false') + '" onclick="chooseProfile(\'' + js(name) + '\')">' +
        '<span class="pc-dot"></span>' + esc(_profileDisplayName(name)) +
        (on ? '<span class="pc-act">· activo</span>' : '') + '</button>';
    }).join('') + '</div>' +
      '<div class="addsym"><input id="new-profile-input" type="text" placeholder="Nombre del nuevo perfil…" aria-label="Nombre del nuevo perfil" ' +
      'onkeydown="if(event.key===\'Enter\')createProfile(this.value)">' +
      '<button type="button" onclick="createProfile(document.getElementById(\'new-profile-input\').value)">Crear</button></div>';
    if (activeProfile !== 'default') {
      html += '<button type="button" class="btn danger profile-del" onclick="deleteProfile(\'' + js(activeProfile) + '\')">Borrar perfil «' + esc(activeProfile) + '»</button>';
    }
    html += '<p class="profile-line">Perfil activo: <b>' + esc(_profileDisplayName(activeProfile)) + '</b> · ' +
      _countWord(n, 'sueño', 'sueños') + '</p>';
    box.innerHTML = html;
  }
  renderTopbarProfile();
}
