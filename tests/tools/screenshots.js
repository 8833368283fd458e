'use strict';
// Screenshots of every screen of the real window, in both themes and the
// three interface sizes, for comparing the page's look before and after a
// change that must not alter it. Not a test: run it by hand under Xvfb.
//
//   VELUNE_BUILD_DIR=… xvfb-run -a -s "-screen 0 1600x1000x24" node tests/tools/screenshots.js shoot <dir>
//
// SHOTS_VIEWS, SHOTS_THEMES and SHOTS_SIZES (lists separated by commas) keep
// only those views, themes and sizes; SHOTS_WINDOW (for example 1920x1080)
// sets the window's size first.
//   node tests/tools/screenshots.js compare <before-dir> <after-dir>

const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

// A few dreams, so the cards, the calendar, the counters and the beacons
// have something to show. Fixed identifiers and creation times keep the
// order the same from one run to the next.
const today = new Date();
const iso = (daysBack) => {
  const d = new Date(today.getFullYear(), today.getMonth(), today.getDate() - daysBack);
  return [d.getFullYear(), String(d.getMonth() + 1).padStart(2, '0'), String(d.getDate()).padStart(2, '0')].join('-');
};
const DREAMS = [
  { id: 'd1', created: 1, date: iso(0), title: 'La casa del lago', body: '<p>Una casa <b>azul</b> junto al agua.</p>',
    syms: ['agua', 'casa'], personajes: ['madre'], claridad: 3, impacto: 2, tipo5: 'paz', tipo5mix: ['paz'], polo: 'pura',
    karmico: true, astral: true },
  { id: 'd2', created: 2, date: iso(1), title: 'El tren sin vías', body: '<ul><li>Una estación</li><li>Nadie</li></ul>',
    syms: ['camino', 'puerta'], personajes: ['desconocido'], claridad: 1, impacto: 3, tipo5: 'ira', tipo5mix: ['ira', 'poder'],
    pesadilla: true, vision: true },
  { id: 'd3', created: 3, date: iso(3), title: '', body: '<p>Solo un color: ámbar.</p>', syms: ['luz'], personajes: [],
    claridad: 2, impacto: 0, tipo5: 'luzclara', tipo5mix: ['luzclara'], luminoso: true, recurrente: true }
];

// Each view is reached the way a user reaches it, as far as the page allows
// without inline script; `open` runs in the page.
const VIEWS = [
  ['hoy', `(await until('[data-screen="hoy"]')).click();`],
  ['hoy-editor', `(await until('[data-screen="hoy"]')).click();
    (await until('#hoy-list .e-open')).click();`],
  ['diario', `(await until('[data-screen="diario"]')).click();`],
  ['diario-personajes', `(await until('[data-screen="diario"]')).click();
    (await until('#df-hub-person')).click();`],
  ['diario-filtro', `(await until('[data-screen="diario"]')).click();
    (await until('#diario-beacons .df-row')).click();`],
  ['audios', `(await until('[data-screen="sonidos-tab"]')).click();`],
  ['ensenanzas', `(await until('[data-screen="aprender"]')).click();`],
  ['ensenanzas-basicas', `(await until('[data-screen="aprender"]')).click();
    (await until('#ens-tabs [data-tab="basicas"]')).click();`],
  ['ensenanzas-articulo', `(await until('[data-screen="aprender"]')).click();
    (await until('#ens-tabs [data-tab="basicas"]')).click();
    (await until('#ensenanzas-body .ens-item')).click();`],
  ['ensenanzas-nubaria', `(await until('[data-screen="aprender"]')).click();
    (await until('#ens-tabs [data-tab="nubaria"]')).click();`],
  ['ensenanzas-capitulo', `(await until('[data-screen="aprender"]')).click();
    (await until('#ens-tabs [data-tab="nubaria"]')).click();
    (await until('#ens-sublevel-body .ens-lvl-card')).click();`],
  ['diccionario', `(await until('[data-screen="diccionario"]')).click();
    (await until('#dict-results summary')).click();`],
  ['diccionario-modal', `(await until('[data-screen="hoy"]')).click();
    (await until('#hoy-list .chip.sym')).click();`],
  ['ajustes', `(await until('[data-screen="ajustes"]')).click();`],
  ['ajustes-abajo', `(await until('[data-screen="ajustes"]')).click();
    document.querySelectorAll('#ajustes details').forEach((d) => { d.open = true; });
    document.getElementById('ajustes').scrollTop = 100000;`],
  ['legal', `(await until('[data-screen="ajustes"]')).click();
    (await until('#ajustes .ulink')).click();`],
  ['perfiles', `(await until('[data-screen="hoy"]')).click();
    (await until('#topbar-profile-btn')).click();`],
];

async function shoot(dir) {
  const { launchApp, waitFor, UNTIL_IN_PAGE } = require('../e2e/harness');
  fs.mkdirSync(dir, { recursive: true });
  const only = (name, all) => {
    const want = (process.env[name] || '').split(',').filter(Boolean);
    return want.length ? all.filter((x) => want.includes(Array.isArray(x) ? x[0] : x)) : all;
  };
  const windowSize = /^(\d+)x(\d+)$/.exec(process.env.SHOTS_WINDOW || '');
  let app = null;
  const start = async () => {
    app = await launchApp();
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), { what: 'start' });
    await app.page(`
      for (const d of arguments[0]) dreams.push(d);
      await saveDreams();
      const night = typeof nocheISO === 'function' ? nocheISO() : todayISO();
      localStorage.setItem('velune_intencion_' + night, JSON.stringify({ fecha: night, texto: 'Volar sobre el lago', estado: null }));`, DREAMS);
    await app.driver.manage().setTimeouts({ script: 20000 });
    if (windowSize) {
      await app.driver.manage().window().setRect({ x: 0, y: 0, width: Number(windowSize[1]), height: Number(windowSize[2]) });
    }
  };
  // Every view starts from a freshly loaded page, so what one view leaves
  // behind (an open dream, a scrolled column) never shows in the next.
  const fresh = async () => {
    // The old page marks itself and reloads once the script has answered; a
    // question asked while the new one loads may go unanswered.
    await app.page('window.shotsStale = true; setTimeout(() => location.reload(), 20);');
    await waitFor(() => app.page(`return typeof shotsStale === 'undefined' && typeof dreams !== 'undefined' &&
      dreams.length === 3 && !!document.querySelector('#hoy-list .e-open');`).catch(() => false),
    { what: 'the dreams after the reload' });
    // Transitions, the caret and the overlay scroll bars depend on timing, not
    // on the page's styles; they are stilled so that two runs can be compared.
    await app.page(`
      const still = document.createElement('style');
      still.textContent = '*, *::before, *::after { transition: none !important; animation: none !important; caret-color: transparent !important; scrollbar-width: none !important; } ::-webkit-scrollbar { display: none !important; }';
      document.head.appendChild(still);
      await document.fonts.ready;`);
  };
  await start();
  try {
    for (const theme of only('SHOTS_THEMES', ['dark', 'light'])) {
      for (const size of only('SHOTS_SIZES', ['sm', 'md', 'lg'])) {
        for (const [name, open] of only('SHOTS_VIEWS', VIEWS)) {
          // A screenshot now and then never comes back from the driver, which
          // then stays stuck; the application is started afresh and the view
          // tried again, up to three times, before it is reported and left out.
          let png = null;
          for (let attempt = 0; attempt < 3 && png === null; attempt++) {
            if (attempt > 0) {
              process.stdout.write('(no screenshot, starting again) ');
              await Promise.race([app.kill9(), new Promise((r) => setTimeout(r, 30000))]);
              await start();
            }
            await fresh();
            await app.page(`
              ${UNTIL_IN_PAGE}
              setAppTheme(arguments[0], false);
              setAppScale(arguments[1], false);
              ${open}
              await new Promise((r) => setTimeout(r, 250));
              if (document.activeElement && document.activeElement.blur) document.activeElement.blur();
              await document.fonts.ready;
              await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));`, theme, size);
            png = await Promise.race([app.driver.takeScreenshot(), new Promise((r) => setTimeout(r, 40000, null))]);
          }
          process.stdout.write(`${theme}-${size}-${name}${png === null ? ' (no screenshot)' : ''} `);
          if (png !== null) fs.writeFileSync(path.join(dir, `${theme}-${size}-${name}.png`), Buffer.from(png, 'base64'));
        }
      }
    }
  } finally {
    await app.quit();
  }
}

// The RGBA pixels of an 8-bit, non-interlaced PNG of colour type 2 or 6.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const kind = buf.toString('ascii', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      type = data[9];
      if (data[8] !== 8 || (type !== 2 && type !== 6) || data[12] !== 0) throw new Error('unsupported PNG');
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const bpp = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  const out = Buffer.alloc(width * height * 4);
  let prev = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? line[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c), pb = Math.abs(a - c), pc = Math.abs(a + b - 2 * c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[i] = (line[i] + p) & 255;
    }
    for (let x = 0; x < width; x++) {
      for (let k = 0; k < 3; k++) out[(y * width + x) * 4 + k] = line[x * bpp + k];
      out[(y * width + x) * 4 + 3] = bpp === 4 ? line[x * bpp + 3] : 255;
    }
    prev = line;
  }
  return { width, height, pixels: out };
}

function compare(before, after) {
  let differing = 0;
  for (const name of fs.readdirSync(before).filter((f) => f.endsWith('.png')).sort()) {
    const other = path.join(after, name);
    if (!fs.existsSync(other)) { console.log(`${name}: missing after`); differing++; continue; }
    const a = fs.readFileSync(path.join(before, name)), b = fs.readFileSync(other);
    if (a.equals(b)) continue;
    const pa = decodePng(a), pb = decodePng(b);
    if (pa.width !== pb.width || pa.height !== pb.height) { console.log(`${name}: size differs`); differing++; continue; }
    let n = 0, box = [Infinity, Infinity, -1, -1];
    for (let i = 0; i < pa.pixels.length; i += 4) {
      if (pa.pixels.readUInt32BE(i) === pb.pixels.readUInt32BE(i)) continue;
      n++;
      const x = (i / 4) % pa.width, y = Math.floor(i / 4 / pa.width);
      box = [Math.min(box[0], x), Math.min(box[1], y), Math.max(box[2], x), Math.max(box[3], y)];
    }
    if (n) { console.log(`${name}: ${n} pixels differ, within x ${box[0]}–${box[2]}, y ${box[1]}–${box[3]}`); differing++; }
  }
  console.log(differing ? `${differing} screenshots differ` : 'every screenshot is the same');
  return differing;
}

const [cmd, a, b] = process.argv.slice(2);
if (cmd === 'shoot' && a) {
  shoot(a).catch((e) => { console.error(e); process.exit(1); });
} else if (cmd === 'compare' && a && b) {
  process.exit(compare(a, b) ? 1 : 0);
} else {
  console.error('usage: screenshots.js shoot <dir> | compare <before> <after>');
  process.exit(2);
}
