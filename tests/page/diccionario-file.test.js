'use strict';
// The dictionary file shipped with the page: valid JSON, the agreed terms in
// their order, and texts fit to be read (no blanks, no line breaks, sensible
// lengths, no sentence reused from another entry).

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { WEB, openPage, fakeHostStorage } = require('./helpers');

const TERMS = [
  'Abuelos', 'Aeropuerto', 'Adicción', 'Adoptar', 'Actor', 'Adornos', 'Agua', 'Águila', 'Alegría',
  'Alimentos', 'Altar', 'Amor', 'Amputación', 'Ancla', 'Anillo', 'Animales', 'Año nuevo', 'Apocalipsis',
  'Arco iris', 'Arena', 'Arrepentimiento', 'Armas', 'Armadura', 'Armario', 'Ascensor', 'Aseo', 'Avión',
  'Avispa', 'Balcón', 'Barco', 'Baño', 'Basura', 'Bebé', 'Biblioteca', 'Bosque', 'Buitre', 'Caballo',
  'Cabello', 'Cable', 'Caer', 'Cadáver / muerto (distinto de difunto)', 'Caja', 'Calculadora', 'Calendario',
  'Camellos', 'Camino', 'Cáncer', 'Canibalismo', 'Canoa', 'Casa', 'Castración', 'Cárcel', 'Carta', 'Ceguera',
  'Cementerio', 'Centauro', 'Chicle', 'Ciencia', 'Cocodrilo', 'Color', 'Contrato', 'Copa', 'Corazón',
  'Cuarzo', 'Cuervo', 'Cueva', 'Cuchillo', 'Dado', 'Danza', 'Dedos', 'Deformidades', 'Desmayo', 'Desnudo',
  'Dientes', 'Difunto', 'Dinero', 'Dolor', 'Dormir', 'Droga', 'Dormitorio', 'Embarazo', 'Electricidad',
  'Elefante', 'Elevarse', 'Escaleras', 'Escuela', 'Espalda', 'Espejo', 'Estatua', 'Este', 'Estrellas',
  'Enfermedad', 'Entierro', 'Examen', 'Excavar', 'Fama / Famosos', 'Familia', 'Fantasma', 'Faro', 'Fecha',
  'Foca', 'Firma', 'Fotografía', 'Frío', 'Fruta', 'Fuego', 'Fuente', 'Fuegos artificiales', 'Gafas',
  'Garaje', 'Garganta', 'Gatos', 'Género', 'Goteras / Humedades', 'Guantes', 'Hermano', 'Herida', 'Hielo',
  'Hormigas', 'Hospital', 'Huevo', 'Ideas', 'Iglesia', 'Infidelidad', 'Inmigrantes / extranjeros',
  'Insectos', 'Invisible', 'Isla', 'Jardín', 'Jaula', 'Joroba', 'Juego', 'Justicia', 'Madre', 'Maquillaje',
  'Manos', 'Manzana', 'Mar', 'Marea', 'Mariposa', 'Matrimonio', 'Médico / Medicina', 'Mentira', 'Miel',
  'Monstruo', 'Morder / Mordisco', 'Muerte', 'Muñeca', 'Música', 'Nariz', 'Necesidades', 'Nombre', 'Norte',
  'Noticia', 'Novio / Novia / Pareja', 'Nube', 'Nudo', 'Números', 'Oca', 'Oeste', 'Ojos', 'Olor',
  'Orilla de mar', 'Oro', 'Oscuridad', 'Rabia', 'Radio', 'Realeza', 'Recuerdos', 'Río', 'Rosa', 'Tacones',
  'Tatuaje', 'Tejado', 'Teléfono', 'Terremoto', 'Tiempo', 'Tierra', 'Tormenta', 'Tornillo / tuerca', 'Tren',
  'Tridente / Tenedor', 'Tsunami', 'Unicornio', 'Uniforme', 'Uñas', 'Uvas', 'Vaca', 'Vehículo', 'Velero',
  'Vista', 'Volar', 'Volcán', 'Zapatos', 'Zoo'
];

// Entries added after the first 195, in file order.
const NEW_TERMS = [
  'Puerta', 'Llave', 'Luz', 'Niño', 'Serpiente', 'Máscara', 'Padre', 'Amigo', 'Desconocido', 'Maestro',
  'Árbol', 'Sol', 'Luna', 'Perro', 'Pájaro', 'Puente', 'Lluvia', 'León', 'Montaña', 'Coche', 'Boda',
  'Sangre', 'Pelo', 'Persecución', 'Laberinto', 'Lago', 'Lobo', 'Libro', 'Ladrón', 'Llorar', 'Llegar tarde',
  'Pez', 'Playa', 'Pozo', 'Piedra', 'Perderse', 'Sombra', 'Sótano', 'Selva', 'Semilla', 'Silencio',
  'Ventana', 'Araña', 'Rata', 'Nieve', 'Desierto', 'Reloj'
];

// The images people dream most; each must lead to an entry of its own or to
// the entry that covers it under another form of the word.
const IMAGES = {
  serpiente: 'Serpiente', 'árbol': 'Árbol', sol: 'Sol', luna: 'Luna', perro: 'Perro', gato: 'Gatos',
  'pájaro': 'Pájaro', puente: 'Puente', lluvia: 'Lluvia', 'león': 'León', 'montaña': 'Montaña',
  escalera: 'Escaleras', coche: 'Coche', boda: 'Boda', sangre: 'Sangre', pelo: 'Pelo',
  'persecución': 'Persecución', animal: 'Animales', pareja: 'Novio / Novia / Pareja', 'niño/a': 'Niño'
};

// Default symbols that are placeholders rather than words, and so have no
// meaning to look up.
const PLACEHOLDERS = new Set(['daruru']);

// Lower case without accents; ñ stays a letter of its own.
const fold = (s) => s.toLowerCase().replace(/ñ/g, '\u0001').normalize('NFD').replace(/[\u0300-\u036f]/g, '').replace(/\u0001/g, 'ñ');

const entries = JSON.parse(fs.readFileSync(path.join(WEB, 'content/diccionario.json'), 'utf8'));

test('the file holds exactly the agreed terms, in order, each with only a term and a text', () => {
  assert.ok(Array.isArray(entries));
  assert.deepEqual(entries.map((e) => e.termino), [...TERMS, ...NEW_TERMS]);
  for (const e of entries) assert.deepEqual(Object.keys(e), ['termino', 'texto'], e.termino);
  const seen = new Map();
  for (const t of entries.map((e) => e.termino)) {
    assert.ok(!seen.has(fold(t)), `${t} and ${seen.get(fold(t))} are one term ignoring case and accents`);
    seen.set(fold(t), t);
  }
});

test('every text is trimmed, on one line, and of a readable length', () => {
  for (const { termino, texto } of entries) {
    assert.equal(typeof texto, 'string', termino);
    assert.equal(texto, texto.trim(), termino);
    assert.doesNotMatch(texto, /[\r\n\u2028\u2029]/, termino);
    assert.ok(texto.length >= 24 && texto.length <= 2100, `${termino}: ${texto.length} characters`);
  }
  const middle = entries.filter((e) => e.texto.length >= 400 && e.texto.length <= 1200).length;
  assert.ok(middle > entries.length / 2, `most texts run from 400 to 1,200 characters (${middle})`);
});

test('no sentence appears in two entries', () => {
  const seen = new Map();
  const repeated = [];
  for (const { termino, texto } of entries) {
    for (const sentence of texto.split(/(?<=[.!?…])\s+/)) {
      const key = sentence.trim().toLowerCase();
      if (key.length < 12) continue;
      const first = seen.get(key);
      if (first !== undefined && first !== termino) repeated.push(`${first} / ${termino}: ${sentence}`);
      else seen.set(key, termino);
    }
  }
  assert.deepEqual(repeated, []);
});

// Whole words in Spanish text: \b knows nothing of accented letters.
const words = (pattern) => new RegExp(`(?<!\\p{L})(?:${pattern})(?!\\p{L})`, 'iu');
const STOCK_PHRASES = [
  ['suele', words('suelen?')],
  ['en sueños', words('en sueños')],
  ['habla de', words('habla(?:n|r)? de')],
  ['refleja', words('refleja(?:n|r)?')],
  ['quizá', words('quizás?')],
  ['acompaña', words('acompaña(?:n|r)?')],
  ['la sensación de', words('la sensación de')],
  ['puede + a verb of meaning', words('pueden? (?:ser|representar|expresar|acompañar|señalar|indicar|tratarse|encarnar|significar|' +
    'aludir|revelar|mostrar|reflejar|hablar|traer|sugerir|apuntar|evocar)')]
];

test('the texts do not fall into one template', () => {
  const questions = entries.filter((e) => e.texto.endsWith('?')).length;
  assert.ok(questions <= entries.length / 2, `${questions} of ${entries.length} texts end with a question`);
  const overused = STOCK_PHRASES
    .map(([phrase, re]) => [phrase, entries.filter((e) => re.test(e.texto)).length])
    .filter(([, n]) => n > entries.length / 4);
  assert.deepEqual(overused, [], 'no stock phrase in more than a quarter of the texts');
});

test('the added entries run from 400 to 1,200 characters and keep clear of the old formulas', () => {
  const added = entries.slice(TERMS.length);
  assert.ok(added.length >= 45, `${added.length} entries added`);
  for (const { termino, texto } of added) {
    assert.ok(texto.length >= 400 && texto.length <= 1200, `${termino}: ${texto.length} characters`);
  }
  const questions = added.filter((e) => e.texto.endsWith('?')).length;
  assert.ok(questions <= added.length / 3, `${questions} of ${added.length} end with a question`);
  for (const phrase of ['suele', 'en sueños', 'puede representar']) {
    const using = added.filter((e) => fold(e.texto).includes(fold(phrase))).map((e) => e.termino);
    assert.ok(using.length <= 3, `«${phrase}» in ${using.join(', ')}`);
  }
});

test('every default symbol and character and every common image opens a dictionary entry', async () => {
  const page = await openPage({ storage: fakeHostStorage() });
  try {
    // The meaning a symbol's link shows: the dialog's title and base text.
    const open = (name) => {
      page.win.openDictEntry(name);
      const base = [...page.doc.querySelectorAll('#dict-modal .dm-sec')].map((s) => s.querySelector('.dm-text').textContent);
      const title = page.doc.getElementById('dict-modal-title').textContent;
      page.win.closeRef();
      return base.length ? title : null;
    };
    const defaults = [...page.global('DEFAULT_SYMS'), ...page.global('DEFAULT_PEOPLE')].filter((n) => !PLACEHOLDERS.has(n));
    assert.deepEqual(defaults.filter((n) => open(n) === null), [], 'defaults without an entry');
    const found = Object.fromEntries(Object.keys(IMAGES).map((n) => [n, open(n)]));
    assert.deepEqual(found, IMAGES);
  } finally {
    await page.close();
  }
});
