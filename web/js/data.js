// The journal's vocabulary. Keys in these tables are stored inside dream
// records, so a key must never change once released; labels may.

const LUC = ['Ninguna', 'Leve', 'Media', 'Alta'];
const CLAR = ['Difusa', 'Vaga', 'Clara', 'Nítida'];
const IMP = ['Suave', 'Notable', 'Intenso', 'Sobrecogedor'];

// `cvar` names the colour token of the element; the same name with "-bg"
// and "-bd" appended gives its ground and border tints.
const TIPOS5 = [
  {
    key: 'paz', name: 'Paz', element: 'Agua', chakra: 'garganta', cvar: '--paz',
    pura: 'Paz, claridad, tranquilidad profunda.',
    bloqueo: 'Ansiedad, agitación, necesidad constante de defenderse.',
    proposito: 'Serenar los conflictos internos y calmar la mente.'
  },
  {
    key: 'expansion', name: 'Expansión', element: 'Tierra', chakra: 'ombligo-raíz', cvar: '--exp',
    pura: 'Creatividad, abundancia, sabiduría, visión panorámica.',
    bloqueo: 'Estancamiento, limitación, escasez, visión de túnel.',
    proposito: 'Desarrollar el potencial latente y expandir la mente.'
  },
  {
    key: 'poder', name: 'Compasión', element: 'Fuego', chakra: 'corazón', cvar: '--pod',
    pura: 'Compasión, poder, conexión profunda; atraer las energías que reconfortan y a los maestros.',
    bloqueo: 'Impotencia, soledad, sentirse invisible, debilidad.',
    proposito: 'Despertar la confianza indestructible y abrir el corazón.'
  },
  {
    key: 'ira', name: 'Valentía', element: 'Aire', chakra: 'secreto', cvar: '--ira',
    pura: 'Superación, fuerza, valentía; cortar de raíz la ignorancia.',
    bloqueo: 'Pánico paralizante, pesadillas de persecución, terror, desamparo.',
    proposito: 'Transmutar el miedo en poder espiritual y protección.'
  },
  {
    key: 'luzclara', name: 'Luz Clara', element: 'Espacio', chakra: 'corona · base', cvar: '--luz',
    pura: 'Lucidez total, vacuidad, presencia sin historias ni ego.',
    bloqueo: 'Inconsciencia, oscuridad mental, letargo, pesadez.',
    proposito: 'Romper la ilusión del samsara — Rigpa, la liberación.'
  }
];

// Icons are drawn on a 24×24 grid in the current text colour, so each chip
// colours its icon simply by setting `color`.
const _LINE = 'viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true"';
const _FILL = 'viewBox="0 0 24 24" fill="currentColor" stroke="none" aria-hidden="true"';

// Other modules take these by position (first to fourth), so the order is fixed.
const NATURALEZAS = [
  {
    key: 'karmico', label: 'Kármico', cls: 'k',
    icon: '<svg ' + _LINE + '><path d="M12 4a8 8 0 1 1-8 8"/><path d="M1.6 14.4 4 12l2.4 2.4"/></svg>'
  },
  {
    key: 'luminoso', label: 'Luminoso', cls: 'lm',
    icon: '<svg ' + _LINE + '><circle cx="12" cy="12" r="3.4" fill="currentColor"/>' +
      '<path d="M12 2.8v2.6M12 18.6v2.6M2.8 12h2.6M18.6 12h2.6M5.5 5.5l1.8 1.8M16.7 16.7l1.8 1.8M5.5 18.5l1.8-1.8M16.7 7.3l1.8-1.8"/></svg>'
  },
  {
    key: 'recurrente', label: 'Recurrente',
    icon: '<svg ' + _LINE + '><path d="M4 12a8 8 0 0 1 13.9-5.4"/><path d="M18.4 2.9v3.9h-3.9"/>' +
      '<path d="M20 12a8 8 0 0 1-13.9 5.4"/><path d="M5.6 21.1v-3.9h3.9"/></svg>'
  },
  {
    key: 'pesadilla', label: 'Pesadilla', cls: 'pe',
    icon: '<svg ' + _LINE + '><path d="M12 2.8c.6 3.3 5.6 5.6 5.6 11a5.6 5.6 0 0 1-11.2 0c0-2.4 1.1-4 2.5-5.2.2 1.7.9 2.8 2 3.3-.5-3.1-.3-6.2 1.1-9.1z"/></svg>'
  }
];

// A dream with none of these flags set is shown with the first type's badge.
const TIPOS_ONIRICOS = [
  {
    key: 'sueno', label: 'Sueño', fg: 'var(--bone-dim)', bg: 'var(--veil-08)', bd: 'var(--veil-25)',
    icon: '<svg ' + _FILL + '><path d="M20.6 14.6A8.6 8.6 0 1 1 9.4 3.4a7 7 0 0 0 11.2 11.2z"/></svg>'
  },
  {
    key: 'astral', label: 'Viaje astral', fg: 'var(--aqua)', bg: 'var(--aqua-bg)', bd: 'var(--aqua-bd)',
    icon: '<svg ' + _FILL + '><path d="M12 3.1l2.41 6.18 6.63.38-5.14 4.21 1.68 6.42L12 16.7l-5.58 3.59 1.68-6.42-5.14-4.21 6.63-.38z"/></svg>'
  },
  {
    key: 'vision', label: 'Visión', fg: 'var(--violet)', bg: 'var(--violet-bg)', bd: 'var(--violet-bd)',
    icon: '<svg ' + _LINE + '><path d="M2.5 12S6 5.5 12 5.5 21.5 12 21.5 12 18 18.5 12 18.5 2.5 12 2.5 12z"/><circle cx="12" cy="12" r="3"/></svg>'
  },
  {
    key: 'vidapasada', label: 'Vida pasada', fg: 'var(--ember-soft)', bg: 'rgba(240,168,80,.13)', bd: 'rgba(240,168,80,.3)',
    icon: '<svg ' + _LINE + '><circle cx="12" cy="12" r="9"/><circle cx="12" cy="12" r="2.4"/>' +
      '<path d="M12 3v6.6M12 14.4V21M3 12h6.6M14.4 12H21M5.6 5.6l4.7 4.7M13.7 13.7l4.7 4.7M5.6 18.4l4.7-4.7M13.7 10.3l4.7-4.7"/></svg>'
  },
  {
    key: 'mensaje', label: 'Mensaje', fg: 'var(--rose)', bg: 'rgba(224,146,143,.13)', bd: 'rgba(224,146,143,.3)',
    icon: '<svg ' + _LINE + '><path d="M19.8 4.2C12.6 4.6 7.9 9.2 7.4 16.6c7.4-.5 11.9-5.2 12.4-12.4z"/><path d="M4 20 15.2 8.8"/></svg>'
  },
  {
    key: 'experiencia', label: 'Experiencia', fg: 'var(--ira)', bg: 'var(--ira-bg)', bd: 'var(--ira-bd)',
    icon: '<svg ' + _LINE + '><circle cx="12" cy="12" r="4"/>' +
      '<path d="M12 2.5v2.5M12 19v2.5M2.5 12H5M19 12h2.5M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8"/></svg>'
  }
];

// Copied, in this order, into the libraries of every profile on its first load.
const DEFAULT_SYMS = [
  'bosque', 'agua', 'fuego', 'puerta', 'llave', 'camino', 'casa', 'animal',
  'muñeca', 'espejo', 'luz', 'oscuridad', 'niño', 'madre', 'serpiente', 'máscara'
];
const DEFAULT_PEOPLE = [
  'madre', 'padre', 'pareja', 'amigo', 'desconocido', 'difunto', 'maestro', 'niño/a'
];

function t5(k) {
  return TIPOS5.find(function (t) { return t.key === k; });
}
