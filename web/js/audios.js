// Binaural sound player. One track plays at a time and keeps playing across
// screens, so its state lives here rather than in any screen.

var TRACKS = [
  { id: 'alpha', name: 'Relajación consciente', onda: 'Alfa', batido: '10 Hz', rango: '250–260 Hz', cvar: '--paz',
    desc: 'Para entrar en duermevela y meditación ligera. Imaginación, calma alerta.' },
  { id: 'theta-alto', name: 'Viajes astrales', onda: 'Theta alto', batido: '7 Hz', rango: '210–217 Hz', cvar: '--aqua',
    desc: 'El umbral entre theta y alfa: una calma honda para sostener la atención mientras te duermes.' },
  { id: 'delta-2', name: 'Sueño profundo', onda: 'Delta', batido: '2 Hz', rango: '100–102 Hz', cvar: '--exp',
    desc: 'Un batido lento y grave para relajarte al final del día, antes de dormir.' }
];

// The default tracks are made by the desktop host on request, under the
// application's own scheme, so they sound without any server.
var AUDIO_BASE = 'velune://localhost/sonidos/';
var DEFAULT_TRACKS = {
  'alpha': AUDIO_BASE + 'alpha-250-260.mp3',
  'theta-alto': AUDIO_BASE + 'theta-alto-210-217.mp3',
  'delta-2': AUDIO_BASE + 'delta-100-102.mp3'
};
var _TRACK_PLACEHOLDER = 'https://tu-web.example/audios/';

var audioEl = null;
var audioPlaying = null;

var _trackBlobUrl = null;     // the address the playing default track was handed
var _trackFadeTimer = null;
var _TRACK_FADE_MS = 2500;    // a soft start: no tone bursts in at full volume

// Link saves whose write failed, for the settings record they belong to. The
// link still applies while the page runs, but the user must know it is not
// stored.
var _linkSaveSeq = 0;
var _linkFailed = { cfg: null, ids: {} };

function _own(map, key) {
  return !!map && typeof map === 'object' && Object.prototype.hasOwnProperty.call(map, key);
}

function trackUrl(id) {
  var urls = cfg ? cfg.trackUrls : null;
  var mine = _own(urls, id) && typeof urls[id] === 'string' ? urls[id].trim() : '';
  if (mine) return mine;
  return _own(DEFAULT_TRACKS, id) ? DEFAULT_TRACKS[id] : '';
}

function _trackById(id) {
  return TRACKS.find(function (t) { return t.id === id; });
}

var _ICON_PLAY = '<svg viewBox="0 0 24 24" aria-hidden="true"><path d="M8 5.5v13l11-6.5z" fill="currentColor"/></svg>';
var _ICON_PAUSE = '<svg viewBox="0 0 24 24" aria-hidden="true"><rect x="6.5" y="5.5" width="4" height="13" rx="1" fill="currentColor"/><rect x="13.5" y="5.5" width="4" height="13" rx="1" fill="currentColor"/></svg>';

// The link the user gave for a track, or '' while the included sound plays.
function ownTrackUrl(id) {
  var link = trackUrl(id);
  return _own(DEFAULT_TRACKS, id) && link === DEFAULT_TRACKS[id] ? '' : link;
}

function trackHTML(t) {
  var link = trackUrl(t.id);
  var own = ownTrackUrl(t.id);
  var playing = audioPlaying === t.id;
  var failed = _linkFailed.cfg === cfg && _linkFailed.ids[t.id];
  var nameId = 'track-name-' + t.id;
  var button = link
    ? '<button type="button" class="track-play" aria-label="' + (playing ? 'Pausar' : 'Reproducir') + '"' +
      ' aria-pressed="' + (playing ? 'true' : 'false') + '" aria-describedby="' + nameId + '"' +
      actionAttrs('track', t.id) + '>' + (playing ? _ICON_PAUSE : _ICON_PLAY) + '</button>'
    : '<button type="button" class="track-play off" aria-label="Reproducir" aria-pressed="false"' +
      ' aria-describedby="' + nameId + '" disabled>' + _ICON_PLAY + '</button>';
  return '<div class="track-card' + (playing ? ' playing' : '') + '" data-track="' + esc(t.id) + '" style="--track: var(' + t.cvar + ')">' +
    button +
    '<div class="track-info">' +
      '<div class="track-name" id="' + nameId + '">' + esc(t.name) + '</div>' +
      '<div class="track-meta"><span class="track-onda">' + esc(t.onda) + '</span> · batido ' + esc(t.batido) + ' · ' + esc(t.rango) + '</div>' +
      // The included tones have an address only this program understands;
      // the card names what plays instead.
      '<div class="track-source">' + (own ? 'Tu enlace de mp3' : link ? 'Sonido incluido' : 'Sin sonido') + '</div>' +
      '<p class="track-desc">' + esc(t.desc) + '</p>' +
      '<details class="track-link"' + (failed ? ' open' : '') + '>' +
        '<summary>' + (link ? 'Cambiar enlace' : 'Pegar enlace del mp3') + '</summary>' +
        '<div class="track-link-row">' +
          '<input type="text" id="url-' + esc(t.id) + '" inputmode="url" spellcheck="false" autocomplete="off"' +
          ' aria-label="Enlace del mp3 de ' + esc(t.name) + '"' +
          ' placeholder="' + esc(_TRACK_PLACEHOLDER + t.id + '.mp3') + '" value="' + esc(own) + '">' +
          '<button type="button" class="btn ghost"' + actionAttrs('track-url', t.id) + '>Guardar</button>' +
        '</div>' +
        (own && _own(DEFAULT_TRACKS, t.id) ? '<p class="track-hint">Deja el campo vacío y pulsa Guardar para volver al sonido incluido.</p>' : '') +
        (failed ? '<p class="track-status" role="alert">No se pudo guardar el enlace: solo se usará hasta que cierres Velune.</p>' : '') +
      '</details>' +
    '</div>' +
  '</div>';
}

// A redraw can come while the user is typing a link (a track that fails to
// load redraws the list): open editors, their unsaved text and the caret
// survive it. `_closeEditorOf` names the one editor a save closes.
var _closeEditorOf = null;

function _editorState(body) {
  var kept = {};
  body.querySelectorAll('.track-card').forEach(function (card) {
    var id = card.getAttribute('data-track');
    var details = card.querySelector('details');
    var field = card.querySelector('input');
    if (!details || !field || id === _closeEditorOf) return;
    kept[id] = {
      open: details.open,
      value: field.value !== field.defaultValue ? field.value : null,
      focus: document.activeElement === field ? [field.selectionStart, field.selectionEnd] : null
    };
  });
  return kept;
}

function _restoreEditors(body, kept) {
  Object.keys(kept).forEach(function (id) {
    var card = body.querySelector('.track-card[data-track="' + id + '"]');
    if (!card) return;
    var details = card.querySelector('details');
    var field = card.querySelector('input');
    var k = kept[id];
    if (k.open) details.open = true;
    if (k.value !== null) field.value = k.value;
    if (k.focus) {
      field.focus();
      try { field.setSelectionRange(k.focus[0], k.focus[1]); } catch (e) { /* caret stays at the end */ }
    }
  });
}

function renderAudios() {
  var body = document.getElementById('audios-body');
  if (!body) return;
  var kept = _editorState(body);
  _closeEditorOf = null;
  body.innerHTML = '<p class="lead">Las tres pistas se generan en tu ordenador y suenan en bucle hasta que las detienes. Si pegas el enlace de un mp3 propio, esa pista suena desde internet.</p>' +
    '<div class="track-list">' + TRACKS.map(trackHTML).join('') + '</div>';
  _restoreEditors(body, kept);
}

// A media element cannot load the application's own scheme, while the same
// bytes fetched by the page play from a blob: address.
function _isAppAddress(link) {
  return /^velune:/i.test(link);
}

// The element ended or cannot play: the card must not go on showing a pause
// sign over silence. No message: the play sign says it.
function _trackStopped(el) {
  if (audioEl !== el) return;
  stopTrack();
  renderAudios();
}

function _startPlaying(el) {
  var started;
  try {
    started = el.play();
  } catch (e) {
    started = Promise.reject(e);
  }
  if (started && typeof started.then === 'function') {
    started.then(null, function () { _trackStopped(el); });
  }
}

function _fadeIn(el) {
  if (audioEl !== el || _trackFadeTimer) return;
  var begun = Date.now();
  _trackFadeTimer = setInterval(function () {
    var f = Math.min(1, (Date.now() - begun) / _TRACK_FADE_MS);
    try { el.volume = f * f; } catch (e) { f = 1; }
    if (f >= 1) {
      clearInterval(_trackFadeTimer);
      _trackFadeTimer = null;
    }
  }, 50);
}

function toggleTrack(id) {
  if (audioPlaying === id) {
    stopTrack();
    renderAudios();
    return;
  }
  stopTrack();
  var link = trackUrl(id);
  if (!link || !_trackById(id)) {
    renderAudios();
    return;
  }
  var el = new Audio();
  el.loop = true;
  el.preload = 'auto';
  el.addEventListener('error', function () { _trackStopped(el); });
  el.addEventListener('ended', function () { _trackStopped(el); });
  try { el.volume = 0; } catch (e) { /* the default volume then */ }
  el.addEventListener('playing', function () { _fadeIn(el); });
  audioEl = el;
  audioPlaying = id;
  if (_isAppAddress(link)) {
    fetch(link).then(function (res) {
      if (!res.ok) throw new Error('HTTP ' + res.status);
      return res.blob();
    }).then(function (blob) {
      if (audioEl !== el) return;
      _trackBlobUrl = URL.createObjectURL(blob);
      el.src = _trackBlobUrl;
      _startPlaying(el);
    }).then(null, function () { _trackStopped(el); });
  } else {
    el.src = link;
    _startPlaying(el);
  }
  renderAudios();
}

function stopTrack() {
  if (_trackFadeTimer) {
    clearInterval(_trackFadeTimer);
    _trackFadeTimer = null;
  }
  if (audioEl) {
    var el = audioEl;
    audioEl = null;
    try {
      el.pause();
      el.removeAttribute('src');
      el.load();
    } catch (e) { /* the element is dropped either way */ }
  }
  if (_trackBlobUrl) {
    try { URL.revokeObjectURL(_trackBlobUrl); } catch (e) { /* already gone */ }
    _trackBlobUrl = null;
  }
  audioPlaying = null;
}

function setTrackUrl(id) {
  var field = document.getElementById('url-' + id);
  if (!field || !_trackById(id)) return;
  var typed = String(field.value).trim();
  // A link equal to the built-in one is stored empty, so the default keeps
  // applying if it ever changes.
  if (_own(DEFAULT_TRACKS, id) && typed === DEFAULT_TRACKS[id]) typed = '';
  if (!cfg.trackUrls || typeof cfg.trackUrls !== 'object' || Array.isArray(cfg.trackUrls)) cfg.trackUrls = {};
  cfg.trackUrls[id] = typed;

  var seq = ++_linkSaveSeq;
  var owner = cfg;
  var written = saveCfg();
  if (audioPlaying === id) stopTrack();
  _closeEditorOf = id;
  renderAudios();

  Promise.resolve(written).then(function (ok) { return ok !== false; }, function () { return false; })
    .then(function (ok) {
      // The whole record is written each time, so the latest write speaks
      // for every link saved before it.
      if (seq !== _linkSaveSeq || owner !== cfg) return;
      if (_linkFailed.cfg !== cfg) _linkFailed = { cfg: cfg, ids: {} };
      if (ok) {
        if (!Object.keys(_linkFailed.ids).length) return;
        _linkFailed.ids = {};
      } else {
        _linkFailed.ids[id] = true;
      }
      renderAudios();
    });
}

// Another profile's lists: nothing of the one left keeps playing, and its
// links are drawn when the screen is shown.
document.addEventListener('journal-changed', function (ev) {
  if (ev.detail && ev.detail.profileChanged) stopTrack();
  if (screenShown('audios')) renderAudios();
});

onActions('audios', {
  track: function (el) { toggleTrack(el.dataset.arg); },
  'track-url': function (el) { setTrackUrl(el.dataset.arg); }
});
