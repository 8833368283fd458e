// The dream dictionary: the packed base entries and the user's own.

var referenceBase = [];

function _dictEntries(data) {
  var raw;
  if (Array.isArray(data)) {
    raw = data;
  } else if (data && typeof data === 'object') {
    raw = [];
    Object.keys(data).forEach(function (k) { if (Array.isArray(data[k])) raw = raw.concat(data[k]); });
  } else {
    throw new Error('formato no reconocido');
  }
  var out = [];
  raw.forEach(function (e) {
    if (e === null) throw new Error('entrada nula');
    if (typeof e !== 'object') return;
    var term = String(e.termino || e.title || '').trim();
    var text = String(e.texto || e.content || '').trim();
    if (term && text) out.push({ termino: term, texto: text });
  });
  return out;
}

async function loadBaseDict() {
  try {
    var res = await fetch('content/diccionario.json');
    if (!res.ok) throw new Error('HTTP ' + res.status);
    var entries = _dictEntries(await res.json());
    referenceBase = entries;
    console.log('Diccionario base:', entries.length, 'términos');
  } catch (e) {
    console.warn('Diccionario base no cargado:', e && e.message ? e.message : String(e));
  }
}

function renderDictSearch() {
  var box = document.getElementById('dict-results');
  if (!box) return;
  var total = referenceBase.length + reference.length;
  box.innerHTML = total
    ? '<p class="scr-note">' + total + ' términos</p>'
    : emptyHTML('El diccionario está vacío por ahora.');
}
