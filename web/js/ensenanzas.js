// Teachings: the catalogue, its three tabs, the reader that opens one item,
// and the texts it shows. The book's levels and chapters live in nubaria.js
// and draw into the regions that the third tab creates here.

var ENS_TABS = [
  { key: 'esenciales', label: 'Esenciales', ico: '✦', sub: 'Niveles, tipos y elementos' },
  { key: 'basicas', label: 'Enseñanzas', ico: '📖', sub: 'Artículos y formación' },
  { key: 'nubaria', label: 'Nubaria entre sueños', ico: '🌙', sub: 'El libro, capítulo a capítulo' }
];

// Not stored: every start of the page opens on the first tab.
var ensenanzasTab = 'esenciales';

// ---- Building blocks ------------------------------------------------------
// Shared by the articles here and the book's chapters. They carry only texts
// supplied with the application, so their arguments enter as markup.

// A colour argument may be a custom property name ("--violet") or a colour.
function _ensColour(c, fallback) {
  c = c ? String(c) : fallback;
  return c.indexOf('--') === 0 ? 'var(' + c + ')' : c;
}

function _badge(text, cvar) {
  return '<span class="ens-badge" style="color:' + _ensColour(cvar, '--ember-soft') + '">' + text + '</span>';
}

function _pullquote(text, color) {
  return '<blockquote class="ens-pullquote" style="border-left-color:' + _ensColour(color, '--ember-soft') + '">' + text + '</blockquote>';
}

function _tip(icon, title, text) {
  return '<div class="ens-tip"><span class="ens-tip-ico" aria-hidden="true">' + icon + '</span>' +
    '<div class="ens-tip-main"><div class="ens-tip-title">' + title + '</div>' +
    '<div class="ens-tip-text">' + text + '</div></div></div>';
}

// ---- Catalogue ------------------------------------------------------------

var ARTICLES = [
  { id: 'art-sentido', title: 'El sentido de los sueños', sub: 'Los sueños como espejo de la psique' },
  { id: 'art-ejercicios', title: 'Ejercicios básicos de ensoñación', sub: 'Generar el sueño que necesitamos' },
  { id: 'art-simbolica', title: 'La mente simbólica', sub: 'Por qué los sueños hablan en imágenes' },
  { id: 'art-felices', title: 'Fabricando sueños felices', sub: 'Gratitud y transformación interior' },
  { id: 'art-autosanacion', title: 'Los sueños como camino de reconciliación interior', sub: 'El yo onírico y los tres pilares' },
  { id: 'art-espejo', title: 'Los sueños: un plano espejo', sub: 'El reflejo exacto del mundo interior' },
  { id: 'art-lobo', title: 'Recuperando el símbolo del lobo feroz', sub: 'El instinto protector y los mitos' },
  { id: 'art-lugar', title: 'Ensoñación: preparar el lugar adecuado', sub: 'Entorno, hilo de vigilia e inducción' },
  { id: 'art-entre', title: 'Entre los sueños · el mundo onírico', sub: 'La ley del espejo y la lucidez avanzada' }
];

var TRAININGS = [
  { id: 'for-orvena', title: 'Orvena', sub: 'Curso · Escuela Tessaluna' }
];

function _learnRow(r) {
  return { id: r.id, kind: 'learn', title: r.title, sub: r.sub };
}

var HUB = [
  {
    section: 'Audios para soñar y meditar',
    items: [
      { id: 'sonidos', kind: 'sounds', title: 'Audios para soñar y meditar', sub: '3 binaurales · alfa, theta, delta' }
    ]
  },
  {
    section: 'Fundamentos',
    items: [
      { id: 'recordar', kind: 'learn', title: 'Cómo recordar los sueños', sub: 'Despertar despacio y atrapar la imagen' },
      { id: 'tipos', kind: 'learn', title: 'Las cuatro clases de sueño', sub: 'Kármico, lúcido, luminoso y astral' },
      { id: 'elementos', kind: 'learn', title: 'Los cinco elementos', sub: 'A qué chakra llama cada sueño' },
      { id: 'ondas', kind: 'learn', title: 'Las ondas cerebrales', sub: 'De gamma a delta: por dónde viaja la consciencia' }
    ]
  },
  { section: 'Enseñanzas', items: ARTICLES.map(_learnRow) },
  { section: 'Curso · Escuela Tessaluna', items: TRAININGS.map(_learnRow) },
  {
    section: 'Prácticas',
    items: [
      { id: 'consejos', kind: 'tips', title: 'Consejos para soñar mejor', sub: 'Cuatro claves esenciales' },
      { id: 'meditacion', kind: 'med', title: 'Meditación para dormir profundo', sub: 'Guía para cruzar el umbral' }
    ]
  }
];

// The first tab, the sidebar or the book's levels lead to these, so the
// second tab does not list them.
var ENS_BASICAS_HIDDEN = ['recordar', 'tipos', 'elementos', 'ondas', 'art-lugar', 'meditacion', 'consejos'];

function hubItem(id) {
  for (var i = 0; i < HUB.length; i++) {
    var hit = HUB[i].items.find(function (it) { return it.id === id; });
    if (hit) return hit;
  }
  return undefined;
}

// The second tab's sections: hidden items removed, sections left empty or
// holding only the sound player dropped.
function ensBasicasSections() {
  var out = [];
  HUB.forEach(function (sec) {
    var items = sec.items.filter(function (it) { return ENS_BASICAS_HIDDEN.indexOf(it.id) < 0; });
    var readable = items.filter(function (it) { return it.kind !== 'sounds'; });
    if (!readable.length) return;
    out.push({ section: sec.section, items: readable });
  });
  return out;
}

// The first tab announces as many articles as the second tab lists.
function ensArticleCount() {
  var ids = ARTICLES.map(function (a) { return a.id; });
  var n = 0;
  ensBasicasSections().forEach(function (sec) {
    sec.items.forEach(function (it) { if (ids.indexOf(it.id) >= 0) n++; });
  });
  return n;
}

// ---- Texts ----------------------------------------------------------------

var TIPS = [
  {
    title: 'Deja el diario en la mesilla',
    text: 'Antes de apagar la luz, deja a mano un cuaderno y un bolígrafo (o el diario de Velune abierto), para que escribir al despertar no te cueste ni un paso.'
  },
  {
    title: 'No te muevas al despertar',
    text: 'Quédate quieto y con los ojos cerrados unos segundos, porque al girarte o levantarte las imágenes del sueño se disuelven antes de que puedas nombrarlas.'
  },
  {
    title: 'Siembra la intención',
    text: 'Mientras te duermes, repite en silencio una frase sencilla como «esta noche recordaré lo que sueñe», igual que dejarías una nota a tu yo de la mañana.'
  },
  {
    title: 'Anota el fragmento',
    text: 'Aunque solo te quede una imagen, un color o una sensación, escríbelo: el fragmento es el hilo del que, muchas veces, sale el resto del sueño.'
  }
];

var MEDITATION = [
  'Túmbate boca arriba, con los brazos a los lados del cuerpo y las palmas hacia arriba. Deja que la cama te sostenga. Inspira por la nariz contando hasta cuatro, retén el aire un instante y suéltalo por la boca contando hasta seis, despacio, como quien apaga una vela sin prisa. Hazlo tres veces y, después, deja que la respiración encuentre su propio ritmo.',
  'Lleva la atención a los pies. Siente su peso, el roce de la sábana, la temperatura de la piel. Imagina que se aflojan y se hunden un poco más. Sube despacio por los tobillos, las rodillas, los muslos y la cadera, y en cada zona suelta lo que ya no hace falta sostener. No hay una forma correcta de hacerlo: basta con notar y soltar.',
  'Ahora el vientre, que sube y baja por sí solo. El pecho se ensancha y se vacía. Los hombros se alejan de las orejas, los brazos se abandonan, las manos reposan. Afloja la mandíbula, separa un poco los dientes, deja la lengua blanda. Suaviza el entrecejo y los párpados. Todo el cuerpo pesa y está a salvo.',
  'Los pensamientos seguirán llegando; es su naturaleza. Míralos pasar como nubes en un cielo de noche: no los persigas ni los apartes. Si alguno te lleva lejos, vuelve sin reproche a la respiración, al aire fresco que entra y al aire tibio que sale. Cada vez que regresas, el silencio se vuelve un poco más ancho.',
  'Trae a la mente tu intención, con una frase breve y amable: «esta noche me daré cuenta de que sueño» o «mañana recordaré lo que vea». Dila en silencio una sola vez y luego déjala ir, como una semilla que cae en tierra húmeda. No necesitas vigilarla: ya está sembrada.',
  'Imagina ante ti un umbral suave, una puerta entornada tras la que brilla una luz tenue. No hay nada que forzar; te acercas un paso con cada exhalación. Al cruzarlo, deja que el cuerpo se duerma mientras una pequeña chispa de atención te acompaña. Y si llegas al otro lado sin darte cuenta, también está bien. Buenas noches.'
].join('\n\n');

// The elements article draws one card per type of TIPOS5, so it always says
// what the editor and the sidebar say. TIPOS5 is the application's own
// constant vocabulary, so its texts enter as markup like the rest.
function _elementCards() {
  return TIPOS5.map(function (t) {
    var c = 'var(' + t.cvar + ')';
    return '<div class="ens-el" style="background:var(' + t.cvar + '-bg);border-color:var(' + t.cvar + '-bd);border-left-color:' + c + '">' +
      '<div class="ens-el-head"><span class="ens-el-glyph" style="color:' + c + '" aria-hidden="true">◈</span>' +
      '<span class="ens-el-name" style="color:' + c + '">' + t.name + '</span>' +
      '<span class="ens-el-meta">' + t.element + ' · chakra ' + t.chakra + '</span></div>' +
      '<div class="ens-el-boxes">' +
      '<div class="ens-el-box"><span class="ens-el-label" style="color:' + c + '">✦ Cualidad pura</span>' + t.pura + '</div>' +
      '<div class="ens-el-box"><span class="ens-el-label" style="color:var(--rose)">↔ Bloqueo</span>' + t.bloqueo + '</div></div>' +
      '<p class="ens-el-aim" style="color:' + c + '">Propósito: ' + t.proposito + '</p></div>';
  }).join('');
}

var _WAVES = [
  {
    name: 'Gamma', hz: '30 a 100 Hz',
    desc: 'La actividad más rápida. Aparece cuando la atención se concentra con intensidad y el cerebro une lo que percibe en una sola experiencia: resolver un problema, reconocer de golpe una cara, comprender algo de repente.'
  },
  {
    name: 'Beta', hz: '13 a 30 Hz',
    desc: 'La vigilia activa: hablar, planificar, trabajar, resolver. Es la onda de la mente que mira hacia fuera. Cuando predomina por la noche, cuesta dormirse: la cabeza sigue «en el día».'
  },
  {
    name: 'Alfa', hz: '8 a 13 Hz',
    desc: 'La calma despierta. Surge al cerrar los ojos y relajarse, en la meditación ligera o al contemplar sin esfuerzo. Es el vestíbulo del sueño, la puerta que conviene cruzar despacio.'
  },
  {
    name: 'Theta', hz: '4 a 8 Hz',
    desc: 'El umbral. Domina en la somnolencia y en la primera fase del sueño, cuando llegan imágenes sueltas y sensaciones de caída. Es el terreno de la ensoñación y de las imágenes que se forman solas.'
  },
  {
    name: 'Delta', hz: '0,5 a 4 Hz',
    desc: 'Las ondas más lentas y amplias: el sueño profundo, en el que el cuerpo descansa y casi no se recuerda nada. Predomina en la primera mitad de la noche.'
  }
];

function _waveList() {
  return '<ul class="ens-waves">' + _WAVES.map(function (w) {
    return '<li class="ens-wave"><span class="ens-wave-name">' + w.name + '</span>' +
      '<span class="ens-wave-hz">' + w.hz + '</span>' +
      '<span class="ens-wave-desc">' + w.desc + '</span></li>';
  }).join('') + '</ul>';
}

var LEARN = [
  {
    key: 'recordar',
    title: 'Cómo recordar los sueños',
    sub: 'Despertar despacio y atrapar la imagen antes de que se vaya.',
    body: _badge('Práctica fundamental') + `
<p>Todos soñamos cada noche, y varias veces. Lo que cambia de una persona a otra no es cuánto sueña, sino cuánto recuerda. El recuerdo del sueño es frágil: se guarda en una memoria de muy corto plazo y, si al despertar la mente salta enseguida a las tareas del día, se borra en pocos minutos. La buena noticia es que recordar se entrena como cualquier hábito, y con práctica diaria suele notarse la diferencia en un par de semanas.</p>
<h4>Antes de dormir</h4>
<ul>
<li><b>Prepara el terreno.</b> Deja junto a la cama un cuaderno y un bolígrafo. Por la mañana, o en mitad de la noche, apunta ahí las palabras clave; después las pasas con calma a Velune.</li>
<li><b>Siembra la intención.</b> Ya tumbado, repite en silencio una frase corta: «esta noche recordaré lo que sueñe». No como una orden, sino como una nota que dejas a tu yo de la mañana.</li>
<li><b>Repasa el día hacia atrás.</b> Dedica dos minutos a recorrer el día desde la noche hasta la mañana. Es el mismo músculo que usarás al despertar para recorrer el sueño.</li>
<li><b>Duerme lo suficiente.</b> Los periodos de sueño con más imágenes se alargan en las últimas horas de la noche. Si recortas el sueño, recortas justo los sueños más largos.</li>
</ul>
<h4>Los primeros treinta segundos</h4>
<ol>
<li><b>No te muevas.</b> Mantén los ojos cerrados y la misma postura. Girarte o mirar el teléfono borra el recuerdo casi de inmediato.</li>
<li><b>Empieza por la emoción.</b> Pregúntate cómo te sientes: inquieto, alegre, triste. La emoción suele seguir ahí cuando la imagen ya se ha ido, y al tirar de ella la imagen vuelve.</li>
<li><b>Tira del hilo hacia atrás.</b> Desde la última escena, pregúntate qué pasaba justo antes, y antes de eso. Los sueños se recuerdan mejor de atrás hacia delante.</li>
<li><b>Ponle título.</b> Dos o tres palabras («la casa del lago», «el tren sin vías») bastan para fijarlo y encontrarlo después.</li>
<li><b>Anota palabras clave.</b> Primero las palabras sueltas, luego las frases. Lugares, personas, colores, objetos, lo que dijiste.</li>
</ol>
` + _pullquote('El sueño no se pierde al despertar: se pierde cuando dejamos de mirarlo.') + `
<h4>Cómo escribirlo</h4>
<p>Escribe en presente, como si estuviera ocurriendo: «estoy en una estación y no encuentro mi andén». El presente te devuelve a la escena y trae detalles que en pasado no aparecen. No ordenes ni corrijas; anota también lo absurdo y lo que te da vergüenza, que suele ser lo más valioso.</p>
<p>En el editor de Velune, dale un <b>título</b>, revisa la <b>noche</b>, marca la <b>claridad</b> (de «Difusa» a «Nítida») y el <b>impacto</b>, y añade los <b>símbolos</b> y <b>personajes</b> que aparecían. Con las semanas, esas marcas te dirán qué vuelve una y otra vez.</p>
` + _tip('🌙', 'Si no recuerdas nada', 'Escribe igualmente cómo te has despertado: el ánimo, la postura, el primer pensamiento. Registrar el vacío también entrena la memoria, y a veces la imagen regresa horas después, cuando algo del día la despierta.') + `
<h4>Para esta semana</h4>
<p>Durante siete mañanas seguidas, escribe algo en el diario antes de levantarte, aunque sea una sola línea. La constancia pesa más que la cantidad: una frase diaria entrena más que una página el domingo.</p>`
  },
  {
    key: 'tipos',
    title: 'Las cuatro clases de sueño',
    sub: 'Kármico, lúcido, luminoso y viaje astral.',
    body: _badge('Mapa del mundo onírico') + `
<p>No todos los sueños son iguales. Algunos repiten las preocupaciones del día; en otros te das cuenta de que sueñas; unos pocos dejan una claridad que dura horas. Poner nombre a cada clase te ayuda a leer tu diario y a ver hacia dónde avanza tu práctica. En esta tradición se distinguen cuatro grandes tipos.</p>
<h4>Sueño kármico</h4>
<p>Es el sueño más común. La mente se mueve sin control por el subconsciente y recrea las emociones de lo que estás viviendo: el examen que te preocupa, la discusión pendiente, el deseo que no nombras. Dentro del sueño no sabes que sueñas y reaccionas igual que reaccionarías despierto. No es un sueño «menor»: es el espejo más fiel de tu estado de ánimo y la materia prima del trabajo interior.</p>
<h4>Sueño lúcido</h4>
<p>En algún momento del sueño te das cuenta: «esto es un sueño». Desde ahí puedes observar, hacer preguntas, cambiar de dirección o simplemente mirar con calma. La lucidez puede durar un instante o toda una escena, y se cultiva con intención y atención durante el día.</p>
<h4>Sueño luminoso</h4>
<p>Es una experiencia de claridad, a menudo con luz, espacio o una presencia serena, en la que el argumento importa poco y la sensación lo es todo. Se despierta de él con una calma difícil de explicar. Son raros y no se pueden forzar; se les prepara el camino con una mente más limpia y un corazón más abierto.</p>
<h4>Viaje astral</h4>
<p>Quien lo vive lo describe como separarse del cuerpo físico y desplazarse con la conciencia despierta: verse desde fuera, flotar, atravesar paredes. Suele aparecer en el umbral del sueño, a veces precedido de vibraciones o de una sensación de peso. Si ocurre, lo más útil es mantener la calma y observar.</p>
` + _pullquote('El tipo de sueño no es una nota: es un mapa. Te dice dónde estás, no lo que vales.') + `
<h4>Cómo lo recoge tu diario</h4>
<p>El editor de Velune tiene dos filas para esto. En <b>Naturaleza del sueño</b> marcas si fue <b>Kármico</b>, <b>Luminoso</b>, <b>Recurrente</b> (vuelve con la misma trama o el mismo escenario) o una <b>Pesadilla</b>. En <b>Tipo de experiencia</b> eliges qué clase de vivencia fue: <b>Sueño</b>, <b>Viaje astral</b>, <b>Visión</b> (una imagen que se presenta con fuerza, casi sin historia), <b>Vida pasada</b> (te ves en otra época o con otra identidad), <b>Mensaje</b> (alguien o algo te dice una frase que recuerdas al despertar) o <b>Experiencia</b> (una vivencia intensa que no encaja en las demás).</p>
` + _tip('✦', 'Para esta noche', 'Antes de dormir, relee los tres últimos sueños de tu diario y márcales la naturaleza si aún no la tienen. Al clasificar, la mente aprende a reconocer el tipo de sueño desde dentro, y ese reconocimiento es la semilla de la lucidez.') + `
<p>Con el tiempo, la barra lateral te mostrará cuántos sueños llevas de cada naturaleza. No busques que todos sean luminosos: un diario lleno de sueños kármicos bien observados es un diario que trabaja.</p>`
  },
  {
    key: 'elementos',
    title: 'Los cinco elementos',
    sub: 'El mapa: a qué chakra llama cada sueño.',
    body: _badge('Los cinco elementos del sueño') + `
<p>Cada sueño tiene un clima emocional, y ese clima se puede leer a través de cinco elementos. Cada uno se asocia a un centro de energía, un chakra, y tiene dos caras: la cualidad pura, cuando la energía fluye, y el bloqueo, cuando se atasca. Al clasificar un sueño por su elemento no lo juzgas; reconoces qué parte de ti está hablando y hacia dónde quiere moverse.</p>
` + _elementCards() + `
<h4>Cómo usarlo en tu diario</h4>
<ul>
<li><b>Elige por la emoción, no por el argumento.</b> Un sueño con mar puede no ser de agua; si lo que sentías era miedo a que te persiguieran, habla la valentía bloqueada.</li>
<li><b>Marca el polo.</b> En el editor, después de elegir el elemento, indica si aparecía su cara pura o su bloqueo. El mismo elemento puede venir limpio una noche y atascado la siguiente.</li>
<li><b>Admite mezclas.</b> Puedes marcar varios elementos. El primero que elijas es el principal y es el que cuentan los filtros, los faros y la barra lateral.</li>
</ul>
` + _tip('◈', 'Para esta noche', 'Relee el último sueño que anotaste y pregúntate qué emoción lo teñía de principio a fin. Busca en las tarjetas de arriba el elemento que mejor la describe, márcalo y lee su propósito antes de dormir.') + `
<p>Al cabo de un mes, abre los faros del diario en la vista de elementos. Si uno domina, no es un defecto: es el tema en el que tu noche está trabajando ahora.</p>`
  },
  {
    key: 'ondas',
    title: 'Las ondas cerebrales',
    sub: 'De gamma a delta: por dónde se mueve la consciencia.',
    body: _badge('Neurología del sueño') + `
<p>Las neuronas se comunican con pequeñas señales eléctricas. Cuando muchas se activan a la vez, producen oscilaciones que pueden registrarse desde el cuero cabelludo con un electroencefalograma. Esas oscilaciones se agrupan en bandas según su frecuencia, que se mide en hercios (Hz): ciclos por segundo. Ninguna banda es mejor que otra; el cerebro usa todas a la vez y lo que cambia es cuál predomina en cada estado.</p>
` + _waveList() + `
<h4>Una noche, en ondas</h4>
<p>Al acostarte, la actividad beta de la vigilia deja paso a la alfa de la relajación. En la primera fase del sueño domina theta: llegan imágenes sueltas y, a veces, esa sacudida de caída que te despierta. En la segunda fase aparecen breves ráfagas llamadas husos de sueño, y en la tercera mandan las lentas ondas delta del sueño profundo. Después llega el sueño REM, con una actividad rápida que se parece a la de la vigilia y en el que se producen los sueños más vivos y narrativos.</p>
<p>Este recorrido forma un ciclo de unos noventa minutos que se repite entre cuatro y seis veces por noche. Al principio predomina el sueño profundo; hacia la mañana, los periodos REM se alargan. Por eso los sueños más largos y recordables suelen llegar en las últimas horas.</p>
` + _pullquote('Soñar con lucidez es estar en el umbral sin caerse: el cuerpo duerme y una chispa de atención sigue despierta.', 'var(--violet)') + `
<h4>Los sonidos binaurales</h4>
<p>Cuando cada oído recibe un tono algo distinto, por ejemplo 250 Hz en uno y 260 Hz en el otro, el cerebro percibe un tercer pulso suave: un batido de 10 Hz, la diferencia entre ambos. Los audios de Velune usan esa técnica con un batido en alfa (10 Hz), en theta (7 Hz) y en delta (2 Hz). Se escuchan con auriculares y a volumen bajo.</p>
<p>Tómalos como lo que son: un acompañamiento para relajarte y preparar la noche. La investigación sobre su efecto es todavía limitada y no sustituyen ningún tratamiento; si duermes mal de forma persistente, habla con un profesional de la salud. No los escuches al volante ni mientras haces algo que requiera atención.</p>
<button type="button" class="btn ghost" onclick="openContent('sonidos')">Escuchar los audios para soñar ›</button>
` + _tip('🎧', 'Para esta noche', 'Ya acostado, escucha veinte minutos el audio theta con los ojos cerrados. Cuando notes que llegan imágenes sueltas, no las sigas ni las apartes: obsérvalas y repite tu intención para la noche.')
  },
  {
    key: 'art-sentido',
    title: 'El sentido de los sueños',
    sub: 'Los sueños como espejo de la psique y termómetro del trabajo interior.',
    body: _badge('Fundamento · Autoconocimiento') + `
<p>Cada noche, mientras el cuerpo descansa, la mente sigue trabajando. Ordena lo vivido, mezcla recuerdos recientes con otros muy antiguos y pone en escena lo que durante el día no tuvo sitio. El sueño no es un mensaje cifrado que venga de fuera: es la psique mirándose a sí misma, con un lenguaje propio.</p>
<h4>Un espejo</h4>
<p>Lo que aparece en un sueño habla, ante todo, de quien lo sueña. El jefe que te grita puede ser tu propia exigencia; la casa desconocida, una parte de tu vida que aún no habitas. Leer así los sueños no consiste en adivinar el futuro, sino en verte desde un ángulo que la vigilia no ofrece. Por eso la pregunta más útil ante cualquier sueño no es «qué significa», sino «qué parte de mí es esto».</p>
` + _pullquote('El sueño no te dice lo que va a pasar; te enseña cómo estás.') + `
<h4>Un termómetro</h4>
<p>Quien lleva un diario durante meses descubre algo valioso: los sueños cambian a medida que cambia uno. Una persecución que se repetía se vuelve menos angustiosa; un día, en lugar de huir, te das la vuelta. Una casa en ruinas aparece, semanas después, en obras. Esos cambios son la medida más honesta del trabajo interior, porque nadie los decide a propósito.</p>
<h4>Tres preguntas para cada sueño</h4>
<ol>
<li><b>¿Qué sentí?</b> Nombra la emoción principal con una sola palabra.</li>
<li><b>¿Dónde siento algo parecido en mi vida ahora?</b> Busca en la última semana, no en el pasado remoto.</li>
<li><b>¿Qué parte de mí representa el personaje o el lugar más llamativo?</b> Responde en primera persona: «soy la parte de mí que…».</li>
</ol>
` + _tip('📓', 'Para esta noche', 'Escribe las tres preguntas en la primera página de tu cuaderno de la mesilla. Mañana, después de anotar el sueño, respóndelas en dos líneas cada una y guarda las respuestas en el mismo texto del diario.') + `
<p>Una vez por semana, relee tus sueños seguidos. Lo que de noche en noche parecía ruido, leído en conjunto suele dibujar un tema: eso es lo que tu mente te está pidiendo que mires.</p>`
  },
  {
    key: 'art-simbolica',
    title: 'La mente simbólica',
    sub: 'Por qué los sueños hablan en imágenes y metáforas.',
    body: _badge('Lenguaje onírico') + `
<p>Despiertos pensamos con palabras y razonamientos en línea recta. Dormidos, la mente trabaja de otro modo: asocia, condensa y convierte las ideas en escenas. No lo hace para esconder nada, sino porque la imagen es su lengua materna, más antigua que el lenguaje. Entender sus reglas convierte un sueño absurdo en un texto legible.</p>
<h4>Cuatro recursos de la mente que sueña</h4>
<ul>
<li><b>Condensación.</b> Varias personas o lugares se funden en uno: tu abuela con la cara de tu profesora, tu casa con el patio del colegio. Lo que comparten es lo que importa.</li>
<li><b>Desplazamiento.</b> La emoción se traslada a un detalle menor. Un sueño de boda puede tratar, en realidad, de los zapatos que no te caben.</li>
<li><b>Metáfora literal.</b> Las expresiones se vuelven escenas: «perder el tren», «quedarse sin voz», «no levantar cabeza», «ir a contracorriente».</li>
<li><b>Asociación.</b> Una escena salta a otra por un color, un sonido o una palabra parecida. El hilo no es lógico, sino emocional.</li>
</ul>
` + _pullquote('Un símbolo no tiene un significado: tiene una historia contigo.', 'var(--violet)') + `
<h4>Símbolos compartidos y símbolos personales</h4>
<p>Algunas imágenes resuenan en casi todas las culturas: el agua y las emociones, la casa y el propio yo, el camino y la vida que se recorre. El diccionario de Velune recoge esos significados como punto de partida. Pero el perro de tu infancia no significa lo mismo para ti que para otra persona, y tu asociación personal siempre pesa más que la del diccionario. Por eso puedes añadir tus propias entradas junto a las de base.</p>
<h4>El puente de asociaciones</h4>
<ol>
<li>Elige el símbolo más llamativo del último sueño.</li>
<li>Escribe cinco palabras que te vengan a la mente con él, sin pensar mucho.</li>
<li>Escribe una frase que empiece por «En mi vida, esto es como…».</li>
<li>Lee en voz baja lo que has escrito y fíjate en qué frase te produce un pequeño «clic». Esa es la pista.</li>
</ol>
` + _tip('🔑', 'Para esta noche', 'Haz el puente de asociaciones con un símbolo que se repita en tu diario. Guarda lo que descubras como entrada personal en el diccionario: la próxima vez que aparezca, tu propia lectura estará ahí esperándote.')
  },
  {
    key: 'art-autosanacion',
    title: 'Los sueños como camino de reconciliación interior',
    sub: 'El yo onírico, la lucidez y los tres pilares para hacer las paces con lo que duele.',
    body: _badge('Reconciliación · Conciencia') + `
<p>Reconciliarte con lo que sueñas no significa curar enfermedades ni sustituir a ningún profesional. Significa algo más modesto y más profundo: relacionarte de otro modo con lo que te duele. El sueño muestra sin filtros el miedo, la culpa o la tristeza que de día mantenemos a raya, y al mostrarlo abre la posibilidad de mirarlo, entenderlo y dejar de huir.</p>
<h4>El yo onírico</h4>
<p>En cada sueño hay alguien que vive la escena: el yo onírico. A veces es valiente y a veces se esconde; a veces eres tú con otra edad, otro cuerpo u otro nombre. Observar cómo actúa tu yo onírico, sin juzgarlo, enseña mucho sobre tus reacciones automáticas. Y la lucidez, aunque sea breve, le da algo nuevo: la posibilidad de elegir.</p>
<h4>Los tres pilares</h4>
<ol>
<li><b>Atención.</b> Recordar y registrar. No se puede transformar lo que no se ve. Un diario constante es el primer gesto de cuidado hacia tu mundo interior.</li>
<li><b>Aceptación.</b> No pelearse con lo que aparece. Si un sueño te muestra rabia o celos, son tuyos y tienen algo que contarte. Anótalos con la misma amabilidad con que escucharías a un amigo.</li>
<li><b>Transformación.</b> Darle a la escena un giro nuevo, dentro del sueño si llegas a ser lúcido o, si no, despierto, con la imaginación. La mente aprende de las escenas que ensaya.</li>
</ol>
` + _pullquote('No se trata de que desaparezca la sombra, sino de que deje de perseguirte a oscuras.') + `
<h4>Reescribir un sueño difícil</h4>
<p>Elige un sueño que te haya dejado mal cuerpo. De día, sentado y tranquilo, escríbelo de nuevo hasta el momento más tenso y, a partir de ahí, inventa un final distinto: te das la vuelta, pides ayuda, preguntas «¿qué quieres?», se enciende una luz. No hace falta que sea heroico, solo que te dé un poco más de espacio. Después, dedica unos minutos a imaginar la escena nueva con detalle, con los ojos cerrados.</p>
` + _tip('🌿', 'Para esta noche', 'Antes de dormir, relee el final nuevo que escribiste y repite en silencio: «si vuelvo a ese lugar, recordaré que puedo elegir». Si el sueño regresa, anota qué cambió, aunque sea un detalle.') + `
<p>Si las pesadillas son frecuentes, el insomnio se alarga o lo que aparece te desborda, busca el acompañamiento de un profesional de la salud. El diario de sueños puede ser un buen compañero de ese proceso, pero no ocupa su lugar.</p>`
  },
  {
    key: 'art-espejo',
    title: 'Los sueños: un plano espejo',
    sub: 'El mundo onírico como reflejo exacto de nuestro mundo interior.',
    body: _badge('Filosofía del sueño') + `
<p>Imagina un espejo que no refleja tu cara, sino tu estado. Eso es el plano del sueño: un lugar donde lo de dentro se vuelve paisaje. Una mente tranquila sueña espacios abiertos; una mente apretada sueña pasillos, ascensores que no llegan, maletas que no cierran. No hay en él nada que no te pertenezca; hasta los escenarios más ajenos están hechos con tu material.</p>
<h4>Lo que refleja el espejo</h4>
<ul>
<li><b>El escenario</b> muestra el marco en que te sientes: una casa propia, un lugar público, un territorio desconocido.</li>
<li><b>La luz y el clima</b> muestran el ánimo de fondo: niebla, tormenta, cielo limpio, penumbra.</li>
<li><b>El trato de los demás</b> suele reflejar cómo te tratas tú: quien en el sueño te ignora, te exige o te cuida puede estar haciendo lo que tú te haces.</li>
<li><b>Tu forma de moverte</b> refleja tu relación con los obstáculos: correr sin avanzar, volar con esfuerzo, caminar con calma.</li>
</ul>
` + _pullquote('El espejo no juzga ni predice: muestra. Lo que hagas con esa imagen es tuyo.') + `
<h4>Si cambias tú, cambia el reflejo</h4>
<p>Lo más interesante del espejo es que responde. Cuando trabajas algo en la vigilia, como poner un límite, perdonar o atreverte, el paisaje de tus sueños lo registra a su manera. Y al revés: cuando en un sueño cambias de actitud, esa experiencia deja huella en el día siguiente. Por eso el diario no es solo un archivo, sino una conversación de ida y vuelta entre la noche y el día.</p>
<h4>El inventario del espejo</h4>
<p>Después de anotar un sueño, añade al final cuatro líneas: cómo era el lugar, cómo era la luz, cómo te trataban y cómo te movías. Luego escribe una quinta línea sobre el día anterior: cómo te sentiste, en una frase. Compara. Casi siempre encontrarás un eco.</p>
` + _tip('🪞', 'Para esta noche', 'Al acostarte, recuerda cómo ha sido la luz de tu día: clara, gris, cambiante. Pide a la noche que te muestre esa luz en forma de paisaje, y mañana haz el inventario del espejo.')
  },
  {
    key: 'art-lobo',
    title: 'Recuperando el símbolo del lobo feroz',
    sub: 'El instinto protector, los mitos y el peligro de suavizar la sombra.',
    body: _badge('Simbolismo · Infancia') + `
<p>El lobo de los cuentos fue durante siglos una advertencia. En las versiones antiguas, la niña que se desvía del camino y confía en el desconocido no siempre se salva; el relato enseñaba, con crudeza, a reconocer el peligro. Con el tiempo, los cuentos se suavizaron: el lobo se volvió torpe, cómico o simpático, y el final, siempre feliz. Algo se ganó en ternura, pero algo se perdió en sabiduría.</p>
<h4>Las dos caras del lobo</h4>
<p>El lobo es la amenaza que acecha, pero también el animal que cuida de su manada, marca su territorio y sabe cuándo enseñar los dientes. En los sueños aparece con ambas caras. Como sombra, es el peligro que no quieres ver, fuera o dentro de ti. Como instinto, es tu capacidad de decir «no», de defender lo tuyo y de intuir antes de razonar.</p>
` + _pullquote('Quien nunca ha mirado al lobo a los ojos no sabe reconocerlo cuando llama a la puerta.') + `
<h4>El peligro de suavizar la sombra</h4>
<p>Cuando todo lo feroz se vuelve simpático, desaparecen dos cosas: la capacidad de reconocer lo que de verdad hace daño y el permiso para sentir nuestra propia fiereza. A veces, quien es muy amable sueña con lobos porque ha domesticado tanto su enfado que le cuesta protegerse. El sueño no le trae un enemigo, sino una fuerza que había perdido.</p>
<h4>Si el lobo aparece en tu sueño</h4>
<ul>
<li>Anota qué hacía: perseguía, vigilaba, acompañaba, aullaba.</li>
<li>Anota qué hacías tú: huir, esconderte, enfrentarlo, seguirlo.</li>
<li>Pregúntate en qué situación de tu vida necesitas hoy más instinto y menos cortesía.</li>
</ul>
` + _tip('🐺', 'Para esta noche', 'Cierra los ojos y vuelve, con la imaginación, a la escena del lobo o de cualquier figura que te asuste. En lugar de huir, date la vuelta y pregúntale: «¿qué proteges?». Escribe la primera respuesta que surja, sin corregirla.') + `
<p>Si compartes cuentos con niños, no temas las versiones con lobo de verdad. Contadas en un lugar seguro y con tu presencia, les enseñan que el miedo se puede mirar, y que dentro de cada uno hay también un lobo que sabe cuidar.</p>`
  },
  {
    key: 'art-lugar',
    title: 'Ensoñación: preparar el lugar adecuado',
    sub: 'El entorno físico, el hilo de la vigilia y la técnica de inducción onírica.',
    body: _badge('Práctica · Espacio sagrado') + `
<p>Soñar con consciencia empieza mucho antes de cerrar los ojos. El lugar donde duermes, la hora a la que te acuestas y lo que haces en la última hora del día preparan, o estorban, la noche. No hace falta un templo: basta con que tu dormitorio te diga, cada noche, «aquí se descansa y aquí se sueña».</p>
<h4>El entorno físico</h4>
<ul>
<li><b>Oscuridad.</b> Cuanto más oscuro, mejor. Tapa las luces de los aparatos y, si entra luz de la calle, usa un antifaz.</li>
<li><b>Silencio o un sonido suave y constante.</b> Si el ruido es inevitable, un sonido continuo tapa los cambios bruscos que despiertan.</li>
<li><b>Temperatura fresca.</b> Un dormitorio algo fresco, con la ropa de cama adecuada, facilita un sueño más continuo.</li>
<li><b>Orden.</b> Una mesilla despejada, con el cuaderno, el bolígrafo y poco más.</li>
<li><b>Pantallas fuera.</b> Deja el teléfono lejos de la cama al menos media hora antes de acostarte.</li>
</ul>
<h4>El hilo de la vigilia</h4>
<p>Al dormirnos, la consciencia se apaga de golpe, como una luz. La práctica consiste en bajar esa luz poco a poco, manteniendo un hilo fino de atención. Tumbado, cuenta las respiraciones del uno al diez y vuelta a empezar, y acompaña cada número con una frase breve: «uno, me doy cuenta»; «dos, me doy cuenta». Cuando los números se mezclen con imágenes, no luches: observa. No pasa nada si te duermes; el hilo se hace más fuerte con las noches.</p>
` + _pullquote('No se trata de no dormirse, sino de dormirse mirando.', 'var(--aqua)') + `
<h4>La inducción onírica</h4>
<ol>
<li><b>Recuerda un sueño reciente</b> con el mayor detalle posible.</li>
<li><b>Busca en él una señal</b>: algo raro que podría haberte avisado de que soñabas (una puerta donde no había, un muerto que habla, un reloj que no marca la hora).</li>
<li><b>Imagina que vuelves a ese sueño</b>, ves la señal y te dices: «esto es un sueño». Siente la sorpresa y la calma.</li>
<li><b>Repite la intención</b> mientras te duermes: «la próxima vez que sueñe, me daré cuenta».</li>
</ol>
<p>Funciona mejor en las últimas horas de la noche, cuando los sueños son más largos. Si duermes bien, alguna vez puedes despertarte de madrugada, anotar lo que recuerdes, repasar estos cuatro pasos y volver a dormirte. No lo hagas a diario ni si te cuesta conciliar el sueño: descansar bien es la base de todo lo demás.</p>
` + _tip('🕯️', 'Para esta noche', 'Elige un gesto sencillo que abra tu noche, siempre el mismo: apagar la luz grande y encender una pequeña, ordenar la mesilla, escribir la fecha en el cuaderno. Repetido cada noche, ese gesto se convierte en la puerta de tu espacio de sueño.')
  },
  {
    key: 'art-entre',
    title: 'Entre los sueños · el mundo onírico',
    sub: 'La ley del espejo, los personajes como partes del yo y los ejercicios avanzados de lucidez.',
    body: _badge('Mundo onírico · Avanzado') + `
<p>Cuando la práctica de recordar y anotar ya forma parte de tu vida, el sueño empieza a ofrecer algo más: momentos en los que te das cuenta de dónde estás. Este artículo reúne las claves para esa segunda etapa, en la que el mundo onírico deja de ser solo un lugar que se recuerda para convertirse en un lugar que se explora.</p>
<h4>La ley del espejo</h4>
<p>En el sueño, el mundo responde a tu estado: si llegas con miedo, la escena se oscurece; si llegas con calma, se aquieta. Es la misma ley que rige el plano espejo, pero en la lucidez se vuelve práctica. Antes de intentar cambiar nada, cambia tu actitud: respira, baja el ritmo, mira con curiosidad. Muchas veces, el paisaje te sigue.</p>
<h4>Los personajes son partes de ti</h4>
<p>Cada figura de tu sueño está hecha de tu propia mente. Eso no quiere decir que no importen, sino lo contrario: hablar con ellas es hablar con partes de ti que de día no tienen voz. En lugar de huir o atacar, prueba a preguntar.</p>
` + _pullquote('Pregúntale a la figura: «¿quién eres?», «¿qué necesitas de mí?». Y escucha.', 'var(--violet)') + `
<h4>Ejercicios de lucidez</h4>
<ul>
<li><b>Comprobaciones de realidad.</b> Varias veces al día, pregúntate de verdad si estás soñando y compruébalo: lee un texto, aparta la vista y vuelve a leerlo (en el sueño suele cambiar), o mírate las manos con atención. Hecho con sinceridad, el hábito acaba apareciendo en el sueño.</li>
<li><b>Estabilizar la escena.</b> Cuando te des cuenta de que sueñas, la emoción suele despertarte. Frótate las manos, toca el suelo, fíjate en un detalle cercano y dite: «más claridad».</li>
<li><b>Cambiar de escena.</b> Busca una puerta o una esquina con la expectativa de que al otro lado estará el lugar que deseas. Lo que esperas importa más que lo que haces.</li>
<li><b>Pedir al sueño.</b> Con la escena estable, pregunta en voz alta algo que quieras comprender y observa lo que ocurre, sin forzar la respuesta.</li>
</ul>
` + _tip('✋', 'Para esta noche', 'Elige una señal que se repita en tus sueños (un lugar, una persona, un tipo de situación) y decide ahora que, cuando la veas, te mirarás las manos. Mañana, anota si la señal apareció y qué hiciste.') + `
<p>Si en algún momento la lucidez te inquieta, basta con cerrar los ojos del sueño y centrar la atención en el cuerpo que duerme: despertarás con suavidad. Nada de esto tiene prisa; la lucidez crece mejor con paciencia que con esfuerzo.</p>`
  },
  {
    key: 'for-orvena',
    title: 'Orvena',
    sub: 'Tu mente como espejo: proyecciones, fases y lucidez onírica.',
    body: _badge('Orvena') + `
<p>Orvena es el curso de la Escuela Tessaluna para quienes quieren pasar de recordar sueños a comprenderlos y, con el tiempo, a vivirlos con consciencia. Su idea central es sencilla: la mente funciona como un espejo que proyecta su contenido sobre todo lo que mira, de día y de noche. Aprender a reconocer esas proyecciones es el camino hacia la lucidez. Aquí tienes su recorrido completo para seguirlo a tu ritmo, con tu diario como cuaderno de trabajo.</p>
<h4>Fase 1 · Registro (semanas 1 y 2)</h4>
<p><b>Objetivo:</b> recordar al menos un fragmento cada mañana.</p>
<ul>
<li>Diario cada mañana antes de levantarte, aunque sea una línea.</li>
<li>Intención sencilla al acostarte: «recordaré lo que sueñe».</li>
<li>Señal de avance: recuerdas sueños casi todos los días y empiezan a ser más largos.</li>
</ul>
<h4>Fase 2 · Proyecciones (semanas 3 y 4)</h4>
<p><b>Objetivo:</b> ver en los sueños lo que proyectas en tu vida.</p>
<ul>
<li>Para cada sueño, responde: «¿qué parte de mí es este personaje?».</li>
<li>De día, cuando alguien te irrite mucho o te fascine, pregúntate qué tuyo ves en esa persona.</li>
<li>Señal de avance: las mismas figuras aparecen de noche y de día, y empiezas a reconocerlas.</li>
</ul>
` + _pullquote('Lo que me molesta del otro me habla de mí. Lo que me asusta en el sueño, también.') + `
<h4>Fase 3 · Umbral (semanas 5 y 6)</h4>
<p><b>Objetivo:</b> mantener la atención al dormirte y al despertar.</p>
<ul>
<li>Practica el hilo de la vigilia: cuenta respiraciones mientras te duermes y observa cómo aparecen las imágenes.</li>
<li>Al despertar, quédate unos minutos en la duermevela sin moverte, observando.</li>
<li>Señal de avance: reconoces el momento en que las imágenes empiezan a formarse solas.</li>
</ul>
<h4>Fase 4 · Lucidez (semanas 7 y 8)</h4>
<p><b>Objetivo:</b> darte cuenta de que sueñas, aunque sea un instante.</p>
<ul>
<li>Comprobaciones de realidad varias veces al día, con atención sincera.</li>
<li>Inducción antes de dormir con las señales de tus propios sueños.</li>
<li>Dentro del sueño lúcido: estabiliza, observa y pregunta antes de querer cambiar nada.</li>
<li>Señal de avance: al menos un momento de lucidez, o sueños en los que casi te das cuenta.</li>
</ul>
` + _tip('🗓️', 'Para empezar esta noche', 'Apunta la fecha de hoy como primer día de la fase 1 en tu cuaderno. Cada domingo, relee los sueños de la semana y escribe tres líneas sobre lo que has notado: ese repaso es el corazón del curso.') + `
<p>No pases de fase por calendario, sino por experiencia: si la fase 1 necesita un mes, dale un mes. El espejo no se limpia con prisa.</p>`
  },
  {
    key: 'art-ejercicios',
    title: 'Ejercicios básicos de ensoñación',
    sub: 'Intención, claridad y constancia para generar el sueño que necesitas.',
    body: _badge('Práctica · Sueños conscientes') + `
<p>Desde muy antiguo, las personas se han ido a dormir con una pregunta para que el sueño la respondiera. No hace falta creer en nada especial para probarlo: la mente que se duerme con un tema en primer plano tiende a soñar con él. La ensoñación consciente se apoya en tres pilares sencillos: intención, claridad y constancia.</p>
<h4>Intención: qué pides</h4>
<p>Elige una sola cosa que necesites entender o vivir: una decisión, una relación, una emoción que se repite. Formúlala en una frase corta, en presente y en positivo. «Quiero comprender por qué me cuesta decir que no» funciona mejor que «no quiero seguir así».</p>
<h4>Claridad: cómo lo pides</h4>
<ol>
<li>Escribe la frase en el cuaderno de la mesilla, con la fecha.</li>
<li>Léela en voz baja tres veces antes de apagar la luz.</li>
<li>Busca una imagen que la represente (una puerta que se abre, una balanza, una mano tendida) y mantenla en la mente mientras te duermes.</li>
<li>Si te despiertas por la noche, vuelve a la imagen antes de dormirte de nuevo.</li>
</ol>
` + _pullquote('Una pregunta sencilla, repetida con calma, llega más lejos que diez preguntas ansiosas.') + `
<h4>Constancia: cuánto tiempo</h4>
<p>Mantén la misma intención siete noches seguidas. Puede que la respuesta llegue la primera noche o la última, o de forma indirecta: un sueño que parece no tener nada que ver y que, releído al final de la semana, encaja. Al despertar, anota lo que sea, aunque no te parezca relacionado, y escribe al lado una línea: «¿qué me dice esto sobre mi pregunta?».</p>
<h4>Intenciones para empezar</h4>
<ul>
<li>«Muéstrame qué necesito para descansar de verdad».</li>
<li>«Quiero ver la situación de mi trabajo desde otro ángulo».</li>
<li>«Quiero encontrarme con alguien que me ayude».</li>
<li>«Esta noche me daré cuenta de que sueño».</li>
</ul>
` + _tip('🌱', 'Para esta noche', 'Escribe hoy tu primera intención en una sola frase y ponle fecha. Mañana, antes de levantarte, anota lo que recuerdes y la línea de respuesta, aunque sea «no lo sé todavía».')
  },
  {
    key: 'art-felices',
    title: 'Fabricando sueños felices',
    sub: 'Gratitud, generosidad y una perspectiva dichosa como base del mundo onírico.',
    body: _badge('Chamanismo · Transformación interior') + `
<p>En muchas tradiciones que han trabajado con los sueños se comparte una intuición: el mundo de la noche se alimenta de lo que cultivamos durante el día. No se trata de forzar sueños bonitos ni de negar lo difícil, sino de regar la tierra con otra agua. Una mente que se acuesta agradecida sueña desde otro lugar que una mente que se acuesta en guerra.</p>
<h4>Gratitud: cerrar el día</h4>
<p>Antes de dormir, escribe tres cosas concretas que agradezcas del día. Concretas quiere decir pequeñas y visibles: el olor del pan, una conversación, la luz de la tarde en la pared. Lo concreto devuelve la mente al cuerpo y a los sentidos, que son el material con el que luego se fabrican los sueños.</p>
<h4>Generosidad: abrir el corazón</h4>
<p>Haz cada día un gesto generoso que nadie te pida: escuchar sin mirar el teléfono, ayudar sin contarlo, dar las gracias de verdad. La generosidad afloja la sensación de escasez y de defensa, que es uno de los bloqueos que más pesan en los sueños. No lo hagas para soñar mejor; hazlo, y observa qué cambia.</p>
` + _pullquote('No fabricas el sueño por la noche: lo vas tejiendo a lo largo del día.') + `
<h4>Una perspectiva dichosa</h4>
<p>Al acostarte, en lugar de repasar lo que salió mal, elige un momento bueno del día y revívelo con detalle durante un minuto: dónde estabas, qué veías, qué sentías en el pecho. Ese momento se convierte en el último paisaje antes de cruzar el umbral, y a menudo la noche lo continúa.</p>
<h4>Volver a un sueño feliz</h4>
<p>Si tienes un sueño hermoso, no lo archives sin más. Léelo de nuevo por la noche, cierra los ojos y entra otra vez en la escena. Con la práctica, esos lugares se convierten en refugios a los que la mente aprende a volver.</p>
` + _tip('🙏', 'Para esta noche', 'Escribe en tu cuaderno tres gratitudes concretas y un gesto generoso que hayas hecho hoy. Después, revive durante un minuto el mejor momento del día y déjate dormir dentro de él.')
  }
];

function learnByKey(key) {
  return LEARN.find(function (e) { return e.key === key; });
}

// ---- Drawing --------------------------------------------------------------

var _ENS_ARROW = '<span class="ens-arrow" aria-hidden="true">›</span>';
var _ENS_BACK_ICON = '<svg viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="2" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"><path d="M19 12H5"/><path d="M11 6l-6 6 6 6"/></svg>';

function renderEnsenanzas() {
  var main = document.getElementById('ensenanzas-main');
  var hadFocus = !!(main && main.contains(document.activeElement));
  renderEnsTabs();
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  body.className = 'ens-scope-' + ensenanzasTab;
  if (ensenanzasTab === 'esenciales') renderEnsEsenciales();
  else if (ensenanzasTab === 'nubaria') renderEnsNubaria();
  else renderEnsBasicas();
  // Redrawing removes the control that had the keyboard focus (a tab, an
  // index link, the way back); the current tab takes it instead of the page.
  if (hadFocus && !main.contains(document.activeElement)) {
    var tab = document.querySelector('#ens-tabs .ens-tab[aria-pressed="true"]');
    if (tab) tab.focus({ preventScroll: true });
  }
}

function renderEnsTabs() {
  var row = document.getElementById('ens-tabs');
  if (!row) return;
  row.innerHTML = ENS_TABS.map(function (t) {
    var on = t.key === ensenanzasTab;
    return '<button type="button" class="ens-tab" data-tab="' + t.key + '" aria-pressed="' + on + '" onclick="setEnsTab(\'' + t.key + '\')">' +
      '<span class="ens-tab-ico" aria-hidden="true">' + t.ico + '</span>' +
      '<span class="ens-tab-txt"><span class="ens-tab-label">' + esc(t.label) + '</span>' +
      '<span class="ens-tab-sub">' + esc(t.sub) + '</span></span></button>';
  }).join('');
}

function ensScrollTop() {
  ['ensenanzas-main', 'ensenanzas'].forEach(function (id) {
    var el = document.getElementById(id);
    if (el) el.scrollTop = 0;
  });
}

function setEnsTab(key) {
  ensenanzasTab = key;
  renderEnsenanzas();
  ensScrollTop();
}

function _ensItem(onclick, title, sub) {
  return '<button type="button" class="ens-item" onclick="' + onclick + '">' +
    '<span class="ens-item-txt"><span class="ens-item-t">' + esc(title) + '</span>' +
    (sub ? '<span class="ens-item-s">' + esc(sub) + '</span>' : '') + '</span>' + _ENS_ARROW + '</button>';
}

var _ENS_LEVELS = [
  { key: 'karmico', eyebrow: 'Nivel I', title: 'Kármicos', line: 'El espejo de la mente sin control: emociones y bloqueos.', color: '--ember-soft' },
  { key: 'lucido', eyebrow: 'Nivel II', title: 'Lúcidos', line: 'Consciencia dentro del sueño: dirigir y conocerse.', color: '--violet' },
  { key: 'luminoso', eyebrow: 'Nivel III', title: 'Luminosos', line: 'Transformación, reconciliación y conexión con algo mayor.', color: '--luz' }
];

// Opens the book's tab at a level; the level is chosen after the tab switch,
// which is the order the book's levels expect.
function openEnsLevel(level) {
  setEnsTab('nubaria');
  if (typeof setEnsLevel === 'function') setEnsLevel(level);
}

function renderEnsEsenciales() {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  var n = ensArticleCount();
  var levels = _ENS_LEVELS.map(function (l) {
    return '<button type="button" class="ens-level" style="--lv:var(' + l.color + ')" onclick="openEnsLevel(\'' + l.key + '\')">' +
      '<span class="ens-level-dot" aria-hidden="true"></span>' +
      '<span class="ens-level-eyebrow">' + l.eyebrow + '</span>' +
      '<span class="ens-level-title">' + l.title + '</span>' +
      '<span class="ens-level-line">' + l.line + '</span></button>';
  }).join('');
  body.innerHTML =
    '<h3 class="ens-h">Esenciales</h3>' +
    '<p class="ens-note">Lo más consultado, a mano: los tres niveles del sueño, sus cuatro clases, los cinco elementos y dónde están las enseñanzas completas.</p>' +
    '<h4 class="ens-sec">Los tres niveles</h4><div class="ens-levels">' + levels + '</div>' +
    '<h4 class="ens-sec">Las cuatro clases de sueño</h4>' +
    _ensItem("openContent('tipos')", 'Kármico, lúcido, luminoso y viaje astral', 'El mapa completo del mundo onírico') +
    '<h4 class="ens-sec">Los cinco elementos</h4>' +
    _ensItem("openContent('elementos')", 'A qué chakra llama cada sueño', 'Paz, expansión, compasión, valentía y luz clara') +
    '<h4 class="ens-sec">Enseñanzas</h4>' +
    _ensItem("setEnsTab('basicas')", 'Artículos y formación', n + (n === 1 ? ' artículo' : ' artículos') + ' · curso de la Escuela Tessaluna') +
    _ensItem("setEnsTab('nubaria')", 'Nubaria entre sueños', 'El libro completo, organizado por nivel') +
    '<h4 class="ens-sec">Consejos para soñar mejor</h4>' +
    '<div class="ens-reading">' + tipsListHTML() + '</div>';
}

function renderEnsBasicas() {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  var html = '<h3 class="ens-h">Enseñanzas</h3>' +
    '<p class="ens-note">Artículos de profundidad, formación y filosofía del soñar consciente.</p>';
  ensBasicasSections().forEach(function (sec) {
    html += '<h4 class="ens-sec">' + esc(sec.section) + '</h4>' +
      sec.items.map(function (it) { return _ensItem("openContent('" + js(it.id) + "')", it.title, it.sub); }).join('');
  });
  body.innerHTML = html;
}

function renderEnsNubaria() {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  body.innerHTML =
    '<h3 class="ens-h">Nubaria entre sueños</h3>' +
    '<p class="ens-note">Capítulos adaptados del libro «Nubaria entre sueños», de la Escuela Tessaluna, ordenados en los tres niveles del soñar consciente: kármico, lúcido y luminoso.</p>' +
    '<div id="ens-sublevels"></div><div id="ens-sublevel-body"></div>';
  if (typeof renderNubariaLevels === 'function') renderNubariaLevels();
}

function openContent(id) {
  var item = hubItem(id);
  if (!item) return;
  if (item.kind === 'sounds') {
    go('audios');
    return;
  }
  renderEnsenanzaDetalle(item);
}

// "Volver a enseñanzas": back to the current tab's index, at its top.
function ensBack() {
  renderEnsenanzas();
  ensScrollTop();
}

function renderEnsenanzaDetalle(item) {
  var body = document.getElementById('ensenanzas-body');
  if (!body) return;
  // An item may be opened from outside the screen, before the screen was
  // ever drawn; the tab row and the side column are drawn the same either way.
  renderEnsTabs();
  renderEnsenanzasSidebar();
  body.className = 'ens-scope-' + ensenanzasTab;
  body.innerHTML = '<button type="button" class="ens-back" onclick="ensBack()">' + _ENS_BACK_ICON + 'Volver a enseñanzas</button>' +
    contentBody(item);

  document.querySelectorAll('.screen').forEach(function (s) { s.classList.toggle('active', s.id === 'ensenanzas'); });
  document.querySelectorAll('[data-screen]').forEach(function (b) {
    var tag = b.getAttribute('data-screen');
    b.setAttribute('aria-current', tag === 'ensenanzas' || tag === 'aprender' ? 'true' : 'false');
  });
  ensScrollTop();
  var back = body.querySelector('.ens-back');
  if (back) back.focus({ preventScroll: true });
}

function _ensHead(title, sub) {
  return '<header class="ens-d-head"><h3 class="ens-d-title">' + esc(title) + '</h3>' +
    (sub ? '<p class="ens-d-sub">' + esc(sub) + '</p>' : '') + '</header>';
}

function contentBody(item) {
  if (item.kind === 'learn') {
    var a = learnByKey(item.id);
    if (!a) return _ensHead(item.title, item.sub) + '<p class="ens-missing">Contenido no disponible aún.</p>';
    return _ensHead(a.title, a.sub) + '<div class="learn-body">' + a.body + '</div>';
  }
  if (item.kind === 'med') {
    var paras = MEDITATION.split(/\n[ \t]*\n/).map(function (p) { return p.trim(); }).filter(Boolean);
    return _ensHead(item.title, 'Cierra los ojos. Deja que el cuerpo pese. Cruza el umbral.') +
      '<div class="ens-reading">' + _badge('Meditación guiada') +
      '<div class="ens-med">' + paras.map(function (p) { return '<p>' + esc(p) + '</p>'; }).join('') + '</div></div>';
  }
  if (item.kind === 'tips') return _ensHead(item.title, item.sub) + '<div class="ens-reading">' + tipsListHTML() + '</div>';
  return _ensHead(item.title, item.sub);
}

function tipsListHTML() {
  return _badge('Prácticas esenciales') + '<ol class="ens-tips">' + TIPS.map(function (t, i) {
    return '<li class="ens-tipcard"><span class="ens-tipnum" aria-hidden="true">' + (i + 1) + '</span>' +
      '<div><div class="ens-tipcard-t">' + esc(t.title) + '</div><p class="ens-tipcard-x">' + esc(t.text) + '</p></div></li>';
  }).join('') + '</ol>';
}

// ---- Quick reference ------------------------------------------------------

var ENS_QUICK_TYPES = [
  { name: 'Kármico', color: '--rose', desc: 'La mente vaga sin control por el subconsciente, recreando emociones del momento de vida actual. En estos sueños uno no sabe que está soñando.' },
  { name: 'Lúcido', color: '--violet', desc: 'Eres consciente de que estás soñando y puedes aprender, observar y ser consciente tanto de ti mismo como de tu entorno.' },
  { name: 'Luminoso', color: '--ember-soft', desc: 'Visión clara y trascendental. Sueños luminosos de transformación y conexión con el SER.' },
  { name: 'Viaje astral', color: '--aqua', desc: 'La conciencia se separa del cuerpo físico y se desplaza conscientemente.' }
];

// Names, elements, chakras and colours come from TIPOS5, so this column says
// what the sidebar, the editor and the elements article say.
var ENS_QUICK_ELEMENTS = {
  paz: 'Sueños emocionales. En su aspecto negativo sientes angustia, en el aspecto luminoso sientes paz.',
  expansion: 'Sueños terrenales. En su aspecto negativo sientes estancamiento, en su aspecto luminoso sientes creatividad y poder de manifestación.',
  poder: 'Sueños sensitivos. En su aspecto negativo sientes impotencia y debilidad, en su aspecto luminoso sientes compasión y conexión.',
  ira: 'Sueños mentales. En su aspecto negativo sientes pánico, en su aspecto luminoso sientes superación y propósito.',
  luzclara: 'Sueños luminosos. En su aspecto negativo sientes inconsciencia, oscuridad; en su aspecto positivo sientes lucidez.'
};

function _ensQuickCard(name, color, meta, desc) {
  return '<div class="ens-qcard" style="--qc:var(' + color + ')">' +
    '<div class="ens-qhead"><span class="ens-qdot" aria-hidden="true"></span>' +
    '<span class="ens-qname">' + esc(name) + '</span>' +
    (meta ? '<span class="ens-qmeta">' + esc(meta) + '</span>' : '') + '</div>' +
    '<p class="ens-qdesc">' + esc(desc) + '</p></div>';
}

function ensQuickRefHTML() {
  return '<h4 class="ens-qh">Clases de sueño</h4>' +
    ENS_QUICK_TYPES.map(function (t) { return _ensQuickCard(t.name, t.color, '', t.desc); }).join('') +
    '<h4 class="ens-qh">Los cinco elementos</h4>' +
    TIPOS5.map(function (t) {
      return _ensQuickCard(t.name, t.cvar, t.element + ' · chakra ' + t.chakra, ENS_QUICK_ELEMENTS[t.key] || '');
    }).join('');
}

function renderEnsenanzasSidebar() {
  var box = document.getElementById('ens-quickref');
  if (!box) return;
  box.innerHTML = ensQuickRefHTML();
}
