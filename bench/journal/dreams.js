'use strict';
// Generates a journal of realistic dreams: Spanish text with accents and em
// dashes, about 1,600 characters of markup each, the classification fields
// filled as the editor fills them. The same `n` always gives the same list,
// so runs compare. Works in Node (require) and in the page (as a script that
// defines `makeDreams`).

function makeDreams(n) {
  let seed = 20261216;
  const random = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const pick = (list) => list[Math.floor(random() * list.length)];
  const lugares = ['un bosque de abedules', 'la casa de mi abuela', 'una estación sin trenes',
    'un puerto al amanecer', 'el colegio de cuando era niña', 'una ciudad sumergida',
    'un desierto de sal', 'la azotea del edificio', 'un hospital vacío', 'un jardín con fuentes'];
  const acciones = ['caminaba despacio', 'buscaba una llave', 'corría sin moverme',
    'hablaba con alguien que no veía', 'volaba por encima de los tejados', 'subía una escalera interminable',
    'abría puertas que daban a la misma habitación', 'nadaba en agua tibia', 'esperaba una carta',
    'recogía piedras brillantes'];
  const sensaciones = ['una calma extraña', 'miedo, aunque nada me amenazaba', 'una nostalgia dulce',
    'la certeza de haber estado allí antes', 'alegría sin motivo', 'una urgencia que no entendía',
    'ternura', 'un cansancio antiguo'];
  const detalles = ['La luz era dorada — casi líquida — y todo olía a tierra mojada.',
    'Había un reloj sin agujas en la pared; nadie parecía notarlo.',
    'Mi madre aparecía con un vestido azul y me decía: «todavía no».',
    'El suelo estaba cubierto de hojas, pero era pleno verano.',
    'Un perro negro me seguía a distancia, sin ladrar, como un guardián.',
    'Las voces sonaban lejanas, igual que bajo el agua.',
    'Encontré una muñeca rota y sentí que era mía — aunque nunca la tuve.',
    'En el espejo mi cara era otra, más joven, y sonreía.'];
  const syms = ['agua', 'bosque', 'puerta', 'llave', 'camino', 'casa', 'espejo', 'luz', 'fuego', 'máscara'];
  const people = ['madre', 'padre', 'amigo', 'desconocido', 'maestro', 'niño/a'];
  const tipos = ['paz', 'expansion', 'poder', 'ira', 'luzclara'];
  const dreams = [];
  const start = Date.UTC(2020, 0, 1);
  for (let i = 0; i < n; i++) {
    const paragraphs = [];
    for (let p = 0; p < 4; p++) {
      paragraphs.push(`<p>Estaba en ${pick(lugares)} y ${pick(acciones)}. Sentía ${pick(sensaciones)}. ` +
        `${pick(detalles)} ${pick(detalles)} Después ${pick(acciones)}, y al despertar quedaba ${pick(sensaciones)}.</p>`);
    }
    const created = start + i * 3600 * 1000 * 7;
    const mix = random() < 0.6 ? [pick(tipos)] : [pick(tipos), pick(tipos)].filter((t, k, a) => a.indexOf(t) === k);
    const hex = (k) => Math.floor(random() * 16 ** k).toString(16).padStart(k, '0');
    dreams.push({
      id: `${hex(8)}-${hex(4)}-4${hex(3)}-a${hex(3)}-${hex(12)}`,
      created,
      date: new Date(created).toISOString().slice(0, 10),
      title: `${pick(lugares).replace(/^un[a]? |^el |^la /, '')} — sueño ${i + 1}`,
      body: `<h2>${pick(['Primera parte', 'Lo que recuerdo', 'Al principio'])}</h2>${paragraphs.join('')}` +
        `<ul><li>${pick(detalles)}</li><li>${pick(detalles)}</li></ul>`,
      syms: [pick(syms), pick(syms)].filter((s, k, a) => a.indexOf(s) === k),
      personajes: [pick(people)],
      claridad: Math.floor(random() * 4),
      impacto: Math.floor(random() * 4),
      tipo5: mix[0],
      tipo5mix: mix,
      polo: mix.length === 1 ? pick(['pura', 'bloqueo']) : null,
      karmico: random() < 0.2, luminoso: random() < 0.3, recurrente: random() < 0.2, pesadilla: random() < 0.1,
      sueno: true, astral: random() < 0.1, vision: random() < 0.1, vidapasada: false, mensaje: random() < 0.1, experiencia: false,
    });
  }
  return dreams;
}

if (typeof module !== 'undefined') module.exports = { makeDreams };
