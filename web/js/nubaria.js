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

// The chapters, in book order. Each one is added below with its text.
var NUBARIA = [];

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
// One record per calendar date, kept in the web view's own storage (shared by
// every profile, outside backups): { fecha, texto, estado }.

var INTENCION_PREFIX = 'velune_intencion_';

// The calendar date before an ISO date. The arithmetic runs on the date alone,
// in UTC, so a change of daylight saving time cannot skip or repeat a day.
function _isoDayBefore(iso) {
  var m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(iso);
  if (!m) return '';
  var t = Date.UTC(Number(m[1]), Number(m[2]) - 1, Number(m[3])) - 86400000;
  return new Date(t).toISOString().slice(0, 10);
}

function _readIntencion(fecha) {
  var raw;
  try { raw = localStorage.getItem(INTENCION_PREFIX + fecha); } catch (e) { return null; }
  if (raw === null || raw === undefined) return null;
  var rec;
  try { rec = JSON.parse(raw); } catch (e) { return null; }
  if (!rec || typeof rec !== 'object' || Array.isArray(rec) || typeof rec.texto !== 'string') return null;
  return rec;
}

function _writeIntencion(fecha, rec) {
  try {
    localStorage.setItem(INTENCION_PREFIX + fecha, JSON.stringify(rec));
    return true;
  } catch (e) {
    return false;
  }
}

// The record the banner shows and the date it is stored under. The banner
// speaks of last night, so on waking it shows the intention chosen on the
// previous calendar date; an intention already chosen today (that is,
// tonight, before sleeping) is the newer one and wins.
function _intencionMostrada() {
  var today = todayISO();
  var rec = _readIntencion(today);
  if (rec) return { fecha: today, rec: rec, tonight: true };
  var yesterday = _isoDayBefore(today);
  rec = yesterday ? _readIntencion(yesterday) : null;
  if (rec) return { fecha: yesterday, rec: rec, tonight: false };
  return null;
}

function getIntencionActual() {
  var shown = _intencionMostrada();
  return shown ? shown.rec : null;
}

// Whether the last mark could not be stored; the banner says so.
var intencionMarkFailed = false;

function guardarIntencion(texto) {
  var fecha = todayISO();
  var ok = _writeIntencion(fecha, { fecha: fecha, texto: String(texto), estado: null });
  if (ok) alert('Intención guardada para esta noche: ' + texto);
  else alert('No se pudo guardar la intención: el almacenamiento de este equipo no admite más cambios. Tu elección era: ' + texto);
  intencionMarkFailed = false;
  if (typeof renderIntencionBanner === 'function') renderIntencionBanner();
  return ok;
}

function marcarIntencion(estado) {
  if (estado !== 'ok' && estado !== 'fail') return;
  var shown = _intencionMostrada();
  if (!shown) return;
  var rec = Object.assign({}, shown.rec, { estado: estado });
  intencionMarkFailed = !_writeIntencion(shown.fecha, rec);
  renderIntencionBanner();
}

// ---- I · La mirada interior --------------------------------------------------

NUBARIA.push({
  key: 'nub-mirada',
  title: 'La mirada interior',
  sub: 'Los sueños como espejo, portal y puerta a la Luz Clara.',
  body: _badge('Nubaria entre sueños · I') + `
<p>Cada noche, sin que nadie nos lo pida, cruzamos una frontera. Cerramos los ojos en una habitación conocida y, al cabo de un rato, estamos en otra parte: en una casa que es la nuestra aunque no se le parezca, en una estación donde nunca pasa el tren, en una conversación con alguien que murió hace años y que nos habla como si nada. Al despertar, casi todo se deshace. Nos quedan jirones, una sensación en el pecho, un color. Y seguimos con el día como si esa otra vida, que ocupa casi un tercio de nuestra existencia, no tuviera nada que decirnos.</p>
<p>Este libro parte de una intuición sencilla: lo que ocurre mientras dormimos no es ruido. Es la misma mente de siempre, trabajando sin la vigilancia del pensamiento diurno, y por eso mismo más sincera. Aprender a mirar los sueños es aprender a mirarse por dentro. A eso lo llamamos aquí <strong>la mirada interior</strong>: una atención serena, curiosa y sin prisa, que se posa sobre lo que la noche trae y lo recibe como un mensaje propio.</p>
<p>En este primer capítulo vamos a recorrer tres maneras de entender el sueño que atraviesan todo el libro. El sueño como <strong>espejo</strong>, que nos devuelve la imagen de lo que somos. El sueño como <strong>portal</strong>, que nos abre a experiencias que la vigilia no permite. Y el sueño como <strong>puerta a la Luz Clara</strong>, ese fondo de consciencia limpia sobre el que aparecen y desaparecen todas las imágenes. No son tres teorías enfrentadas, sino tres niveles de una misma práctica, que coinciden con los tres niveles del soñar: kármico, lúcido y luminoso.</p>

<h4>Por qué mirar hacia dentro</h4>
<p>Vivimos mirando hacia fuera. Desde que despertamos, la atención se engancha a pantallas, tareas, voces y preocupaciones, y apenas queda un momento para preguntarnos qué sentimos de verdad. La mente, sin embargo, no deja de procesar lo que vivimos. Lo que no se atiende de día se atiende de noche. Por eso el sueño es a menudo más honesto que nuestras conversaciones: no tiene que quedar bien con nadie.</p>
<p>Mirar hacia dentro no significa encerrarse ni volverse indiferente al mundo. Significa reconocer que todo lo que percibimos pasa por un filtro, que ese filtro está hecho de memoria, deseo y miedo, y que conocerlo nos hace más libres. Quien no conoce su filtro cree que el mundo es exactamente como lo ve. Quien empieza a conocerlo descubre que muchas de sus reacciones no nacen de lo que ocurre, sino de lo que arrastra.</p>
<p>Los sueños son un lugar privilegiado para observar ese filtro, porque en ellos no hay mundo exterior que lo disimule. Todo lo que aparece, desde el paisaje hasta el último personaje, está fabricado con material propio. Si en un sueño alguien te persigue, la persecución es tuya. Si una puerta no se abre, la resistencia es tuya. Esto, que al principio puede incomodar, es también una gran noticia: lo que es tuyo puede transformarse.</p>

${_pullquote('El sueño no te cuenta lo que pasa fuera. Te cuenta cómo lo estás viviendo por dentro.')}

<h4>El sueño como espejo</h4>
<p>La primera función del sueño, y la más frecuente, es reflejar. En el nivel kármico, que es donde pasamos la mayor parte de nuestras noches, la mente recorre sin control los restos del día y las huellas más antiguas: preocupaciones, deseos no cumplidos, conversaciones pendientes, heridas que aún duelen. No sabemos que estamos soñando. Simplemente reaccionamos, igual que reaccionamos tantas veces despiertos.</p>
<p>Llamamos <em>kármicos</em> a estos sueños no en un sentido de castigo, sino en el sentido antiguo de la palabra: acción y consecuencia. Lo que hemos hecho, pensado y sentido deja una marca, y esa marca tiende a repetirse. El sueño la pone delante de nosotros, a veces disfrazada, a veces con una claridad que asusta. Quien discute con su hermana cada noche en sueños no tiene un problema nocturno: tiene un asunto abierto que la noche se niega a olvidar.</p>
<p>Un espejo no juzga. Devuelve lo que tiene delante. Por eso la primera actitud ante un sueño kármico no es interpretarlo deprisa ni buscarle un significado en un diccionario, sino reconocerlo: esto es lo que hay ahora en mí. Un sueño de angustia no dice que seas una persona angustiada; dice que, esta semana, algo en ti está angustiado y pide atención. Un sueño de ira no te condena; te muestra una fuerza que quizá no estás sabiendo usar de día.</p>
<p>Hay algunas señales que ayudan a reconocer el espejo en funcionamiento:</p>
<ol>
<li><strong>La emoción es más grande que la escena.</strong> Un detalle mínimo provoca un miedo enorme, o una tristeza que no se corresponde con lo que ocurre. Esa desproporción es la huella de algo que no está en el sueño, sino en ti.</li>
<li><strong>Las escenas se repiten.</strong> El mismo examen que nunca terminas, la misma casa con habitaciones que no conocías, el mismo autobús que se va. La repetición indica un patrón vivo.</li>
<li><strong>Los personajes cumplen un papel, no una biografía.</strong> Tu antiguo jefe no aparece por ser quien es, sino por lo que representa para ti: autoridad, exigencia, reconocimiento.</li>
<li><strong>No hay pregunta.</strong> En el sueño kármico no nos preguntamos nada. Aceptamos que el mar esté en el salón o que podamos respirar bajo el agua. La falta de pregunta es justamente lo que convierte el sueño en un reflejo pasivo.</li>
</ol>
<p>Trabajar con el espejo es la base de todo lo demás. No se puede llegar a la lucidez ni a la luminosidad saltándose este paso, porque la mente que no se conoce a sí misma se lleva sus sombras a cualquier lugar al que viaje. Por eso el primer nivel de este libro insiste tanto en recordar, anotar y leer los sueños con paciencia.</p>

${_tip('🪞', 'Una pregunta para cada sueño', 'Antes de buscar qué significa un símbolo, pregúntate qué sentiste. La emoción del sueño es la puerta más directa a lo que el espejo está reflejando.')}

<h4>Lo que el espejo no muestra</h4>
<p>Conviene hacer una advertencia. Que el sueño sea un espejo no quiere decir que todo en él sea una confesión literal. Soñar que haces daño a alguien no revela un deseo oculto de hacerlo; soñar con una infidelidad no anuncia una traición. El lenguaje de la noche es simbólico, exagerado, teatral. Trabaja con imágenes fuertes porque las imágenes débiles no despiertan nuestra atención.</p>
<p>La mirada interior necesita, por tanto, dos cualidades a la vez: sinceridad y ternura. Sinceridad para no apartar la vista de lo que incomoda. Ternura para no convertir cada sueño en un tribunal. Si te juzgas con dureza por lo que sueñas, la mente aprenderá a esconderte sus mensajes, y recordarás cada vez menos. Si lo recibes con curiosidad, la mente se volverá más generosa.</p>

<h4>El sueño como portal</h4>
<p>Hay noches distintas. En ellas algo cambia de calidad: los colores son más nítidos, la escena tiene una coherencia extraña, sentimos que estamos en un lugar real aunque no exista en ningún mapa. A veces, en mitad de una situación absurda, aparece una chispa de pregunta: <em>¿cómo he llegado aquí?</em> Y, con esa pregunta, el sueño se abre.</p>
<p>Llamamos portal a esa apertura. El sueño deja de ser solo un reflejo de lo que ya somos y se convierte en un espacio donde podemos actuar, explorar y aprender. Es el territorio de la lucidez, que estudiaremos a fondo en el segundo nivel. Cuando sabes que estás soñando, el miedo pierde parte de su poder, porque reconoces que el monstruo está hecho de la misma sustancia que tú. Puedes detenerte, mirarlo, preguntarle qué quiere. Puedes volar, atravesar paredes o, simplemente, sentarte a contemplar un paisaje con una calma que rara vez se alcanza despierto.</p>
<p>Pero el portal no se abre solo para divertirse. Su verdadero valor está en lo que enseña: que la experiencia, toda experiencia, depende del estado de la mente que la vive. En el sueño lúcido esto se ve con una claridad que la vigilia oculta. Basta cambiar la expectativa para que cambie el escenario. Basta soltar la tensión para que la caída se convierta en vuelo. Quien ha vivido esto una vez ya no mira su vida diurna de la misma manera: empieza a sospechar que también allí la mente colabora, mucho más de lo que creía, en la forma que toman las cosas.</p>
<p>Algunas tradiciones hablan también del portal en un sentido más amplio: experiencias en las que la consciencia parece separarse del cuerpo, visitas de personas queridas, sueños que anticipan o que traen un mensaje. Este libro no pretende demostrar ni desmentir nada de eso. Propone una actitud práctica: registrar la experiencia con honestidad, sin inflarla ni descartarla, y observar qué efecto tiene en tu vida. Lo que te hace más consciente, más amable y más libre merece atención. Lo que te llena de ansiedad o de vanidad merece, al menos, una segunda mirada.</p>

${_pullquote('Un portal no es un lugar al que se huye. Es un lugar desde el que se mira de otra manera.', 'var(--violet)')}

<h4>La puerta a la Luz Clara</h4>
<p>Más allá del espejo y del portal hay algo más difícil de describir, porque no es una imagen. Las tradiciones contemplativas que se han ocupado del sueño coinciden en señalar que, bajo todas las escenas, existe un fondo: la consciencia misma, luminosa y vacía, sobre la que aparecen los sueños como aparecen las nubes en el cielo. A ese fondo lo llamamos aquí <strong>Luz Clara</strong>.</p>
<p>No es una luz que se vea con los ojos. Es más bien la claridad que hace posible ver. Durante el día está cubierta por el ruido del pensamiento; durante el sueño, por el torrente de imágenes. Pero hay momentos en que se asoma: en el instante exacto de dormirse, antes de que empiece el sueño; en ciertos despertares en los que uno está presente sin estar todavía pensando; en sueños muy serenos donde no pasa casi nada y sin embargo todo está lleno.</p>
<p>Los sueños luminosos, que estudiaremos en el tercer nivel, son aquellos en que esa claridad impregna la experiencia. No siempre son espectaculares. A veces consisten en una sola imagen de una paz inmensa, o en la certeza tranquila de estar acompañado. Dejan al despertar una sensación de limpieza, como si algo se hubiera ordenado por dentro. No se fabrican a voluntad; se preparan, como se prepara la tierra para que algo crezca.</p>
<p>Decimos que el sueño es una <em>puerta</em> a la Luz Clara porque nos entrena para reconocerla. Cada vez que en un sueño te das cuenta de que estás soñando, ejercitas la capacidad de ver la experiencia como experiencia, sin quedarte atrapado en su contenido. Es la misma capacidad que, cultivada con paciencia, permite descansar en la consciencia misma. El camino es largo y no hay prisa: basta con saber que existe y que cada noche ofrece una oportunidad de dar un paso.</p>

<h4>Tres niveles, una sola práctica</h4>
<p>El espejo, el portal y la puerta no son etapas que se superan y se dejan atrás. Una persona muy experimentada sigue teniendo sueños kármicos, y una persona que empieza puede tener, de pronto, un sueño luminoso que la acompañe durante años. Lo que cambia con la práctica es la proporción y, sobre todo, la relación que mantenemos con lo que soñamos.</p>
<p>En el <strong>nivel kármico</strong> aprendemos a recordar y a leer. El trabajo consiste en atrapar los sueños antes de que se desvanezcan, anotarlos con fidelidad y reconocer sus patrones. Es un trabajo humilde y esencial: sin material no hay práctica.</p>
<p>En el <strong>nivel lúcido</strong> aprendemos a despertar dentro del sueño. El trabajo consiste en entrenar la atención de día para que aparezca de noche, en fijar intenciones antes de dormir y en practicar, una vez lúcidos, ejercicios concretos que amplíen nuestra libertad y nuestro conocimiento.</p>
<p>En el <strong>nivel luminoso</strong> aprendemos a soltar. El trabajo consiste en preparar la mente y el cuerpo para que el sueño se vuelva un espacio de reconciliación y de apertura, y en reconocer, cuando aparece, la claridad que sostiene todas las imágenes.</p>

${_tip('🌙', 'Empieza por donde estás', 'No hace falta tener sueños lúcidos para empezar este camino. Si esta semana solo recuerdas un fragmento, ese fragmento es tu práctica. El primer nivel sostiene a los otros dos.')}

<h4>La actitud de quien mira</h4>
<p>Todo lo anterior se apoya en una disposición interior que vale la pena describir con cuidado, porque de ella depende que la práctica dé fruto o se convierta en una obsesión más.</p>
<p><strong>Curiosidad antes que control.</strong> Es tentador querer dominar los sueños, decidir qué soñar y cuándo. Pero el control forzado suele cerrar más puertas de las que abre. La curiosidad, en cambio, invita. Pregunta en lugar de exigir. Y la mente responde mejor a las preguntas que a las órdenes.</p>
<p><strong>Constancia antes que intensidad.</strong> Diez minutos cada mañana anotando lo que recuerdas valen más que una noche entera de técnicas heroicas seguida de un mes de olvido. El sueño es un hábito, y los hábitos se construyen con repetición amable.</p>
<p><strong>Honestidad antes que belleza.</strong> No adornes tus sueños al escribirlos ni los recortes para que resulten más interesantes o menos incómodos. Anota lo que hubo, incluidas las partes absurdas, vergonzosas o aburridas. Muchas veces el detalle que te parece irrelevante es el que, semanas después, da sentido a todo.</p>
<p><strong>Ternura antes que juicio.</strong> Tus sueños te muestran lo que todavía no has integrado. Trátalos como tratarías las confidencias de alguien querido: con respeto, con paciencia y sin burlas.</p>

<h4>Un primer ejercicio de mirada</h4>
<p>Antes de pasar al siguiente capítulo, te proponemos una práctica sencilla para los próximos siete días. No busca provocar ningún sueño extraordinario, solo afinar la mirada.</p>
<ol>
<li>Cada noche, ya acostado, repasa brevemente el día y elige un momento en que sentiste algo con fuerza: alegría, enfado, miedo, ternura. No lo analices. Solo recuérdalo y nómbralo.</li>
<li>Antes de dormirte, di en silencio: <em>esta noche quiero ver lo que hay en mí</em>. Dilo sin tensión, como quien deja una nota en la mesa para alguien que llegará más tarde.</li>
<li>Al despertar, antes de moverte, busca la primera sensación que tengas, aunque no recuerdes ninguna imagen. Anótala en tu diario con una sola palabra.</li>
<li>Si recuerdas un sueño, escríbelo completo y, al final, responde a una sola pregunta: <em>¿qué me está mostrando este espejo?</em></li>
<li>Al cabo de la semana, relee lo anotado. No busques conclusiones definitivas; busca parecidos, repeticiones, emociones que vuelven.</li>
</ol>
<p>Es posible que durante los primeros días no recuerdes nada. No importa. La intención de mirar ya está trabajando, y es frecuente que los recuerdos lleguen de golpe al cuarto o quinto día, como si la mente hubiera necesitado comprobar que esta vez íbamos en serio.</p>

${_pullquote('Quien aprende a mirar sus sueños aprende, sin darse cuenta, a mirar su vida con los mismos ojos: despiertos, atentos y sin miedo.')}

<h4>Antes de seguir</h4>
<p>Los capítulos que siguen recorren el camino con más detalle. El segundo habla de la transición final y de cómo el sueño nos prepara para el momento de morir, una idea que a muchos lectores les sorprende y que, sin embargo, está en el corazón de las tradiciones que más han estudiado la noche. El tercero se ocupa de la liberación: de cómo soltar el apego y los remordimientos que alimentan los sueños kármicos. El cuarto, por último, baja a lo práctico: postura, lugar, horario y diario, la base sin la cual todo lo demás se queda en teoría.</p>
<p>Puedes leerlos en orden o saltar al que te llame. Lo único que te pedimos es que no los leas solo con la cabeza. Cada idea de este libro está pensada para probarse una noche, y comprobar por ti mismo qué es verdad para ti. La mirada interior no se aprende leyendo sobre ella, igual que no se aprende a nadar leyendo sobre el agua. Se aprende mirando.</p>
`
});

// ---- II · La transición final ------------------------------------------------

NUBARIA.push({
  key: 'nub-transicion-final',
  title: 'La transición final',
  sub: 'Los sueños como entrenamiento para morir conscientes.',
  body: _badge('Nubaria entre sueños · II') + `
<p>Hay un tema que casi todas las culturas han relacionado con el sueño y que nuestra época prefiere no mirar: la muerte. Los antiguos griegos hacían de Hipnos, el sueño, hermano gemelo de Tánatos, la muerte. Muchas lenguas llaman al morir «dormirse» o «descansar». Y en las tradiciones contemplativas que han estudiado la noche con más paciencia aparece una y otra vez la misma idea: dormirse es un pequeño morir, y aprender a dormirse con consciencia es una forma de prepararse para el último tránsito.</p>
<p>Este capítulo no pretende asustarte ni convencerte de ninguna creencia sobre lo que ocurre después. Su propósito es más modesto y, a la vez, más profundo: mostrar cómo la práctica del sueño consciente nos entrena para soltar, para atravesar lo desconocido sin aferrarnos y para vivir con una claridad que no depende de que todo esté bajo control. Son capacidades que sirven el día en que nos toque morir, y que sirven, sobre todo, mientras vivimos.</p>

${_tip('🕯️', 'Si atraviesas un duelo', 'Lee este capítulo despacio y a tu ritmo. Si la muerte de alguien cercano está muy reciente, quizá prefieras dejarlo para más adelante. Ninguna práctica de este libro sustituye el acompañamiento de las personas que te quieren ni, cuando hace falta, el de un profesional.')}

<h4>Cada noche, un ensayo</h4>
<p>Observa lo que sucede cuando te duermes. Primero el cuerpo se vuelve pesado; luego los sonidos se alejan; después los pensamientos se deshilachan, se mezclan con imágenes sueltas, pierden el hilo. En algún momento, que casi nunca notamos, dejamos de ser la persona que estaba tumbada en la cama pensando en el día siguiente. El mundo conocido se disuelve y, tras un intervalo del que no guardamos memoria, aparece otro: el del sueño.</p>
<p>Las tradiciones que han cartografiado este proceso describen en él una secuencia muy parecida a la que atribuyen al morir. Los sentidos se retiran uno a uno. Los elementos del cuerpo —la solidez, la humedad, el calor y el aire— parecen disolverse unos en otros. La mente ordinaria se apaga. Y en el centro de ese apagón hay un instante de claridad desnuda, la Luz Clara de la que hablábamos en el capítulo anterior, que la mayoría de las personas atraviesa sin reconocer, como quien pasa por una habitación a oscuras con los ojos cerrados.</p>
<p>No necesitas aceptar este mapa como una verdad literal para aprovecharlo. Basta con reconocer algo que cualquiera puede comprobar: que cada noche perdemos el control, que cada noche atravesamos un umbral y que la manera en que lo atravesamos, con miedo o con confianza, con la mente agitada o en calma, influye en lo que viene después. Quien se duerme rumiando un conflicto suele soñar con conflictos. Quien se duerme en paz suele soñar con más amplitud.</p>

${_pullquote('Dormirse es soltar el mundo sin saber con certeza qué encontraremos. Lo hacemos cada noche. Lo que falta es hacerlo despiertos.')}

<h4>El miedo a soltar</h4>
<p>Muchas personas que tienen dificultades para dormir no sufren de falta de cansancio, sino de una resistencia sutil a soltar. Algo en ellas se niega a abandonar la vigilancia: hay que repasar, prever, controlar. El cuerpo está agotado, pero la mente sigue de guardia, como un centinela que no se fía de nadie.</p>
<p>Ese centinela es el mismo que, en otro plano, teme a la muerte. No hablamos del miedo razonable a sufrir o a dejar atrás a quienes queremos, que es humano y merece todo respeto, sino del miedo más hondo a dejar de ser quien creemos ser: a perder el nombre, la historia, las opiniones, el lugar que ocupamos. Ese miedo está presente, en pequeño, cada noche. Y cada noche tenemos la ocasión de tratarlo con un poco más de sabiduría.</p>
<p>La práctica que proponemos no consiste en vencer el miedo a la fuerza, sino en conocerlo. Cuando notes, al acostarte, que algo en ti se resiste a soltar, no luches. Obsérvalo con la misma mirada interior que aplicas a tus sueños: ¿dónde lo sientes en el cuerpo? ¿Qué te dice? ¿Qué teme perder si se duerme? A menudo, con solo ser visto, el centinela se relaja. Y entonces el sueño llega solo.</p>

<h4>Las etapas del umbral</h4>
<p>Para entrenarnos en la transición conviene conocer sus etapas con algo de detalle. Las describimos aquí tal como pueden observarse en la propia experiencia, sin tecnicismos, para que puedas reconocerlas una noche cualquiera.</p>
<ol>
<li><strong>La pesadez.</strong> El cuerpo se hunde en la cama, los miembros parecen más grandes o más lejanos. Es la señal de que la atención empieza a retirarse de la superficie. Si la observas sin intervenir, se vuelve agradable, como una marea que sube despacio.</li>
<li><strong>El alejamiento de los sentidos.</strong> Los ruidos de la casa siguen ahí, pero ya no te llaman. Puedes oír un coche sin que la mente lo siga. Es un buen momento para notar la diferencia entre percibir y engancharse.</li>
<li><strong>Las imágenes de borde.</strong> Aparecen fogonazos, caras, fragmentos de frases, paisajes que duran un segundo. Son las imágenes hipnagógicas, el vestíbulo del sueño. Muchas personas se sobresaltan aquí, o se despiertan al intentar atraparlas. La práctica consiste en dejarlas pasar como se deja pasar el paisaje desde un tren.</li>
<li><strong>El intervalo.</strong> Entre el final de la vigilia y el comienzo del sueño hay un hueco. Normalmente lo atravesamos inconscientes. Con mucha práctica, algunas personas llegan a percibirlo como un espacio vasto, silencioso y claro. No lo busques con ansiedad; basta con saber que está ahí.</li>
<li><strong>La nueva escena.</strong> Comienza el sueño. Si has mantenido un hilo de atención durante las etapas anteriores, es posible que entres en él sabiendo que sueñas. Si no, no pasa nada: la intención sembrada antes de dormir seguirá trabajando.</li>
</ol>

${_tip('🌒', 'Sin forzar', 'No intentes permanecer despierto a toda costa mientras te duermes: solo conseguirás un insomnio bien observado. Mantén una atención ligera, como un hilo de seda, y acepta que casi todas las noches ese hilo se romperá. Un instante de consciencia en el umbral ya es un logro.')}

<h4>Morir conscientes: qué significa</h4>
<p>La expresión puede sonar solemne. Morir conscientes no significa morir sin dolor ni sin miedo, ni tener una muerte heroica o ejemplar. Significa, sencillamente, estar presentes en lo que nos ocurre, reconocer lo que aparece sin quedar arrastrados por ello y poder soltar cuando llega el momento de soltar.</p>
<p>Las tradiciones que han reflexionado sobre esto sostienen que el estado de la mente en el momento de morir tiene una gran importancia. Algunas lo explican en términos de lo que viene después; otras, simplemente, en términos de la calidad de los últimos momentos para quien muere y para quienes lo acompañan. En cualquier caso, coinciden en algo: no se improvisa. La mente que ha practicado la presencia durante la vida la tendrá más a mano al final. La mente que ha vivido siempre distraída, aferrada o asustada tenderá a repetir esos hábitos cuando más falta haría lo contrario.</p>
<p>Aquí es donde el sueño se convierte en un campo de entrenamiento extraordinario. Cada noche nos ofrece una versión reducida de la gran transición: disolución de lo conocido, intervalo, aparición de un mundo nuevo y cambiante. Cada sueño lúcido es un ejercicio para reconocer la naturaleza de la experiencia mientras está ocurriendo. Cada despertar consciente, un ejercicio para volver sin brusquedad. No hace falta esperar al final de la vida para entrenarse: el material llega solo, cada noche, sin coste alguno.</p>

${_pullquote('Lo que practicamos en el sueño, lo tendremos a mano en la vigilia. Lo que practicamos en la vigilia, lo tendremos a mano al final.', 'var(--violet)')}

<h4>Lo que enseñan los sueños sobre la muerte</h4>
<p>Es frecuente soñar con la propia muerte o con la de personas queridas. Estos sueños suelen asustar, y muchas personas los interpretan como presagios. En la gran mayoría de los casos no lo son. Soñar con la muerte casi siempre habla de un final simbólico: una etapa que se cierra, una identidad que se queda pequeña, una relación que se transforma. La mente usa la imagen más rotunda que tiene a mano para señalar un cambio profundo.</p>
<p>Aun así, estos sueños merecen un trato especial, porque son una ocasión única para observar nuestra relación con el final. ¿Qué sentiste al morir en el sueño? ¿Pánico, alivio, curiosidad, tristeza? ¿Qué ocurrió después? Mucha gente descubre, al anotarlos, que en el sueño la muerte no fue el final de nada: la escena siguió, la consciencia continuó, algo se abrió. Esa experiencia, aunque sea onírica, deja una huella que puede suavizar el miedo diurno.</p>
<p>También son frecuentes los sueños con personas fallecidas. Unos son claramente kármicos: repiten discusiones, reproducen la enfermedad, nos devuelven a hospitales y despedidas. Son el duelo trabajando, y conviene acogerlos con paciencia. Otros tienen una calidad distinta: la persona aparece serena, luminosa, a veces dice algo breve y se va. Quienes los viven suelen despertar con una paz que no esperaban. No hace falta decidir qué son esos encuentros para reconocer su valor. Anótalos con cuidado y deja que hagan su trabajo.</p>

<h4>Una práctica para el umbral</h4>
<p>Te proponemos una práctica sencilla para las noches en que tengas calma suficiente. No la hagas cuando estés agotado o inquieto; en esas noches basta con dormir.</p>
<ol>
<li>Túmbate boca arriba o de lado, en la postura que te resulte más natural. Respira unas cuantas veces más despacio de lo habitual, alargando la espiración.</li>
<li>Recorre el cuerpo con la atención, desde los pies hasta la cabeza, y en cada zona di mentalmente: <em>suelto</em>. No importa si la zona se relaja o no; importa el gesto de soltar.</li>
<li>Cuando llegues a la cabeza, imagina que todo el cuerpo se vuelve tierra que descansa, agua que fluye hacia abajo, calor que se dispersa y aire que sale con la última espiración. No hace falta visualizar con detalle; basta con la intención.</li>
<li>Después, deja la atención en el centro del pecho, en un punto de luz pequeño y tranquilo. No lo fabriques: imagina simplemente que ahí hay claridad, y descansa en ella.</li>
<li>Si aparecen imágenes, déjalas pasar. Si aparecen pensamientos, déjalos pasar. Vuelve al punto de luz cada vez que te des cuenta de que te has ido, sin reproche.</li>
<li>Duérmete así. No intentes comprobar si lo estás haciendo bien.</li>
</ol>
<p>Al principio te dormirás enseguida, antes de llegar al final. Es lo normal y no tiene ninguna importancia. Con el tiempo, el gesto de soltar se volverá más familiar, y es posible que empieces a notar con más claridad las etapas del umbral. Algunas personas cuentan que, tras semanas de práctica, sus sueños se volvieron más serenos y sus despertares más lúcidos. Otras, simplemente, que dormir dejó de darles miedo.</p>

<h4>Vivir sin dejar pendientes</h4>
<p>Hay una consecuencia de todo esto que va más allá de la noche. Si cada dormirse es un pequeño morir, cada noche es también una oportunidad para revisar cómo hemos vivido el día. Las tradiciones lo expresan de muchas maneras: no dejar que el sol se ponga sobre un enfado, repasar el día antes de dormir, pedir perdón a tiempo. Todas apuntan a lo mismo: la mente que se duerme con cuentas pendientes las lleva al sueño, y la mente que muere con cuentas pendientes las lleva a su último momento.</p>
<p>No se trata de vivir obsesionados con el final, sino de vivir de una manera que no tema el final. Decir lo que hay que decir. Agradecer lo que hay que agradecer. Soltar lo que ya no podemos cambiar. Este trabajo, que se desarrolla en el siguiente capítulo, es también un trabajo onírico: a medida que disminuyen los asuntos pendientes, los sueños kármicos pierden material y dejan sitio a otra clase de sueños.</p>

${_tip('📓', 'Un registro del umbral', 'Durante un mes, anota cada mañana en tu diario una sola línea sobre cómo te dormiste: rápido o lento, en calma o inquieto, con qué pensamiento. Al final del mes, compara esas líneas con los sueños de cada noche. Es muy probable que encuentres una relación.')}

<h4>Lo que queda</h4>
<p>Los maestros que han dedicado su vida a estas prácticas suelen decir que, en el fondo, no hay nada que temer, porque aquello que somos de verdad no nace ni muere: es la misma consciencia luminosa que sostiene el sueño y la vigilia. Puede que tú lo creas o puede que no. Este libro no te pide que lo creas. Te invita a comprobar, noche tras noche, qué queda cuando se disuelven las imágenes; qué hay cuando no hay nada que hacer; quién está presente en el intervalo entre un sueño y otro.</p>
<p>Quizá no encuentres una respuesta definitiva. Pero la pregunta misma, sostenida con calma, transforma la manera de dormir, de soñar y de vivir. Y eso ya es mucho.</p>

${_pullquote('Cada noche la vida nos enseña a soltarla. Aprender a soltar bien es aprender a vivir sin miedo.')}
`
});

// ---- III · Liberación --------------------------------------------------------

NUBARIA.push({
  key: 'nub-liberacion',
  title: 'Liberación',
  sub: 'Soltar el apego, vivir sin remordimientos, abrir el corazón.',
  body: _badge('Nubaria entre sueños · III') + `
<p>Si los sueños kármicos son el espejo de lo que arrastramos, la pregunta inevitable es: ¿podemos dejar de arrastrarlo? ¿Podemos soltar, aunque sea en parte, el peso de los apegos, los rencores y los remordimientos que alimentan tantas noches inquietas? Este capítulo responde que sí, con una condición: que entendamos la liberación no como un acontecimiento repentino, sino como un oficio diario, hecho de gestos pequeños y repetidos.</p>
<p>Hablaremos de tres movimientos que se sostienen entre sí. <strong>Soltar el apego</strong>, que es aflojar la mano con la que nos aferramos a personas, cosas, ideas y a la imagen de nosotros mismos. <strong>Vivir sin remordimientos</strong>, que es reparar lo que se puede reparar y aceptar lo que no. Y <strong>abrir el corazón</strong>, que es dejar de protegernos de la vida a costa de no sentirla. Los tres tienen un reflejo inmediato en los sueños, y los sueños, a su vez, pueden ayudarnos a practicarlos.</p>

<h4>Qué es el apego</h4>
<p>La palabra apego tiene mala fama, y conviene precisarla. No es apego querer a alguien, disfrutar de una casa o defender lo que consideramos justo. El apego aparece cuando nuestra paz depende de que las cosas sigan siendo como queremos. Cuando queremos a alguien, deseamos su bien; cuando estamos apegados, deseamos que no cambie, que no se vaya, que nos confirme. El amor mira al otro; el apego mira nuestra propia necesidad a través del otro.</p>
<p>El apego es natural. Todos lo sentimos, y buena parte de él nace de heridas antiguas: momentos en que algo nos faltó y aprendimos a agarrarnos fuerte para que no volviera a faltar. Por eso no tiene sentido combatirlo con desprecio. Lo que sí tiene sentido es reconocerlo, entender de dónde viene y aflojar poco a poco la mano.</p>
<p>En los sueños, el apego se reconoce enseguida por sus escenas típicas: buscamos algo que hemos perdido y no aparece; alguien se va y no podemos alcanzarlo; guardamos objetos en maletas que no cierran; volvemos una y otra vez a la casa de la infancia; llegamos tarde a un lugar donde se decidía algo importante. La emoción de fondo suele ser una mezcla de urgencia y de impotencia. El sueño nos muestra la mano cerrada.</p>

${_pullquote('El sueño de la maleta que no cierra no habla de equipaje. Habla de todo lo que aún no sabemos dejar atrás.')}

<h4>Aflojar la mano</h4>
<p>Soltar no es renunciar. Es cambiar la relación con lo que tenemos: sostener en lugar de aferrar. La diferencia se siente en el cuerpo. Cierra el puño con fuerza durante unos segundos y observa la tensión que sube por el brazo. Después abre la mano, con la palma hacia arriba, y deja que algo imaginario descanse en ella. Sigue ahí, no lo has tirado, pero ya no lo estrujas. Ese es el gesto que buscamos.</p>
<p>Te proponemos un ejercicio de tres pasos para trabajar un apego concreto durante una semana:</p>
<ol>
<li><strong>Nombrar.</strong> Escribe en tu diario aquello a lo que sientes que te aferras: una persona, una expectativa, un modo de vida, una imagen de ti. Sé concreto. «Necesito que mi padre reconozca lo que he hecho» es más útil que «tengo apego a la familia».</li>
<li><strong>Escuchar.</strong> Pregúntate qué temes que ocurra si sueltas. Anota la respuesta tal como llegue, aunque te parezca exagerada. Casi siempre, detrás del apego hay un miedo antiguo que merece compasión.</li>
<li><strong>Ensayar.</strong> Cada noche, antes de dormir, visualiza aquello a lo que te aferras descansando sobre tu mano abierta. No lo sueltes del todo; solo deja de apretar. Respira así unos minutos y duérmete con esa imagen.</li>
</ol>
<p>Observa tus sueños durante esa semana. Es frecuente que aparezcan escenas relacionadas con el apego trabajado, a veces intensificadas, como si la mente quisiera mostrarte con más claridad lo que estás tocando. No te asustes: es la señal de que algo se está moviendo. Con el tiempo, las escenas suelen cambiar de tono. La maleta se cierra o deja de importar; la persona que se iba se da la vuelta y se despide; la casa de la infancia se convierte en un lugar que se puede visitar sin quedarse atrapado.</p>

<h4>Vivir sin remordimientos</h4>
<p>El remordimiento es el apego al pasado. Es volver una y otra vez a lo que hicimos o dejamos de hacer, deseando que hubiera sido de otra manera. A diferencia del arrepentimiento sano, que reconoce el error y busca repararlo, el remordimiento se queda dando vueltas, se alimenta de sí mismo y no repara nada.</p>
<p>Los remordimientos tienen un peso enorme en la vida onírica. Son responsables de muchos sueños recurrentes: el examen que no estudiamos, la persona a la que tratamos mal, la decisión que nos cambió la vida. La mente vuelve a ellos porque son asuntos abiertos, y la mente detesta los asuntos abiertos.</p>
<p>Para cerrar un asunto, hace falta distinguir dos tipos de remordimiento. Hay remordimientos que todavía se pueden atender: una disculpa pendiente, una conversación aplazada, una deuda, una promesa incumplida. Para estos, la práctica es simple y exigente a la vez: actuar. Ninguna meditación sustituye una llamada que debemos hacer. Y hay remordimientos sobre lo que ya no tiene arreglo: personas que han muerto, situaciones irrepetibles, oportunidades que pasaron. Para estos, la práctica es aceptar, y la aceptación también puede entrenarse.</p>

${_tip('✉️', 'La carta que no se envía', 'Escribe una carta a la persona con quien tienes un asunto pendiente, aunque ya no esté o no puedas entregársela. Di todo: lo que sentiste, lo que lamentas, lo que agradeces. Léela en voz baja antes de dormir y después guárdala o quémala. Muchas personas sueñan esa misma noche con la persona a la que escribieron.')}

<h4>El perdón como práctica</h4>
<p>No se puede hablar de remordimientos sin hablar de perdón, en sus dos direcciones: perdonar a otros y perdonarnos. Ambas son difíciles, y ambas se malentienden con frecuencia. Perdonar no es justificar lo que ocurrió, ni olvidarlo, ni reconciliarse obligatoriamente. Perdonar es dejar de cargar con el peso del resentimiento, que nos hace más daño a nosotros que a quien lo provocó.</p>
<p>El perdón rara vez llega de golpe. Suele ser un proceso con idas y venidas, en el que un día sentimos que ya está hecho y al siguiente vuelve la rabia intacta. Los sueños acompañan ese proceso con una fidelidad sorprendente. Quien está perdonando a alguien suele soñar con esa persona en escenas que van cambiando: primero de conflicto, después de distancia, más tarde de una cierta neutralidad, a veces de reencuentro. Anotar esa evolución ayuda a reconocer el camino recorrido cuando parece que no se avanza.</p>
<p>Perdonarse a uno mismo es, para muchas personas, lo más difícil. Nos exigimos haber sabido entonces lo que sabemos ahora. Una pregunta que ayuda es esta: <em>¿trataría con la misma dureza a un amigo que hubiera hecho lo mismo, en las mismas circunstancias, con la misma edad y la misma información?</em> Casi siempre la respuesta es no. La dureza con nosotros mismos no nos hace mejores; solo nos mantiene atados a lo que fuimos.</p>

<h4>Abrir el corazón</h4>
<p>El tercer movimiento de la liberación es el más delicado. Después de años de protegernos, el corazón aprende a cerrarse: evita sentir demasiado, desconfía de la ternura, se adelanta a las decepciones. Esa protección tuvo sentido en su momento, pero a la larga nos aísla. Y un corazón cerrado produce sueños áridos, tensos, repetitivos, donde los demás aparecen como amenazas o como obstáculos.</p>
<p>Abrir el corazón no significa exponerse sin cuidado. Significa permitirse sentir lo que ya sentimos, en lugar de gastar energía en no sentirlo. Significa también ampliar el círculo de quienes nos importan, empezando por los más cercanos y extendiéndolo poco a poco.</p>
<p>Hay una práctica sencilla, inspirada en ejercicios que muchas tradiciones comparten, que puedes hacer antes de dormir durante unos minutos:</p>
<ol>
<li>Piensa en alguien a quien quieras sin complicación: un niño, un amigo, un animal. Deja que aparezca el cariño y deséale en silencio que esté bien, que esté en paz, que se sienta querido.</li>
<li>Dirige ese mismo deseo hacia ti, aunque te resulte extraño. <em>Que yo esté bien. Que yo esté en paz.</em></li>
<li>Piensa después en alguien neutro, una persona que viste hoy y de la que no sabes nada. Deséale lo mismo.</li>
<li>Si te sientes con fuerzas, piensa en alguien con quien tengas dificultades. No hace falta que sientas cariño; basta con desearle que esté en paz, porque una persona en paz hace menos daño.</li>
<li>Por último, extiende el deseo a todos los que esta noche duermen, sueñan, sufren o tienen miedo. Duérmete así.</li>
</ol>
<p>Quienes practican esto con regularidad suelen notar un cambio en el clima de sus sueños. Los personajes hostiles se vuelven menos frecuentes o menos amenazantes; aparecen escenas de cuidado y de compañía; los despertares son más suaves. No es magia: es la consecuencia lógica de haber cambiado el estado de la mente con el que entramos en la noche.</p>

${_pullquote('Un corazón abierto no es un corazón sin defensas. Es un corazón que ya no necesita defenderse de todo.', 'var(--violet)')}

<h4>Los sueños de liberación</h4>
<p>A medida que el trabajo avanza, aparece a veces una clase particular de sueños que conviene saber reconocer. No tienen una forma fija, pero comparten una cualidad: algo que estaba cerrado se abre, algo que pesaba se suelta. Se sueña que se cruza un río que antes daba miedo; que se entra por fin en una habitación que siempre estaba cerrada; que alguien con quien había conflicto nos abraza; que dejamos caer una carga y echamos a andar ligeros; que un animal que nos perseguía se detiene y se deja acariciar.</p>
<p>Estos sueños no son un premio ni una prueba de que hayamos terminado el trabajo. Son una señal de que algo se ha movido en profundidad. Conviene anotarlos con especial cuidado, incluidas las sensaciones del cuerpo al despertar, y releerlos en momentos de desánimo. Recuerdan que el cambio es posible porque ya ha empezado a ocurrir.</p>
<p>También puede suceder lo contrario: que en plena práctica aparezcan sueños más intensos, más oscuros, más difíciles que antes. No es un retroceso. Cuando aflojamos el control, salen a la superficie contenidos que llevaban tiempo esperando. Trátalos con la misma ternura que los demás y, si te desbordan, comparte lo que te ocurre con alguien de confianza.</p>

<h4>Liberación y lucidez</h4>
<p>Este capítulo cierra, en cierto modo, el primer nivel del libro. Puede parecer extraño que, antes de hablar de sueños lúcidos, dediquemos tanto espacio a soltar, perdonar y abrir el corazón. La razón es práctica. Una mente cargada de apegos y remordimientos se lleva esa carga al sueño lúcido, y lo usa para repetir sus patrones con más intensidad: buscar a quien perdimos, rehacer lo que salió mal, controlar lo que no pudimos controlar. La lucidez, sin liberación, es solo una manera más sofisticada de quedarse atrapado.</p>
<p>En cambio, una mente que ha empezado a soltar llega a la lucidez con las manos libres. Puede explorar, aprender, preguntar. Puede encontrarse con sus sombras sin huir y sin atacarlas. Puede dejar que el sueño le enseñe lo que necesita, en lugar de imponerle lo que quiere. Por eso el trabajo de liberación no es un paso previo que se termina, sino un acompañante de todo el camino.</p>

${_tip('🌿', 'Un gesto al día', 'Elige cada día un pequeño gesto de liberación: regalar algo que no usas, decir una palabra amable a quien no la espera, renunciar a tener la razón en una discusión menor. Anótalo por la noche. Los gestos pequeños entrenan el corazón mejor que las grandes resoluciones.')}

<h4>Para terminar</h4>
<p>La liberación de la que habla este capítulo no es una meta lejana reservada a unos pocos. Es una dirección. Cada vez que aflojas la mano, que reparas algo, que perdonas un poco, que dejas entrar a alguien en tu corazón, te mueves en esa dirección. Y tus sueños, fieles como siempre, lo reflejarán. Quizá no mañana, quizá no de la forma que esperas, pero lo harán.</p>
<p>En el próximo capítulo bajamos a tierra. Después de tanto hablar de la mente y del corazón, toca ocuparse del cuerpo, la habitación, el horario y el diario: las condiciones materiales que hacen posible todo lo demás.</p>
`
});

// ---- IV · La transición del sueño --------------------------------------------

NUBARIA.push({
  key: 'nub-transicion-sueno',
  title: 'La transición del sueño',
  sub: 'Postura, lugar, horario y diario: la base práctica para soñar mejor.',
  body: _badge('Nubaria entre sueños · IV') + `
<p>Hasta ahora hemos hablado de la mirada, del umbral y del corazón. Todo eso ocurre dentro, pero se apoya en algo muy concreto: un cuerpo que se tumba en una cama, en una habitación, a una hora determinada, después de un día determinado. Quien quiere soñar con más consciencia y descuida estas condiciones se parece a quien quiere ver las estrellas desde el centro de una ciudad iluminada. Las estrellas siguen ahí, pero no hay manera de verlas.</p>
<p>Este capítulo reúne la base práctica del soñar consciente. No contiene secretos ni técnicas espectaculares. Contiene lo que, una y otra vez, marca la diferencia entre quien recuerda sus sueños y quien no, entre quien avanza y quien se desanima a las dos semanas: una postura cómoda y estable, un lugar preparado, un horario razonable y un diario fiel. Si solo pudieras aplicar un capítulo de este libro, te recomendaríamos este.</p>

<h4>El cuerpo que se acuesta</h4>
<p>El sueño empieza en el cuerpo. Un cuerpo tenso, incómodo o sobrecargado duerme mal, y un cuerpo que duerme mal sueña de manera fragmentada, superficial y difícil de recordar. Antes de preocuparte por tu mente, ocúpate de cómo llegas a la cama.</p>
<p>Las últimas horas del día importan mucho. Una cena copiosa y tardía obliga al cuerpo a trabajar cuando debería descansar, y suele producir sueños pesados y confusos. El alcohol ayuda a dormirse, pero fragmenta las fases del sueño y empobrece la memoria onírica; muchas personas que empiezan esta práctica descubren que, simplemente dejando de beber por la noche, recuerdan el doble. La cafeína, incluso tomada por la tarde, puede seguir activa a medianoche. Y las pantallas, con su luz intensa y sus estímulos constantes, mantienen la mente en modo de alerta justo cuando debería empezar a retirarse.</p>
<p>No se trata de imponerse una disciplina rígida, sino de observar. Durante dos o tres semanas, anota en tu diario qué hiciste en las dos horas anteriores a acostarte y compáralo con tus sueños. La relación suele ser evidente, y descubrirla por uno mismo convence más que cualquier consejo.</p>

${_tip('🍵', 'Una transición, no un corte', 'Dedica la última media hora antes de acostarte a actividades tranquilas: una infusión, una ducha templada, leer algo sereno en papel, escribir unas líneas en tu diario. El cuerpo entiende los rituales mejor que las órdenes.')}

<h4>La postura</h4>
<p>Las tradiciones que practican el sueño consciente han prestado atención a la postura en la que uno se duerme, y algunas recomiendan posiciones concretas. Sin entrar en detalles que dependen de cada escuela, hay algunas indicaciones que resultan útiles a casi todo el mundo.</p>
<p>La postura más recomendada para la práctica es <strong>tumbado de lado</strong>, con las piernas ligeramente flexionadas, la cabeza apoyada en una almohada que mantenga el cuello alineado y una mano bajo la mejilla o delante del pecho. Es una postura estable, que favorece la respiración y que la mayoría de las personas encuentra natural. Algunas tradiciones prefieren el lado derecho para los hombres y el izquierdo para las mujeres; otras no hacen distinción. Prueba ambos lados y quédate con aquel en que tu sueño sea más tranquilo.</p>
<p><strong>Boca arriba</strong> es una postura excelente para relajar el cuerpo y para las prácticas de atención del capítulo anterior, pero en algunas personas favorece los ronquidos y las experiencias de parálisis del sueño, ese estado en que la mente despierta antes que el cuerpo y uno no puede moverse. No es peligrosa, aunque sí puede asustar. Si te ocurre con frecuencia, duerme de lado.</p>
<p><strong>Boca abajo</strong> es la postura menos aconsejable para esta práctica: comprime el pecho, obliga a girar el cuello y suele asociarse a un sueño más pesado y menos recordado.</p>
<p>Más importante que la postura exacta es la <strong>quietud</strong>. Cuando te acuestes, busca una posición en la que puedas permanecer sin moverte y dale unos minutos. Cada vez que cambias de postura, la mente vuelve un poco hacia la superficie. Y al despertar, como veremos, esa quietud es decisiva.</p>

<h4>El lugar</h4>
<p>La habitación donde duermes es el vestíbulo de tus sueños. Conviene tratarla con cierto cuidado, casi con respeto. No hace falta convertirla en un templo, pero sí en un lugar dedicado sobre todo a descansar.</p>
<ol>
<li><strong>Oscuridad.</strong> Cuanto más oscura, mejor. La luz, incluso tenue, informa al cuerpo de que todavía no es hora de dormir profundamente. Cortinas gruesas, un antifaz si hace falta, ningún piloto encendido a la vista.</li>
<li><strong>Silencio.</strong> Si no puedes controlar el ruido exterior, un sonido constante y suave puede cubrirlo. Evita dormirte con la radio o la televisión: las voces se cuelan en los sueños y los llenan de material ajeno.</li>
<li><strong>Temperatura.</strong> Algo fresca. Un cuerpo acalorado duerme de forma agitada. Mejor una manta más que un grado de más.</li>
<li><strong>Orden.</strong> El desorden visible tiene un efecto sutil en la mente. No hace falta una habitación perfecta, pero sí que lo último que veas antes de apagar la luz no sea una montaña de tareas pendientes.</li>
<li><strong>Pantallas fuera.</strong> Si puedes, deja el teléfono fuera de la habitación o, al menos, lejos de la cama y en silencio. Si lo usas como despertador, considera volver a un despertador sencillo.</li>
<li><strong>El diario a mano.</strong> En la mesilla, un cuaderno abierto y un bolígrafo que escriba a la primera, o el dispositivo que uses para tu diario, listo para anotar sin buscar nada.</li>
</ol>
<p>Algunas personas añaden un pequeño elemento simbólico: una piedra, una imagen, una vela que se apaga antes de dormir. No es necesario, pero puede ayudar a marcar la transición entre el día y la noche. Lo importante es que el lugar te diga, cada vez que entras en él: aquí se descansa, aquí se sueña.</p>

${_pullquote('La habitación es el umbral del umbral. Cuida el lugar y el lugar cuidará tu sueño.')}

<h4>El horario</h4>
<p>El sueño tiene un ritmo. A lo largo de la noche, el cerebro recorre varias veces un ciclo que dura aproximadamente hora y media, en el que se alternan fases de sueño profundo y fases de sueño más ligero, con intensa actividad mental, en las que se producen la mayoría de los sueños vívidos. Un dato resulta especialmente útil para esta práctica: los periodos de sueño más vívido se hacen más largos a medida que avanza la noche. Las primeras horas están dominadas por el sueño profundo; las últimas, por el sueño con imágenes.</p>
<p>De aquí se desprenden varias consecuencias prácticas:</p>
<ol>
<li><strong>Dormir suficiente.</strong> Quien duerme poco recorta precisamente las últimas horas, las más ricas en sueños. Muchas personas que dicen no soñar, en realidad, no duermen lo bastante para llegar a la parte de la noche en que los sueños se alargan.</li>
<li><strong>Regularidad.</strong> Acostarse y levantarse a horas parecidas, también los fines de semana, estabiliza el ritmo y mejora el recuerdo. La mente aprende cuándo va a tener tiempo para soñar.</li>
<li><strong>Aprovechar el final.</strong> Los días en que puedas permitírtelo, los despertares tardíos son una ocasión excelente para practicar. Es en esas horas cuando la lucidez aparece con más facilidad.</li>
<li><strong>El despertar intermedio.</strong> Una técnica conocida consiste en despertarse voluntariamente unas horas antes de la hora habitual, permanecer despierto un rato breve, repasando los sueños o leyendo algo sobre la práctica, y volver a dormirse con una intención clara. Es eficaz, pero interrumpe el descanso: no la uses más de una o dos veces por semana, y nunca si tienes dificultades para dormir.</li>
</ol>

${_tip('⏰', 'Un despertador amable', 'Si necesitas despertador, elige un sonido suave y progresivo. Un timbre estridente arranca de golpe al que duerme y se lleva consigo el sueño que estaba teniendo. Un despertar suave deja tiempo para atraparlo.')}

<h4>El despertar</h4>
<p>La mitad de la práctica del sueño ocurre en los primeros segundos del día. Los sueños son frágiles: la mayoría se desvanece en menos de un minuto si no se atienden. Y lo que más los borra es el movimiento y el pensamiento práctico. En cuanto te incorporas, miras el teléfono o piensas en lo que tienes que hacer, la memoria del sueño se disuelve como la escarcha al sol.</p>
<p>Por eso conviene entrenar un despertar lento y atento:</p>
<ol>
<li>Al notar que despiertas, no te muevas. Quédate en la misma postura, con los ojos cerrados si es posible.</li>
<li>Pregúntate: <em>¿qué estaba soñando?</em> No busques la historia completa; busca la última imagen, la última sensación.</li>
<li>Tira de ese hilo hacia atrás. A menudo, una imagen trae la anterior, y esta la anterior, y así se recupera buena parte del sueño.</li>
<li>Si no aparece nada, prueba a volver suavemente a la postura en la que dormías antes. El cuerpo guarda memoria, y a veces una postura devuelve un sueño entero.</li>
<li>Solo cuando tengas algo, abre los ojos y escríbelo.</li>
</ol>
<p>Si despiertas en mitad de la noche con un sueño vivo, anótalo aunque sea con tres palabras. Parece imposible olvidar algo tan intenso, pero por la mañana, casi siempre, habrá desaparecido.</p>

<h4>El diario</h4>
<p>El diario es la columna vertebral de toda esta práctica. Sin él, los sueños se pierden, los patrones pasan inadvertidos y la memoria onírica se debilita. Con él, cada sueño se convierte en material de trabajo, y el simple hecho de escribir cada mañana envía a la mente un mensaje inequívoco: esto me importa.</p>
<p>Algunas indicaciones para llevarlo bien:</p>
<ol>
<li><strong>Escribe enseguida.</strong> Antes de levantarte, antes de ducharte, antes de hablar con nadie. Si no tienes tiempo, anota al menos las imágenes clave y la emoción principal; podrás completar después.</li>
<li><strong>Escribe en presente.</strong> «Estoy en una playa y el agua está caliente» conserva mejor la experiencia que «estaba en una playa». El presente te devuelve al interior del sueño mientras escribes.</li>
<li><strong>Escribe todo, también lo absurdo.</strong> No ordenes ni corrijas. Los saltos, las incoherencias y los detalles raros son a menudo lo más significativo.</li>
<li><strong>Pon título.</strong> Un título breve ayuda a recordar el sueño y a encontrarlo después. Muchas veces, al buscar el título, descubres de qué trata en realidad.</li>
<li><strong>Anota la emoción y el cuerpo.</strong> Cómo te sentiste en el sueño y cómo te sientes al despertar. Es la información que más se pierde y la que más ayuda a interpretar.</li>
<li><strong>Señala lo recurrente.</strong> Símbolos, lugares y personajes que vuelven. Con el tiempo formarán tu vocabulario onírico personal, más fiable que cualquier diccionario.</li>
<li><strong>Relee.</strong> Una vez por semana, o al menos una vez al mes, relee tus sueños recientes. Los patrones solo aparecen cuando se mira desde cierta distancia.</li>
</ol>
<p>Este diario de sueños está pensado precisamente para eso: para que cada mañana puedas escribir sin fricción, marcar los símbolos y personajes que aparecen, clasificar cada sueño según su tipo y sus elementos, y volver después a ellos a través del calendario, los filtros y los faros. Úsalo como un compañero, no como una obligación.</p>

${_pullquote('Un sueño anotado es un sueño que se queda. Un sueño que se queda empieza a hablar.', 'var(--violet)')}

<h4>Cuando no recuerdas nada</h4>
<p>Todo el mundo sueña, varias veces cada noche. Quien no recuerda no es que no sueñe, sino que todavía no ha construido el puente entre la noche y la mañana. Ese puente se construye con paciencia. Si llevas días sin recordar nada, no abandones el diario: escribe igualmente cada mañana. Anota cómo has dormido, qué sensación tienes, qué pensamiento ha aparecido primero. Escribe «no recuerdo nada» si hace falta. Ese gesto repetido mantiene abierto el canal, y tarde o temprano algo pasará por él.</p>
<p>Ayuda también repetir antes de dormir, con calma, una intención sencilla: <em>esta noche recordaré mis sueños</em>. Y revisar las condiciones de este capítulo: horas de sueño, alcohol, pantallas, despertador. Muchas veces el obstáculo es más material de lo que parece.</p>

<h4>Un plan para empezar</h4>
<p>Para cerrar el primer nivel del libro, te proponemos un plan de tres semanas que reúne todo lo anterior. No es un programa rígido, sino una guía para crear el hábito.</p>
<ol>
<li><strong>Primera semana: el lugar y el horario.</strong> Prepara la habitación según las indicaciones de este capítulo. Fija una hora aproximada para acostarte y otra para levantarte, y respétalas. Deja el diario a mano y escribe cada mañana, aunque sea una línea.</li>
<li><strong>Segunda semana: el despertar.</strong> Practica cada mañana el despertar lento: quietud, pregunta, hilo hacia atrás. Anota cuánto recuerdas cada día y observa cómo va cambiando.</li>
<li><strong>Tercera semana: la lectura.</strong> Relee lo anotado en las dos semanas anteriores. Marca los símbolos y personajes recurrentes. Elige un sueño y aplícale la mirada interior del primer capítulo. Y prepárate para el segundo nivel: empieza a preguntarte, varias veces al día, si estás despierto o soñando.</li>
</ol>
<p>Al terminar estas tres semanas tendrás algo muy valioso: un hábito, un diario con material y una relación nueva con tus noches. Sobre esa base, todo lo que viene después será mucho más fácil.</p>
`
});

// ---- V · Trabajando en los sueños --------------------------------------------
// The picker offers the items of this chapter's unordered lists as the
// nightly exercises; every other list here is ordered on purpose.

NUBARIA.push({
  key: 'nub-trabajando',
  title: 'Trabajando en los sueños',
  sub: 'Ejercicios de control, intención, valores, tiempo y transformación.',
  body: _badge('Nubaria entre sueños · V', '--violet') + `
<p>Con este capítulo entramos en el segundo nivel del libro: el de la lucidez. Hasta aquí hemos aprendido a recordar, a mirar y a preparar la noche. Ahora se trata de algo más: de estar despiertos dentro del sueño, de saber que soñamos mientras soñamos, y de aprovechar ese estado para aprender, ejercitarnos y transformarnos.</p>
<p>El capítulo tiene dos partes. En la primera veremos cómo se llega a la lucidez y cómo se sostiene una vez alcanzada, porque de poco sirve una lista de ejercicios si uno no sabe que está soñando o si el sueño se deshace al primer intento. En la segunda encontrarás nueve ejercicios, agrupados en dos series, que puedes practicar noche a noche. Cada ejercicio está pensado para una sola noche: lo eliges antes de dormir, lo llevas contigo como intención y, al despertar, anotas si lo lograste. No hay prisa. Un ejercicio bien hecho vale más que nueve intentados a medias.</p>

${_pullquote('La lucidez no es un truco para controlar el sueño. Es la costumbre de preguntarse, en cualquier lugar, dónde estoy y quién está mirando.', 'var(--violet)')}

<h4>Cómo aparece la lucidez</h4>
<p>La lucidez suele llegar de tres maneras. La más frecuente es que, en mitad de un sueño, algo resulte tan extraño que despierte una pregunta: un familiar fallecido que aparece vivo, una habitación que no debería estar ahí, un reloj que marca una hora imposible. Si la pregunta llega y se responde con honestidad, el sueño se vuelve lúcido. La segunda es despertar brevemente por la noche y volver a dormirse con la atención encendida, de modo que se entra en el sueño sabiéndolo. La tercera, menos común, es atravesar el umbral del dormirse sin perder del todo la consciencia, como se describía en el segundo capítulo.</p>
<p>Las tres tienen algo en común: dependen de un hábito de atención que se cultiva de día. Quien nunca se lo pregunta despierto difícilmente se preguntará en sueños si está soñando. Por eso el trabajo de la lucidez empieza por la mañana, no por la noche.</p>

<h4>Las comprobaciones de realidad</h4>
<p>Una comprobación de realidad es un gesto breve, hecho con atención plena, para verificar si uno está despierto o soñando. Hecho varias veces al día, se convierte en costumbre y acaba apareciendo también en los sueños, donde su resultado es distinto y revela que estamos soñando. Algunas de las más útiles:</p>
<ol>
<li><strong>El texto.</strong> Lee una frase, aparta la vista y vuelve a leerla. En los sueños, el texto suele cambiar o volverse ilegible.</li>
<li><strong>Las manos.</strong> Mírate las manos y cuenta los dedos. En los sueños, a menudo aparecen borrosas, deformadas o con un número extraño de dedos.</li>
<li><strong>La respiración.</strong> Tápate la nariz con los dedos e intenta respirar por ella. En los sueños, casi siempre se puede.</li>
<li><strong>La memoria reciente.</strong> Pregúntate cómo llegaste al lugar donde estás. En los sueños, no hay respuesta coherente: simplemente estabas allí.</li>
</ol>
<p>Lo decisivo no es el gesto, sino la actitud con que se hace. Una comprobación mecánica, hecha por cumplir, no sirve de nada, porque en el sueño también se hará mecánicamente y se concluirá, sin mirar de verdad, que todo es normal. Cada vez que la hagas, detente de verdad. Mira a tu alrededor. Considera en serio la posibilidad de estar soñando. Solo entonces comprueba.</p>

${_tip('✋', 'Anclas del día', 'Asocia las comprobaciones a momentos que se repiten: cruzar una puerta, mirar el teléfono, oír tu nombre, lavarte las manos. Las anclas hacen que la pregunta aparezca sola, y lo que aparece solo de día tiende a aparecer solo de noche.')}

<h4>La intención antes de dormir</h4>
<p>La segunda herramienta es la intención. Antes de dormir, y especialmente si despiertas en mitad de la noche, repite con calma una frase que exprese lo que quieres: <em>la próxima vez que sueñe, me daré cuenta de que estoy soñando</em>. Mientras la repites, imagina con detalle que estás de vuelta en un sueño reciente, que notas algo extraño, que te das cuenta y que te vuelves lúcido. No se trata de una fórmula mágica, sino de preparar la memoria para recordar algo en el futuro, igual que uno se propone no olvidarse del pan al volver a casa.</p>
<p>Aquí entran en juego los ejercicios de este capítulo. Cuando eliges uno antes de dormir, la intención deja de ser solo «darme cuenta» y se convierte en «darme cuenta y hacer esto». Tener algo concreto que hacer ayuda mucho: la lucidez sin propósito tiende a diluirse en pocos segundos, mientras que la lucidez con una tarea clara se sostiene mejor.</p>

<h4>Sostener la lucidez</h4>
<p>Quien se vuelve lúcido por primera vez suele vivir una de dos cosas: o se emociona tanto que despierta enseguida, o se distrae con el sueño y pierde la lucidez sin darse cuenta, volviendo al soñar ordinario. Para ambas situaciones hay recursos sencillos:</p>
<ol>
<li><strong>Calma.</strong> Al darte cuenta de que sueñas, respira y no hagas nada durante unos segundos. La euforia es el peor enemigo de la lucidez recién nacida.</li>
<li><strong>Los sentidos.</strong> Toca algo con las manos, siente su textura, mira los detalles de cerca. Implicar los sentidos ancla la consciencia en la escena.</li>
<li><strong>El recordatorio.</strong> Di de vez en cuando, en voz alta o por dentro, «estoy soñando». Repetirlo evita que el sueño vuelva a atraparte.</li>
<li><strong>El giro.</strong> Si la escena se desvanece y notas que despiertas, gira sobre ti mismo como una peonza. Con frecuencia el sueño se recompone, a veces en un lugar nuevo.</li>
</ol>
<p>No te desanimes si tus primeras lucideces duran apenas unos segundos. Es lo normal. Con la práctica se alargan, y incluso una lucidez breve basta para intentar un ejercicio sencillo.</p>

${_pullquote('Un segundo de lucidez vale más que una noche entera de sueño inconsciente, si sabes qué hacer con él.')}

<h4>Primera serie: control e intención</h4>
<p>Los cinco ejercicios de esta serie entrenan lo básico: estabilizar el sueño, actuar con intención y empezar a dialogar con él. Conviene practicarlos en orden la primera vez, aunque después puedes volver al que más te enseñe. Cada uno es una noche.</p>
<ul>
<li>Mírate las manos: cuando te des cuenta de que sueñas, detente, obsérvalas y cuenta los dedos despacio; si la escena empieza a borrarse, frótalas entre sí hasta que todo vuelva a ser nítido.</li>
<li>Pide claridad: al volverte lúcido, toca el suelo con las dos palmas y di en voz alta «más claridad, ahora»; observa cómo se afinan los colores y los contornos, y quédate un minuto solo mirando.</li>
<li>Cambia un solo detalle: elige un objeto pequeño de la escena —una taza, una piedra o una llave— y cambia su color con la intención, sin tocarlo; después devuélvele su color original.</li>
<li>Cruza una puerta con intención: antes de abrir una puerta del sueño, di en voz alta qué lugar quieres encontrar detrás; ábrela con calma y acepta lo que aparezca, aunque no sea lo que pediste.</li>
<li>Pregunta a un personaje: acércate a cualquier figura del sueño, mírala a los ojos y pregúntale «¿qué parte de mí eres?»; al despertar, anota su respuesta palabra por palabra, sin corregirla.</li>
</ul>

<h4>Sobre la primera serie</h4>
<p>El ejercicio de las manos es el más antiguo y el más sencillo. Su valor está en que obliga a detenerse y a fijar la atención en algo propio. Las manos del sueño pueden parecer extrañas; no te asustes. Si cambian, obsérvalo con curiosidad. Frotarlas produce una sensación táctil intensa que suele estabilizar la escena.</p>
<p>Pedir claridad enseña algo fundamental: que el sueño responde a la intención expresada con firmeza y sin ansiedad. No grites ni supliques; dilo como quien pide que suban la persiana. Muchas personas descubren en este ejercicio una nitidez que no conocían, más intensa incluso que la de la vigilia.</p>
<p>Cambiar un detalle es el primer contacto con la maleabilidad del sueño. Empieza por algo pequeño y neutro. Si no funciona a la primera, no fuerces: date la vuelta, espera un momento y vuelve a mirar, convencido de que el cambio ya ha ocurrido. La expectativa funciona mejor que el esfuerzo.</p>
<p>Las puertas, los pasillos y las esquinas son transiciones naturales del sueño, y por eso se prestan a dirigir la escena. El ejercicio enseña a la vez a pedir y a aceptar. Lo que aparece detrás de la puerta no siempre coincide con lo pedido, y esa diferencia es, a menudo, lo más interesante del ejercicio.</p>
<p>Preguntar a un personaje abre la dimensión del diálogo. Los personajes de los sueños, como vimos en el primer capítulo, suelen ser partes de nosotros. Cuando se les pregunta con respeto, a veces responden con una sencillez que desarma. Otras veces no responden, o dicen algo que no entendemos. En ambos casos, anota todo: el sentido puede llegar días después.</p>

${_tip('📝', 'Registra el resultado', 'Cada mañana, marca en el aviso de la pantalla de hoy si lograste el ejercicio de la noche. Y en el diario escribe qué ocurrió, también cuando no llegaste a ser lúcido: los sueños de las noches de práctica suelen traer pistas sobre lo que trabajas.')}

<h4>Segunda serie: valores, tiempo y transformación</h4>
<p>Los cuatro ejercicios de esta serie son más profundos y conviene intentarlos cuando ya te resulte familiar la primera. No buscan demostrar poder sobre el sueño, sino usar la lucidez para conocerte y transformarte.</p>
<ul>
<li>Encarna un valor: antes de dormir, elige un valor que quieras cultivar, como la valentía, la generosidad o la honestidad; cuando seas lúcido, busca en el sueño una situación donde ponerlo en práctica con un gesto concreto.</li>
<li>Detén el tiempo: cuando seas lúcido, di «alto» y observa la escena inmóvil durante unos segundos; después pide que el tiempo avance muy despacio y fíjate en cómo cambia tu manera de estar presente.</li>
<li>Transforma lo que temes: si aparece una figura amenazante, no huyas; quédate quieto, respira hondo y pregúntale qué regalo te trae, dejando que cambie de forma delante de ti.</li>
<li>Disuelve la escena: cuando tu lucidez sea estable, deja de actuar, suelta todas las imágenes y descansa en el espacio que queda; si aparece una luz o un silencio amplio, quédate en ellos sin buscar nada más.</li>
</ul>

<h4>Sobre la segunda serie</h4>
<p>Encarnar un valor convierte el sueño en un campo de entrenamiento moral. Quien practica la valentía en sueños, enfrentándose con calma a una situación que le asusta, descubre a menudo que algo de esa valentía pasa a la vigilia. No hace falta que la situación sea grandiosa: ayudar a un personaje que lo necesita, decir la verdad en una escena incómoda o compartir algo que tienes pueden ser gestos suficientes. Lo importante es que el gesto sea deliberado.</p>
<p>El ejercicio del tiempo muestra algo que la vigilia oculta: que la experiencia del tiempo depende de la mente. En el sueño, detener la escena puede resultar sorprendentemente fácil o sorprendentemente difícil. En ambos casos enseña. Observa sobre todo qué ocurre dentro de ti cuando todo se queda quieto. Muchas personas describen una calma muy particular, una presencia sin tarea, que es un anticipo del último ejercicio.</p>
<p>Transformar lo que temes es quizá el ejercicio más valioso de todo el libro. En el sueño lúcido, las figuras amenazantes suelen representar partes de nosotros que hemos rechazado: la ira, la necesidad, la vergüenza, la fuerza. Huir de ellas las alimenta; atacarlas las endurece. Quedarse, respirar y preguntar les permite mostrar su otra cara. La figura puede encogerse, cambiar de forma, convertirse en un animal, en un niño, en una luz. O puede no cambiar, y decirte algo. Si en algún momento el miedo te supera, recuerda que siempre puedes despertar: basta con cerrar los ojos del sueño y desear con firmeza abrir los del cuerpo.</p>
<p>Disolver la escena es el ejercicio más sutil, y conecta directamente con el tercer nivel del libro. Requiere una lucidez estable y una gran calma, porque la tendencia natural de la mente es llenar el vacío con nuevas imágenes o despertar. No busques ninguna experiencia concreta. Suelta, simplemente. Si el sueño se reconstruye, vuelve a soltar. Si despiertas, quédate quieto unos instantes con los ojos cerrados y observa el estado en que estás: a menudo es de una claridad notable.</p>

${_pullquote('Lo que se transforma en el sueño no se queda en el sueño. Vuelve contigo, cada mañana, un poco cambiado.', 'var(--violet)')}

<h4>Una ética del sueño lúcido</h4>
<p>Puede parecer extraño hablar de ética en un mundo que nosotros mismos fabricamos. Pero la manera en que actuamos en el sueño lúcido refleja y refuerza los hábitos de la mente. Quien usa la lucidez solo para satisfacer deseos o para castigar a los personajes que le molestan está entrenando exactamente esos impulsos. Quien la usa para comprender, reparar y abrirse está entrenando lo contrario.</p>
<p>No se trata de prohibirse nada, ni de convertir cada sueño en una tarea seria. El juego, el vuelo y la diversión forman parte de la experiencia lúcida y tienen su valor: devuelven la alegría y la sensación de libertad. Se trata de preguntarse, de vez en cuando: <em>¿qué estoy practicando ahora?</em> Porque, en el sueño como en la vigilia, nos convertimos en lo que practicamos.</p>

<h4>Cuándo descansar</h4>
<p>Una advertencia final. La práctica de la lucidez requiere atención, y la atención cansa. Si notas que duermes peor, que te obsesionas con los resultados o que la práctica te genera ansiedad, descansa unos días o unas semanas. Sigue escribiendo el diario, pero sin ejercicios. La lucidez llega mejor a una mente relajada que a una mente que la persigue. Y recuerda que el sueño profundo, sin imágenes ni consciencia, también cumple una función: es el descanso que nos permite vivir.</p>
<p>Elige esta noche un solo ejercicio. Escríbelo, léelo antes de dormir y deja que te acompañe. Mañana, al despertar, sea cual sea el resultado, habrás dado un paso.</p>
`
});

// ---- VI · Desdoblamiento -----------------------------------------------------

NUBARIA.push({
  key: 'nub-desdoblamiento',
  title: 'Desdoblamiento',
  sub: 'El cuerpo astral, el alto y el bajo astral, y cómo regresar al cuerpo.',
  body: _badge('Nubaria entre sueños · VI', '--violet') + `
<p>Entre las experiencias que puede traer la noche hay una que desconcierta especialmente a quien la vive por primera vez: la sensación de salir del propio cuerpo. Uno despierta, o cree despertar, y descubre que está flotando cerca del techo, o de pie junto a la cama, mirando su cuerpo dormido. La habitación es la misma, aunque con detalles distintos. Hay una ligereza extraña, a veces miedo, a veces una euforia difícil de describir. Y, casi siempre, una pregunta urgente: ¿qué me está pasando?</p>
<p>A esta experiencia se la ha llamado de muchas maneras: viaje astral, proyección, salida del cuerpo. En este libro usamos la palabra <strong>desdoblamiento</strong>, que describe bien la sensación: como si uno se separase en dos, el que duerme y el que observa. Este capítulo no pretende resolver el debate sobre su naturaleza. Algunas tradiciones la entienden como un viaje real de un cuerpo sutil; la investigación del sueño la relaciona con estados particulares en el borde entre la vigilia y el sueño. Nuestro propósito es práctico: ayudarte a reconocerla, a vivirla sin miedo, a aprovecharla para tu crecimiento y, sobre todo, a regresar con serenidad.</p>

${_tip('🧭', 'Con los pies en la tierra', 'Aborda este capítulo con la misma actitud de todo el libro: curiosidad, honestidad y prudencia. Registra lo que vivas tal como lo vivas, sin inflarlo ni descartarlo. Y si alguna experiencia te inquieta de forma persistente, háblalo con alguien de confianza.')}

<h4>El cuerpo astral</h4>
<p>Muchas tradiciones describen al ser humano como una realidad de varias capas. Además del cuerpo físico, hablan de un cuerpo más sutil, hecho de energía y de emoción, que se asemeja en forma al físico pero no está sujeto a sus límites. Lo llaman cuerpo astral, cuerpo de sueño, doble o cuerpo de luz, según la escuela. Según estas descripciones, este cuerpo está unido al físico durante la vigilia, se afloja durante el sueño y, en ciertas condiciones, puede desplazarse con consciencia.</p>
<p>No necesitas aceptar esta descripción al pie de la letra para sacar provecho de ella. Puedes entenderla como un mapa simbólico de una experiencia real: la de una consciencia que se percibe a sí misma desligada de las sensaciones corporales habituales. Lo importante es que el mapa ayuda a orientarse. Quien sabe que esa experiencia existe, que otras personas la han descrito y que tiene etapas reconocibles, la vive con mucha menos angustia que quien se la encuentra de golpe sin ninguna referencia.</p>
<p>Las descripciones tradicionales suelen mencionar un lazo que une el cuerpo sutil al físico, a veces imaginado como un cordón luminoso. Sea cual sea su realidad, es una imagen útil: recuerda que el vínculo con el cuerpo no se rompe, que siempre hay un camino de vuelta y que basta con desearlo para recorrerlo.</p>

<h4>Cómo suele ocurrir</h4>
<p>La mayoría de los desdoblamientos espontáneos se producen en uno de estos momentos: al quedarse dormido, al despertar en mitad de la noche o en las últimas horas de la madrugada, a menudo tras un despertar breve. Con frecuencia van precedidos de una serie de sensaciones características que conviene conocer para no asustarse:</p>
<ol>
<li><strong>Vibraciones.</strong> Una sensación de hormigueo intenso o de zumbido que recorre el cuerpo, a veces acompañada de un sonido grave, como de motor o de viento.</li>
<li><strong>Parálisis.</strong> La mente está despierta, pero el cuerpo no responde. Es la parálisis del sueño, un estado conocido y, aunque desagradable, inofensivo: el mecanismo que nos impide movernos mientras soñamos sigue activo unos instantes más.</li>
<li><strong>Presencias.</strong> En plena parálisis, algunas personas sienten que hay alguien en la habitación, o perciben sombras, voces o una presión sobre el pecho. Es la parte más temida de la experiencia, y conviene saber que es frecuente y que pasa.</li>
<li><strong>Sensación de separación.</strong> Una ligereza repentina, la impresión de flotar, de hundirse en el colchón o de girar sobre uno mismo, hasta que uno se encuentra fuera del cuerpo.</li>
</ol>
<p>Saber esto cambia mucho la experiencia. Lo que a una persona desprevenida le parece un ataque o una pesadilla terrible, a una persona informada le parece una puerta. La diferencia no está en lo que ocurre, sino en la interpretación y, sobre todo, en la respuesta: el pánico lo cierra todo; la calma lo abre.</p>

${_pullquote('Las vibraciones no son una amenaza. Son el ruido que hace la puerta al abrirse.', 'var(--violet)')}

<h4>Qué hacer ante la parálisis</h4>
<p>Como la parálisis es a menudo la antesala del desdoblamiento, y también una experiencia angustiosa en sí misma, merece un apartado propio. Si te ocurre, estas indicaciones pueden ayudarte:</p>
<ol>
<li><strong>Recuérdate lo que es.</strong> Di por dentro: <em>es parálisis del sueño, es pasajera, estoy a salvo</em>. Solo con nombrarla, el miedo suele bajar un grado.</li>
<li><strong>No luches contra ella.</strong> Intentar moverse a la fuerza suele aumentar la angustia. Es más eficaz relajarse y dejar que pase.</li>
<li><strong>Centra la atención en la respiración.</strong> Aunque no puedas mover el cuerpo, puedes observar cómo respiras. Alarga la espiración. La respiración es un puente entre la mente y el cuerpo.</li>
<li><strong>Mueve algo pequeño.</strong> Si quieres salir del estado, concéntrate en mover un solo dedo de la mano o del pie, o en parpadear. Un movimiento mínimo suele bastar para despertar del todo.</li>
<li><strong>Si quieres ir más allá.</strong> Si te sientes tranquilo y con curiosidad, puedes usar el estado como trampolín: imagina que te elevas suavemente, o que ruedas hacia un lado fuera del cuerpo. No hagas fuerza; deja que la intención trabaje.</li>
</ol>
<p>Si la parálisis se repite a menudo y te causa malestar, revisa las condiciones del cuarto capítulo: horas de sueño, horarios regulares, postura. Dormir boca arriba y acumular cansancio la favorecen. Y si persiste, coméntalo con un profesional de la salud: es un fenómeno conocido y bien estudiado.</p>

<h4>El alto y el bajo astral</h4>
<p>Quienes han descrito estas experiencias hablan con frecuencia de distintos planos o regiones por los que puede moverse la consciencia desdoblada. Usando un lenguaje simbólico que comparten muchas tradiciones, podemos distinguir dos grandes ámbitos.</p>
<p>El <strong>bajo astral</strong> sería la región más cercana a lo físico y a las emociones densas. Se describe como un lugar parecido al mundo cotidiano pero algo distorsionado, en penumbra o con una luz extraña, a veces poblado de presencias inquietantes, escenas repetitivas o atmósferas opresivas. Las experiencias en esta región suelen estar teñidas de miedo, de deseo o de confusión.</p>
<p>El <strong>alto astral</strong> sería una región más sutil, asociada a estados de la mente más serenos y abiertos. Se describe como luminosa, amplia, con colores intensos y una sensación de paz, belleza o sentido. Las experiencias en esta región suelen dejar al despertar una impresión duradera de bienestar y de comprensión.</p>
<p>Cualquiera que sea la realidad de estas regiones, hay una lectura que resulta útil en la práctica: <strong>el lugar al que llegamos depende del estado en que partimos</strong>. Una mente agitada, asustada o dominada por un deseo tiende a encontrar escenarios que reflejan esa agitación. Una mente serena y con una intención clara tiende a encontrar escenarios amplios y luminosos. Es la misma ley del espejo que rige los sueños kármicos, aplicada a un ámbito más sutil.</p>

${_tip('🕊️', 'Subir de región', 'Si en un desdoblamiento te encuentras en un ambiente oscuro o inquietante, no te quedes a discutir con él. Eleva la atención: imagina que subes, pide luz, recuerda a alguien a quien quieres. Cambia el estado de tu mente y el escenario cambiará con él.')}

<h4>Preparar el terreno</h4>
<p>Aunque muchos desdoblamientos son espontáneos, es posible favorecerlos. Lo más importante no es una técnica concreta, sino las condiciones generales que ya conoces: un sueño regular, una habitación tranquila, un diario fiel, un trabajo previo de liberación y de apertura del corazón. Sobre esa base, estas indicaciones pueden ayudar:</p>
<ol>
<li><strong>Aprovecha la madrugada.</strong> Los intentos funcionan mejor tras un despertar breve en la segunda mitad de la noche, cuando el cuerpo ha descansado y la mente está clara.</li>
<li><strong>Relaja el cuerpo por completo.</strong> Tumbado boca arriba, recorre el cuerpo con la atención y suelta cada zona, como en la práctica del segundo capítulo, hasta que apenas lo sientas.</li>
<li><strong>Mantén la mente despierta.</strong> Fija la atención en un punto, en la respiración o en una imagen sencilla, para no caer en el sueño ordinario. Es un equilibrio delicado: el cuerpo se duerme, la mente no.</li>
<li><strong>Espera las señales.</strong> Si aparecen vibraciones, sonidos o sensación de flotar, no te sobresaltes. Déjalas crecer.</li>
<li><strong>Sal con suavidad.</strong> Imagina que te elevas, que ruedas o que te deslizas fuera del cuerpo. No intentes mover los miembros físicos; usa la imaginación como si fuera un movimiento.</li>
</ol>
<p>No te frustres si no ocurre. Para la mayoría de las personas, el desdoblamiento es una experiencia ocasional, no algo que se produce a voluntad cada noche. Los intentos, aunque no den el resultado buscado, suelen producir sueños lúcidos o despertares muy claros, que también son valiosos.</p>

<h4>Durante la experiencia</h4>
<p>Si llegas a desdoblarte, los primeros instantes son decisivos. Como en el sueño lúcido, la emoción intensa tiende a devolverte al cuerpo de golpe. Respira, quédate quieto unos momentos y observa. Puede que tu visión sea borrosa al principio; suele aclararse si lo pides con calma o si acercas la mirada a algún objeto.</p>
<p>Algunas sugerencias para aprovechar la experiencia:</p>
<ol>
<li>Observa tu entorno con atención y anota mentalmente los detalles: te servirán para comparar después con la habitación real.</li>
<li>Mira tu propio cuerpo, si lo ves, con ternura y sin miedo. Es tu casa; la dejas un rato y volverás a ella.</li>
<li>Fija una intención sencilla: visitar un lugar querido, encontrarte con una parte de ti, pedir comprensión sobre algo que te preocupa.</li>
<li>Mantén el corazón abierto. Los encuentros en estos estados tienden a reflejar tu actitud: si saludas con amabilidad, es más probable que recibas amabilidad.</li>
</ol>
<p>Evita, en cambio, usar estas experiencias para espiar a otras personas o para satisfacer curiosidades que en la vigilia considerarías una intromisión. Más allá de cualquier debate sobre su realidad, esa intención entrena la mente en una dirección que este libro no recomienda, y suele conducir a experiencias turbias.</p>

${_pullquote('No importa tanto a dónde viajas como desde dónde partes. La intención es el billete y también el destino.')}

<h4>Cómo regresar al cuerpo</h4>
<p>Regresar es sencillo, y es lo más importante de saber. Nadie se queda fuera de su cuerpo: tarde o temprano la experiencia termina y uno despierta en la cama, a menudo de golpe. Pero regresar con calma, de manera consciente, permite conservar mejor el recuerdo y evita el sobresalto. Estas son las maneras más habituales:</p>
<ol>
<li><strong>La intención.</strong> Basta con desear con claridad volver al cuerpo. Muchas personas describen un regreso inmediato, como un tirón suave.</li>
<li><strong>El pensamiento del cuerpo.</strong> Piensa en una parte concreta de tu cuerpo físico: los dedos de los pies, la respiración, el peso de la cabeza sobre la almohada. La atención te lleva a donde apunta.</li>
<li><strong>El lazo.</strong> Si te ayuda la imagen tradicional, imagina el lazo luminoso que te une al cuerpo y déjate recoger por él.</li>
<li><strong>El movimiento mínimo.</strong> Una vez de regreso, mueve un dedo o parpadea para asegurarte de que el cuerpo responde. No te levantes de golpe.</li>
</ol>
<p>Tras regresar, quédate unos minutos quieto, en la misma postura, repasando la experiencia de principio a fin. Después escríbela con todo detalle: las señales previas, lo que viste, lo que sentiste, cómo volviste. Como con los sueños, los desdoblamientos se olvidan con rapidez, por intensos que sean.</p>

${_tip('🌱', 'Después de volver', 'Tras una experiencia intensa, bebe un vaso de agua, apoya los pies en el suelo y respira unas cuantas veces. Pequeños gestos corporales te ayudan a integrar lo vivido y a recuperar la sensación de solidez.')}

<h4>El sentido de todo esto</h4>
<p>Es fácil dejarse fascinar por el desdoblamiento y convertirlo en una meta. Pero su verdadero valor no está en la experiencia en sí, sino en lo que enseña. Quien ha vivido la sensación de estar fuera de su cuerpo suele relativizar muchas de sus certezas sobre quién es. Descubre que la consciencia es más amplia de lo que creía, que el miedo a la muerte puede mirarse de otro modo, que hay dimensiones de la experiencia que el día a día no muestra.</p>
<p>Esas comprensiones son las que importan. Si una experiencia de desdoblamiento te deja más sereno, más abierto, más compasivo, ha cumplido su función. Si te deja más ansioso, más orgulloso o más desconectado de tu vida cotidiana, conviene detenerse y volver a lo básico: el diario, el cuerpo, el corazón. Como todo en este libro, el desdoblamiento no es un fin, sino un camino más hacia la mirada interior.</p>
`
});

// ---- VII · Despertar ---------------------------------------------------------

NUBARIA.push({
  key: 'nub-despertar',
  title: 'Despertar',
  sub: 'El arte de abrir los ojos con la misma conciencia con la que se soñó.',
  body: _badge('Nubaria entre sueños · VII', '--violet') + `
<p>Solemos pensar en el despertar como un final: el sueño termina, el día empieza, y entre uno y otro no hay nada digno de atención. Suena el despertador, abrimos los ojos, buscamos el teléfono y nos ponemos en marcha. En esos pocos segundos, sin darnos cuenta, cruzamos una de las fronteras más interesantes de la experiencia humana, y lo hacemos tan dormidos como la cruzamos al acostarnos.</p>
<p>Este capítulo propone mirar el despertar de otra manera: como un arte. El arte de abrir los ojos con la misma consciencia con la que se soñó o, mejor aún, con una consciencia un poco más despierta que la que teníamos ayer. Porque, como veremos, el despertar no es solo el paso del sueño a la vigilia. Es también una imagen de algo más amplio: el paso de una manera de vivir automática a una manera de vivir atenta. Y ambos despertares, el de cada mañana y el de toda una vida, se entrenan con los mismos gestos.</p>

<h4>Tres maneras de despertar</h4>
<p>Si observamos con cuidado cómo despertamos, podemos distinguir tres maneras muy diferentes.</p>
<p>La primera es el <strong>despertar arrancado</strong>. Un ruido fuerte, una alarma, una preocupación urgente nos sacan del sueño de golpe. El corazón se acelera, el cuerpo se tensa y la mente salta directamente a la lista de tareas. El sueño desaparece sin dejar rastro, y la primera emoción del día suele ser la prisa o la inquietud. Es la manera más común de despertar en nuestra época, y marca el tono de muchas jornadas.</p>
<p>La segunda es el <strong>despertar difuso</strong>. Salimos del sueño poco a poco, entre jirones de imágenes y pensamientos confusos, sin saber bien dónde estamos. Remoloneamos, volvemos a dormirnos, despertamos otra vez. Es un despertar más amable, pero igualmente inconsciente: no estamos presentes en él, simplemente nos dejamos llevar.</p>
<p>La tercera es el <strong>despertar consciente</strong>. Nos damos cuenta de que estamos despertando mientras despertamos. Percibimos la transición: el último eco del sueño, el peso del cuerpo que vuelve, los sonidos de la habitación que se hacen presentes. Observamos sin precipitarnos. Y cuando por fin abrimos los ojos, lo hacemos desde una calma atenta que puede acompañarnos durante horas.</p>

${_pullquote('Nadie elige cómo termina un sueño. Pero cada uno puede aprender a elegir cómo empieza su día.', 'var(--violet)')}

<h4>Lo que se pierde al despertar deprisa</h4>
<p>En el cuarto capítulo vimos que la memoria del sueño es frágil y que el movimiento y el pensamiento práctico la borran enseguida. Pero al despertar deprisa no solo se pierde el recuerdo de lo soñado. Se pierde también algo más sutil: el estado en que estábamos.</p>
<p>Durante los últimos minutos del sueño, y en el instante de despertar, la mente se encuentra en una disposición especial. Las defensas de la vigilia todavía no se han levantado. Las emociones están cerca de la superficie. Las imágenes tienen aún fuerza. Es un estado de gran receptividad, en el que a veces aparecen comprensiones, soluciones a problemas que nos ocupaban o intuiciones sobre nuestra vida que, unas horas después, ya no serían accesibles.</p>
<p>Quien despierta arrancado pierde todo eso. Quien aprende a despertar con consciencia puede recogerlo. No se trata de quedarse en la cama media hora, sino de dedicar al tránsito el minuto o los dos minutos que merece.</p>

<h4>La práctica del primer minuto</h4>
<p>Te proponemos una práctica sencilla para cada mañana. Al principio te parecerá lenta; con el tiempo se volverá natural.</p>
<ol>
<li><strong>Darse cuenta.</strong> En cuanto notes que estás despertando, antes de abrir los ojos, di por dentro: <em>estoy despertando</em>. Este simple reconocimiento ya cambia la calidad del momento.</li>
<li><strong>Quedarse quieto.</strong> No te muevas. Deja que el cuerpo siga en la postura en que estaba. La quietud preserva el sueño y prolonga el estado de receptividad.</li>
<li><strong>Recoger el sueño.</strong> Busca la última imagen, la última emoción, y tira del hilo hacia atrás, como aprendimos. No te esfuerces demasiado: recoge lo que venga.</li>
<li><strong>Sentir el cuerpo.</strong> Poco a poco, lleva la atención al cuerpo: el peso sobre el colchón, el contacto con las sábanas, la temperatura, la respiración. Observa cómo el cuerpo vuelve a ser tuyo.</li>
<li><strong>Escuchar la habitación.</strong> Abre la atención a los sonidos: la calle, los pájaros, la casa. Percíbelos sin nombrarlos, como si fuera la primera vez.</li>
<li><strong>Abrir los ojos.</strong> Solo ahora, despacio, abre los ojos. Mira lo primero que veas con la misma curiosidad con que mirarías un paisaje de sueño.</li>
<li><strong>Anotar.</strong> Escribe en tu diario lo que hayas recogido del sueño y, si quieres, una línea sobre el estado en que despertaste.</li>
</ol>

${_tip('☀️', 'Una intención para el día', 'Antes de levantarte, elige una palabra que quieras que te acompañe durante el día: calma, atención, paciencia, alegría. Dila por dentro una vez. Es el equivalente diurno de la intención que siembras al dormir.')}

<h4>El falso despertar</h4>
<p>Hay un fenómeno que quien practica el sueño lúcido conoce bien: el falso despertar. Uno sueña que despierta, se levanta, se lava los dientes, quizá incluso empieza a anotar el sueño en su diario, y de pronto despierta de verdad y descubre que todo aquello era también un sueño. A veces la secuencia se repite varias veces, como un juego de muñecas rusas.</p>
<p>El falso despertar puede resultar desconcertante, pero es una oportunidad magnífica para la lucidez. Si te acostumbras a hacer una comprobación de realidad cada mañana al despertar, antes incluso de levantarte, tarde o temprano la harás dentro de un falso despertar, y descubrirás que sigues soñando. En ese momento estarás lúcido, y en un escenario privilegiado: tu propia habitación, con todas sus referencias conocidas, convertida en sueño.</p>
<p>Hay también una lectura más profunda de este fenómeno. El falso despertar nos muestra con claridad que podemos creer estar despiertos sin estarlo. Y eso invita a una pregunta incómoda: ¿cuántas veces, en nuestra vida diurna, creemos estar plenamente presentes cuando en realidad seguimos funcionando en automático, repitiendo patrones, reaccionando sin ver? El falso despertar de la mañana es una metáfora exacta de buena parte de nuestra vida despierta.</p>

<h4>Despertar dentro del sueño, despertar dentro de la vida</h4>
<p>Las tradiciones que más han trabajado con el sueño coinciden en un punto que conviene subrayar: la lucidez onírica y la lucidez diurna son la misma capacidad. Darse cuenta de que se sueña mientras se sueña es, en el fondo, lo mismo que darse cuenta de lo que uno está haciendo, sintiendo o pensando mientras lo hace. Son dos aplicaciones de una misma atención.</p>
<p>Por eso el trabajo con los sueños no es una evasión de la vida, sino un entrenamiento para vivirla mejor. Cada vez que en un sueño te das cuenta de que sueñas y eliges cómo responder, en lugar de reaccionar, ejercitas un músculo que te servirá en una discusión, en un momento de miedo, en una decisión difícil. Y cada vez que de día te detienes, respiras y miras lo que está pasando antes de actuar, haces más probable que de noche aparezca la lucidez.</p>
<p>En este sentido, despertar no es algo que ocurre una vez cada mañana. Es algo que puede ocurrir muchas veces al día: cada vez que salimos del piloto automático y volvemos a estar presentes. Cada uno de esos pequeños despertares es un regalo, y también una práctica.</p>

${_pullquote('El que despierta dentro del sueño aprende a despertar dentro de la vida. No son dos caminos, es el mismo.')}

<h4>Los despertares difíciles</h4>
<p>No todos los despertares son serenos. A veces despertamos de una pesadilla con el corazón desbocado, o de un sueño tan triste que la tristeza nos acompaña durante horas, o con una sensación de pérdida que no sabemos explicar. La práctica del despertar consciente también sirve en estos casos, aunque requiere una pequeña adaptación.</p>
<ol>
<li><strong>Reconocer.</strong> Di por dentro lo que sientes: <em>estoy asustado</em>, <em>estoy triste</em>. Nombrar la emoción le quita parte de su fuerza.</li>
<li><strong>Ubicar.</strong> Recuérdate dónde estás: tu cama, tu habitación, la hora aproximada. Deja que los sentidos te confirmen que estás a salvo.</li>
<li><strong>Respirar.</strong> Alarga la espiración varias veces. Es la manera más directa de decirle al cuerpo que el peligro ha pasado.</li>
<li><strong>Anotar más tarde.</strong> Si el sueño fue muy angustioso, no te obligues a revivirlo enseguida. Escribe solo unas palabras clave y vuelve a él cuando te sientas tranquilo.</li>
<li><strong>Cuidarte.</strong> Haz algo amable por ti mismo al levantarte: una bebida caliente, unos minutos al sol, una conversación con alguien querido.</li>
</ol>
<p>Con el tiempo, estos sueños difíciles se convierten en material valioso. Releídos con calma, suelen mostrar con claridad qué asuntos necesitan atención. Pero no hay prisa: primero cuidarse, después comprender.</p>

<h4>El despertar como transición</h4>
<p>En el segundo capítulo vimos que dormirse es una pequeña muerte, un soltar el mundo conocido. Despertar es, en la misma lógica, un pequeño nacimiento: volvemos a un mundo que nos estaba esperando, retomamos un cuerpo, una identidad, una historia. Y como todo nacimiento, puede vivirse con más o menos consciencia.</p>
<p>Hay una práctica antigua, presente en muchas culturas, que consiste en agradecer al despertar. No hace falta una fórmula especial: basta con reconocer, antes de levantarse, que se ha vuelto, que se tiene un día por delante, que hay personas y cosas por las que sentirse agradecido. Este pequeño gesto, repetido cada mañana, transforma poco a poco la relación con la vida. Y tiene un efecto curioso sobre los sueños: quienes lo practican suelen notar que sus despertares se vuelven más suaves y sus sueños, más luminosos.</p>

${_tip('🙏', 'Tres gracias', 'Cada mañana, antes de poner los pies en el suelo, piensa en tres cosas por las que estás agradecido. Pueden ser pequeñas: el calor de la manta, la luz en la ventana, alguien que te espera. Escríbelas de vez en cuando en tu diario, junto a tus sueños.')}

<h4>Cuando el despertar se vuelve práctica</h4>
<p>A medida que la práctica avanza, el despertar deja de ser un trámite y se convierte en uno de los momentos más ricos del día. Algunas personas descubren que en esos minutos aparece una claridad especial, una presencia tranquila sin contenido particular, que recuerda a la Luz Clara de la que hablábamos al principio del libro. No la busques; si aparece, descansa en ella unos instantes antes de abrir los ojos.</p>
<p>Otras descubren que la práctica del despertar las ayuda a recordar más sueños, a tener más sueños lúcidos o a vivir con más calma la parálisis del sueño. Otras, simplemente, que empiezan el día de mejor humor. Todos estos frutos son valiosos. Y todos nacen del mismo gesto: detenerse un momento en el umbral, en lugar de cruzarlo corriendo.</p>

<h4>Un ejercicio para la semana</h4>
<p>Durante los próximos siete días, prueba lo siguiente. Cada mañana, practica el primer minuto tal como lo hemos descrito. Cada noche, antes de dormir, dite: <em>mañana me daré cuenta de que estoy despertando</em>. Y en tu diario, junto a cada sueño, anota una sola palabra que describa cómo despertaste: arrancado, difuso o consciente.</p>
<p>Al final de la semana, relee esas palabras. Observa si algo ha cambiado. Y observa también si ha cambiado algo en tus días. Es muy posible que descubras que la manera de despertar y la manera de vivir están más unidas de lo que parecía, y que ambas pueden aprenderse, una mañana cada vez.</p>
`
});

// ---- VIII · La interpretación de los sueños ---------------------------------

NUBARIA.push({
  key: 'nub-interpretacion',
  title: 'La interpretación de los sueños',
  sub: 'Tres niveles de lectura: el Yo, el contexto y el símbolo.',
  body: _badge('Nubaria entre sueños · VIII', '--luz') + `
<p>Hemos llegado al último capítulo del libro, y en él volvemos a la pregunta con la que muchas personas se acercan a sus sueños: ¿qué significa esto? Es una pregunta legítima y necesaria, pero también peligrosa. Legítima, porque los sueños hablan y merecen ser escuchados. Peligrosa, porque la prisa por encontrar un significado suele llevarnos a respuestas fáciles, prestadas, que cierran el sueño en lugar de abrirlo.</p>
<p>Este capítulo propone una manera de interpretar que evita esas respuestas fáciles sin renunciar a comprender. Se basa en tres niveles de lectura que se aplican uno tras otro, como quien se acerca a un paisaje primero desde dentro, luego desde el entorno y por último desde lo alto. Son <strong>el Yo</strong>, <strong>el contexto</strong> y <strong>el símbolo</strong>. Cada nivel ilumina algo distinto, y juntos permiten una comprensión más completa y más honesta que cualquiera de ellos por separado.</p>
<p>Lo colocamos al final, y en el nivel luminoso, por una razón: interpretar bien requiere haber recorrido el camino. Quien ha aprendido a mirar, a soltar y a despertar lee sus sueños con otros ojos, menos ansiosos y más sabios. Pero si has llegado aquí directamente, no te preocupes: lo que sigue es útil desde el primer día.</p>

${_pullquote('Interpretar un sueño no es traducirlo. Es escucharlo hasta que diga algo que no sabías que sabías.', 'var(--luz)')}

<h4>Antes de interpretar</h4>
<p>Hay algunas actitudes previas que conviene tener presentes antes de aplicar cualquier método.</p>
<p><strong>El soñador es la autoridad.</strong> Nadie conoce tu sueño mejor que tú. Los diccionarios, los libros y las personas con experiencia pueden sugerir pistas, pero el significado de un sueño se confirma en quien lo soñó. Una interpretación es acertada cuando resuena, cuando produce un pequeño «ah, claro» interior, no cuando encaja con una teoría.</p>
<p><strong>Un sueño tiene más de un sentido.</strong> Los sueños son densos: una misma imagen puede hablar a la vez de una situación actual, de una herida antigua y de una posibilidad futura. No busques la interpretación correcta; busca las interpretaciones que te ayudan.</p>
<p><strong>El sentido puede tardar.</strong> Hay sueños que se entienden al despertar y otros que solo se aclaran semanas después, cuando ocurre algo o cuando aparece otro sueño relacionado. Por eso es tan importante el diario: permite volver.</p>
<p><strong>No todo sueño necesita interpretación.</strong> Algunos sueños son simples restos del día, sin mayor trascendencia. Otros solo piden ser sentidos, no explicados. Aprender a distinguirlos forma parte del oficio.</p>

<h4>Primer nivel: el Yo</h4>
<p>El primer nivel de lectura se pregunta por ti dentro del sueño. No por lo que ocurre, ni por lo que significan las imágenes, sino por cómo estás tú en medio de todo ello: qué haces, qué sientes, qué papel desempeñas, qué eliges.</p>
<p>Es el nivel más importante y, a la vez, el que más se suele pasar por alto, porque la atención se va enseguida hacia los elementos llamativos del sueño. Pero el Yo onírico, la figura que somos en el sueño, es el mejor indicador de nuestro estado interior. Un Yo que huye habla de algo que evitamos. Un Yo que observa desde fuera, sin implicarse, habla quizá de una distancia que mantenemos con nuestras emociones. Un Yo que se enfrenta, que ayuda o que explora habla de recursos que ya están disponibles.</p>
<p>Algunas preguntas para este primer nivel:</p>
<ol>
<li>¿Estaba yo en el sueño como protagonista, como testigo o no estaba en absoluto?</li>
<li>¿Qué sentía? ¿Cambió esa emoción a lo largo del sueño?</li>
<li>¿Qué hacía? ¿Actuaba o reaccionaba? ¿Elegía o me dejaba llevar?</li>
<li>¿Tenía la edad que tengo, o era más joven, más viejo, otra persona?</li>
<li>¿En qué se parece mi manera de estar en el sueño a mi manera de estar en la vida estos días?</li>
</ol>
<p>Esta última pregunta es la clave del primer nivel. Con mucha frecuencia, la respuesta aparece sola y resulta reveladora: la persona que en sueños no consigue hacerse oír descubre que lleva semanas callando algo importante; la que en sueños carga con el equipaje de todos se da cuenta de que está sosteniendo demasiado.</p>

${_tip('🙋', 'Cambia de pronombre', 'Vuelve a contar el sueño en voz alta, pero esta vez di «yo me siento» en lugar de describir la escena. «Estoy en una casa que se inunda» se convierte en «me siento inundado». Es sorprendente cuánto se aclara un sueño con este sencillo cambio.')}

<h4>Segundo nivel: el contexto</h4>
<p>El segundo nivel de lectura relaciona el sueño con tu vida. Se pregunta qué estaba ocurriendo cuando lo soñaste: qué te preocupaba, qué habías vivido el día anterior, qué decisión tenías pendiente, qué relación estaba en juego. Los sueños no surgen de la nada; casi siempre responden a algo, aunque lo hagan de forma indirecta.</p>
<p>El contexto tiene varias capas. Está el <strong>contexto inmediato</strong>: lo que ocurrió el día anterior, las conversaciones, las lecturas, las imágenes vistas. Muchos sueños toman de ahí su material, y reconocerlo ayuda a distinguir lo que es simple resto del día de lo que es mensaje. Está el <strong>contexto vital</strong>: la etapa en que te encuentras, los cambios que atraviesas, los asuntos que llevan tiempo abiertos. Y está el <strong>contexto onírico</strong>: los sueños de los días anteriores y posteriores, que a menudo forman series en las que cada sueño continúa o responde al anterior.</p>
<p>Para este segundo nivel, el diario es imprescindible. Un sueño aislado puede resultar opaco; el mismo sueño leído junto a los de la semana, y junto a lo que vivías esa semana, suele revelar su sentido con claridad. Algunas preguntas útiles:</p>
<ol>
<li>¿Qué ocurrió ayer que pueda relacionarse con este sueño, aunque sea de lejos?</li>
<li>¿Qué asunto de mi vida tiene la misma emoción que el sueño?</li>
<li>¿He soñado algo parecido antes? ¿Cuándo, y qué ocurría entonces en mi vida?</li>
<li>¿Qué soñé las noches anteriores? ¿Hay un hilo?</li>
<li>Si el sueño fuera un comentario sobre mi situación actual, ¿qué estaría diciendo?</li>
</ol>

${_pullquote('Un sueño sin contexto es una carta sin remite. Se puede leer, pero no se sabe a qué responde.', 'var(--luz)')}

<h4>Tercer nivel: el símbolo</h4>
<p>Solo ahora, después de haber mirado al Yo y al contexto, llegamos al nivel de los símbolos: el agua, la casa, el lobo, el tren, la escalera, el niño. Es el nivel que más fascina y el que más se presta a errores, porque existe la tentación de asignar a cada imagen un significado fijo, como si los sueños estuvieran escritos en un código universal.</p>
<p>Los símbolos tienen, en efecto, una dimensión compartida. El agua evoca en casi todas las culturas la emoción, la vida, la purificación; la casa, el propio ser y sus estancias; el camino, el rumbo de la vida. Estas resonancias colectivas son valiosas, y el diccionario de sueños que acompaña a este diario las recoge. Pero cada símbolo tiene también una dimensión personal, hecha de tus recuerdos y asociaciones, y esa dimensión pesa tanto o más que la colectiva. Para quien se crió junto al mar, el agua puede significar hogar; para quien estuvo a punto de ahogarse de niño, amenaza.</p>
<p>Por eso proponemos trabajar cada símbolo en tres pasos:</p>
<ol>
<li><strong>Describir.</strong> Antes de interpretar, describe la imagen con detalle, como si se la explicaras a alguien que nunca la ha visto. ¿Cómo era ese lobo? ¿Qué tamaño tenía, de qué color, cómo se movía, qué hacía? Muchas veces la descripción ya contiene la interpretación.</li>
<li><strong>Asociar.</strong> Pregúntate qué te evoca personalmente esa imagen. Qué recuerdos, qué personas, qué emociones. Deja que las asociaciones fluyan sin censura y anótalas.</li>
<li><strong>Ampliar.</strong> Solo entonces consulta el sentido colectivo del símbolo: el diccionario, los mitos, los cuentos, las tradiciones. Comprueba qué resuena con tus asociaciones y qué no.</li>
</ol>
<p>Con el tiempo, irás construyendo un vocabulario onírico personal: los símbolos que se repiten en tus sueños y lo que significan para ti. Este diario te permite guardar tus propias interpretaciones junto a las del diccionario, y ver en los faros cuáles vuelven una y otra vez. Ese vocabulario propio es la herramienta de interpretación más valiosa que tendrás.</p>

${_tip('📖', 'Tu propio diccionario', 'Cada vez que un símbolo aparezca en tres sueños distintos, dedícale una entrada propia en el diccionario: qué forma toma en tus sueños, qué sientes ante él y qué crees que representa. Revísala al cabo de unos meses; verás cómo ha cambiado.')}

<h4>Los tres niveles juntos</h4>
<p>Para ver cómo funcionan los tres niveles en conjunto, tomemos un ejemplo inventado pero típico. Alguien sueña que está en la estación de un pueblo desconocido. Debe tomar un tren, pero no encuentra el andén. Pregunta a varias personas, que le responden en un idioma que no entiende. Finalmente ve el tren alejarse y se queda solo en el andén vacío, con una mezcla de angustia y, curiosamente, de alivio.</p>
<p>En el <strong>nivel del Yo</strong>, lo más llamativo es la búsqueda frustrada y, sobre todo, la emoción final: angustia y alivio a la vez. El soñador no consigue lo que cree que debe conseguir, y una parte de él se alegra. Pregunta, pero no se hace entender.</p>
<p>En el <strong>nivel del contexto</strong>, el soñador recuerda que lleva semanas dudando sobre una oferta de trabajo en otra ciudad. Todos a su alrededor le animan a aceptarla. Él ha dicho que sí, pero no termina de dar los pasos necesarios.</p>
<p>En el <strong>nivel del símbolo</strong>, el tren evoca el paso de la vida, las oportunidades que llegan y se van, el destino colectivo. El idioma incomprensible puede hablar de una comunicación que no funciona. El andén vacío, de una pausa, de un lugar intermedio.</p>
<p>Juntos, los tres niveles sugieren una lectura: quizá una parte del soñador no quiere ese tren, y el sueño le muestra a la vez el miedo a perderlo y el alivio de dejarlo pasar. Quizá la dificultad para hacerse entender refleja que no ha sabido expresar a los demás, ni a sí mismo, sus dudas reales. Esta lectura no es una verdad definitiva, pero abre una conversación interior que antes estaba cerrada. Y eso es exactamente lo que una buena interpretación debe hacer.</p>

<h4>Interpretar dentro del sueño</h4>
<p>Hay una forma de interpretación que solo es posible en el sueño lúcido, y que conecta este capítulo con los anteriores: preguntar al sueño directamente. Cuando eres lúcido, puedes dirigirte a un personaje o a un símbolo y preguntarle qué representa, qué quiere, qué tiene que decirte. Es uno de los ejercicios del quinto capítulo, y con el tiempo se convierte en una de las herramientas más potentes de comprensión.</p>
<p>Las respuestas obtenidas así no siempre son claras, y tampoco deben tomarse como oráculos. Pero tienen un valor particular: vienen del propio sueño, sin la mediación de ninguna teoría. Anótalas y aplícales después los tres niveles de lectura, como a cualquier otro material onírico.</p>

${_pullquote('Cuando preguntas al sueño qué significa, a veces responde. Y cuando no responde, también te está diciendo algo.')}

<h4>Los límites de la interpretación</h4>
<p>Conviene terminar con algunas advertencias. La interpretación de los sueños es una herramienta de autoconocimiento, no un método para predecir el futuro ni para tomar decisiones importantes sin pensarlas. Un sueño puede iluminar una duda, pero no debería decidir por ti. Si un sueño te sugiere algo importante sobre tu vida, tómalo como una invitación a reflexionar despierto, a hablar con las personas implicadas, a mirar la situación desde más ángulos.</p>
<p>Tampoco conviene interpretar los sueños de otras personas con demasiada seguridad. Puedes ayudar a alguien a explorar su sueño haciéndole preguntas, ofreciéndole asociaciones, escuchando con atención. Pero el significado es suyo, y solo él o ella puede reconocerlo.</p>
<p>Por último, hay sueños que reflejan un sufrimiento profundo: pesadillas recurrentes tras una experiencia traumática, sueños que perturban el descanso durante semanas, imágenes que no dejan de repetirse. En esos casos, la interpretación personal puede no ser suficiente, y es sensato buscar la ayuda de un profesional. No es un fracaso: es una forma más de escuchar lo que el sueño está pidiendo.</p>

<h4>Cierre del libro</h4>
<p>Empezamos este recorrido hablando de la mirada interior: una atención serena, curiosa y sin prisa, que se posa sobre lo que la noche trae. Lo terminamos con la interpretación, que no es otra cosa que esa misma mirada aplicada con paciencia a cada sueño. Entre una y otra hemos hablado de la muerte y de la liberación, de la postura y del diario, de la lucidez y del desdoblamiento, del despertar. Todo forma parte de un mismo camino, que no tiene final, porque cada noche trae material nuevo.</p>
<p>Te deseamos que ese camino sea fecundo. Que tus sueños te muestren lo que necesitas ver. Que aprendas a despertar dentro de ellos y dentro de tu vida. Y que, de vez en cuando, en el silencio entre un sueño y otro, reconozcas la claridad que los sostiene a todos.</p>
`
});
