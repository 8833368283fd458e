// The book "Nubaria entre sueños": its levels, its eight chapters and the
// nightly intention chosen from its exercises.

var ENS_LEVEL_ORDER = ['karmico', 'lucido', 'luminoso'];

var ENS_CONTENT = {
  karmico: {
    title: 'Nivel I · Kármico',
    short: 'I · Kármico',
    intro: 'Los sueños kármicos son el espejo de tu mente tal cual está. No hay control, solo proyección. Aquí aprendemos a recordar, interpretar y purificar lo que emerge.',
    cards: [
      { key: 'nub-mirada', type: 'lectura', title: 'La mirada interior', sub: 'Los sueños como espejo, portal y puerta a la Luz Clara.' },
      { key: 'nub-transicion-final', type: 'lectura', title: 'La transición final', sub: 'Los sueños como entrenamiento para morir conscientes.' },
      { key: 'nub-liberacion', type: 'lectura', title: 'Liberación', sub: 'Soltar el apego, vivir sin remordimientos, abrir el corazón.' },
      { key: 'nub-transicion-sueno', type: 'lectura', title: 'La transición del sueño', sub: 'Postura, lugar, horario y diario: la base práctica.' },
      { key: 'recordar', type: 'ejercicio', title: 'Ejercicio: Recordar los sueños', sub: 'No te muevas al despertar. Escribe antes de encender la luz.' },
      { key: 'interpretar', type: 'ejercicio', title: 'Ejercicio: Interpretar un sueño', sub: 'Los tres niveles de lectura: Yo, contexto y símbolo.' }
    ]
  },
  lucido: {
    title: 'Nivel II · Lúcido',
    short: 'II · Lúcido',
    intro: 'Tomar consciencia dentro del sueño es el primer paso hacia la libertad. Aquí entrenamos la mente para dirigirla, observarla y conocernos a través de ella.',
    cards: [
      { key: 'nub-trabajando', type: 'ejercicio', title: 'Trabajando en los sueños', sub: 'Control, intención, valores, tiempo y transformación. Cada ejercicio es una noche.' },
      { key: 'nub-desdoblamiento', type: 'lectura', title: 'Desdoblamiento', sub: 'El cuerpo astral, el alto y bajo astral, y cómo regresar.' },
      { key: 'nub-despertar', type: 'lectura', title: 'Despertar', sub: 'El arte de abrir los ojos con la misma consciencia con la que se soñó.' },
      { key: 'intencion-noche', type: 'ejercicio', title: 'Intención de la noche', sub: 'Elige un ejercicio antes de dormir y practícalo en el sueño.' }
    ]
  },
  luminoso: {
    title: 'Nivel III · Luminoso',
    short: 'III · Luminoso',
    intro: 'Los sueños luminosos son experiencias de transformación, reconciliación y elevación. Nos hablan de sabiduría y nos conectan con algo más amplio que nosotros mismos.',
    cards: [
      { key: 'nub-interpretacion', type: 'lectura', title: 'La interpretación de los sueños', sub: 'Tres niveles de lectura: el Yo, el contexto y el símbolo.' },
      { key: 'ondas', type: 'lectura', title: 'Las ondas cerebrales', sub: 'De gamma a delta: por dónde se mueve la consciencia.' },
      { key: 'meditacion', type: 'ejercicio', title: 'Meditación para dormir', sub: 'Suelta el cuerpo, aquieta la mente y cruza el umbral con consciencia.' },
      { key: 'art-lugar', type: 'ejercicio', title: 'Preparar el lugar', sub: 'El entorno importa. Oscuridad, silencio e intención clara.' }
    ]
  }
};

// Two level cards name neither a chapter nor a catalogue item; they lead to
// the chapter and the picker that hold what their titles promise.
var ENS_CARD_ROUTES = {
  interpretar: 'nub-interpretacion',
  'intencion-noche': 'nub-trabajando'
};

// The chapters, in book order, read from content/nubaria.json.
var NUBARIA = [];

async function loadNubaria() {
  NUBARIA = (await loadContent('content/nubaria.json')).map(function (c) {
    return { key: c.key, title: c.title, sub: c.sub, body: contentHTML(c.body) };
  });
}

function nubariaItem(key) {
  return NUBARIA.find(function (c) { return c.key === key; });
}

// The exercises of "Trabajando en los sueños": every item of an unordered
// list in its text, read from an inert parse, longer than ten characters.
function nubariaExercises() {
  var chapter = nubariaItem('nub-trabajando');
  if (!chapter) return [];
  var parsed = new DOMParser().parseFromString(chapter.body, 'text/html');
  var out = [];
  parsed.querySelectorAll('ul li').forEach(function (li) {
    var text = (li.textContent || '').trim();
    if (text.length > 10) out.push(text);
  });
  return out;
}

// ---- The nightly intention --------------------------------------------------
// One record per night, { fecha, texto, estado }, shared by every profile and
// outside backups; kept in the journal (see intenciones.js).

// The calendar date before an ISO date. The arithmetic runs on the date alone,
// in UTC, so a change of daylight saving time cannot skip or repeat a day.
function _isoDayBefore(iso) {
  var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!m) return '';
  var t = Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) - 86400000;
  return new Date(t).toISOString().slice(0, 10);
}

function _readIntencion(fecha) {
  return intencionDe(fecha);
}

// A night is named by the date of the evening it began: until six in the
// morning it is still the night before, so an intention chosen at one in the
// morning belongs to it and reads as last night's after waking.
var NIGHT_ENDS_AT = 6;

function nocheISO(now) {
  now = now || new Date();
  var d = new Date(now.getFullYear(), now.getMonth(), now.getDate() - (now.getHours() < NIGHT_ENDS_AT ? 1 : 0));
  var pad = function (n, w) { return String(n).padStart(w, '0'); };
  return pad(d.getFullYear(), 4) + '-' + pad(d.getMonth() + 1, 2) + '-' + pad(d.getDate(), 2);
}

// The record the banner shows and the date it is stored under: tonight's,
// or else last night's, which is what a morning asks about.
function intencionMostrada() {
  var tonight = nocheISO();
  var rec = _readIntencion(tonight);
  if (rec) return { fecha: tonight, rec: rec, tonight: true };
  var lastNight = _isoDayBefore(tonight);
  rec = lastNight ? _readIntencion(lastNight) : null;
  if (rec) return { fecha: lastNight, rec: rec, tonight: false };
  return null;
}

// Whether the last mark could not be stored; the banner says so.
var intencionMarkFailed = false;

// Says it is saved only once the journal has it.
async function guardarIntencion(texto) {
  var fecha = nocheISO();
  var ok = await guardarIntencionDe(fecha, { fecha: fecha, texto: String(texto), estado: null });
  if (ok) alert('Intención guardada para esta noche: ' + texto);
  else alert('No se pudo guardar la intención: el diario de este equipo no admite más cambios ahora. Tu elección era: ' + texto);
  intencionMarkFailed = false;
  renderIntencionBanner();
  return ok;
}

async function marcarIntencion(estado) {
  if (estado !== 'ok' && estado !== 'fail') return;
  var shown = intencionMostrada();
  if (!shown) return;
  var rec = Object.assign({}, shown.rec, { estado: estado });
  intencionMarkFailed = !await guardarIntencionDe(shown.fecha, rec);
  renderIntencionBanner();
}
