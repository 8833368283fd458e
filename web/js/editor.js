// Dream editor and palettes, and the settings screen's journal controls.

function renderStats() {
  var el = document.getElementById('data-stat');
  if (!el) return;
  el.textContent = dreams.length + ' sueños · ' + symbols.length + ' símbolos · ' + people.length + ' personajes';
}

async function renderAjustes() {
  renderStats();
  await renderProfilesUI();
}
