// Binaural sound player. One track plays at a time and keeps playing across
// screens, so its state lives here rather than in any screen.

var audioEl = null;
var audioPlaying = null;

function stopTrack() {
  if (audioEl) {
    try {
      audioEl.pause();
      audioEl.removeAttribute('src');
      audioEl.load();
    } catch (e) { /* the element is dropped either way */ }
    audioEl = null;
  }
  audioPlaying = null;
}

function renderAudios() {
  var body = document.getElementById('audios-body');
  if (!body) return;
  body.innerHTML = '<p class="lead">Los audios son sonidos binaurales. Se escuchan mejor con auriculares: el batido nace de la diferencia entre los dos oídos. Cada pista suena en streaming.</p>';
}
