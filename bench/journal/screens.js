'use strict';
// Reading screens with a journal of generated dreams (20,000 by default), in
// the real application:
// a keystroke in the diary search beside the bare filter it runs, entering
// Today and the diary, stepping the calendar a month, redrawing the sidebar,
// opening the statistics and changing their period, and the memory of the
// application's processes.
//
// Each interaction is timed from just before it starts until the first frame
// after it has been painted and the page's event loop has taken its next task
// (so the next keystroke would be accepted). Figures only; nothing fails.
//
// Usage: xvfb-run -a -s "-screen 0 1400x900x24" node bench/journal/screens.js [dreams]
//        (BENCH_RUNS changes the repetitions; VELUNE_BUILD_DIR points at the
//        build, ./build by default)

const fs = require('node:fs');
const { launchApp, waitFor } = require('../../tests/e2e/harness');

const DREAMS = Number(process.argv[2] || process.env.BENCH_DREAMS || 20000);
const RUNS = Number(process.env.BENCH_RUNS || 15);

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const q = (p) => s[Math.min(s.length - 1, Math.floor(p * (s.length - 1) + 0.5))];
  return { median: q(0.5), p10: q(0.1), p90: q(0.9), max: s[s.length - 1], n: s.length };
}
const fmt = (x) => x.toFixed(1).padStart(7);

// Proportional set size of the application and every process under it.
function pssKiB(rootPid) {
  const parents = new Map();
  for (const e of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(e)) continue;
    try {
      const st = fs.readFileSync(`/proc/${e}/stat`, 'utf8');
      parents.set(Number(e), Number(st.slice(st.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const tree = [rootPid];
  for (let i = 0; i < tree.length; i++) for (const [c, p] of parents) if (p === tree[i]) tree.push(c);
  const per = {};
  let total = 0;
  for (const pid of tree) {
    try {
      const kb = Number(/Pss:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
      const name = fs.readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      per[name] = (per[name] || 0) + kb;
      total += kb;
    } catch { /* gone or not ours */ }
  }
  return { total, per };
}

// Page helpers installed once: a generated journal and a timer that waits
// for the painted frame and the next task.
const SETUP = `
  const WORDS = ('agua bosque camino puerta casa luz sombra madre río montaña mar llave espejo niño ' +
    'fuego ventana escalera tren estación jardín pájaro lobo luna sol nube lluvia árbol piedra ' +
    'puente ciudad calle habitación voz canción abuela hermano maestro perro gato barco isla').split(' ');
  const SYMS = ['agua', 'bosque', 'fuego', 'puerta', 'llave', 'camino', 'casa', 'animal', 'espejo', 'luz', 'oscuridad', 'niño', 'madre', 'máscara', 'tren', 'Mar'];
  const PEOPLE = ['madre', 'padre', 'pareja', 'amigo', 'desconocido', 'difunto', 'maestro', 'niño/a', 'Lucía', 'Andrés'];
  let seed = 7;
  const rnd = (n) => { seed = (seed * 1103515245 + 12345) % 2147483648; return seed % n; };
  const pick = (a) => a[rnd(a.length)];
  const sentence = () => { const n = 8 + rnd(12); const w = []; for (let i = 0; i < n; i++) w.push(pick(WORDS)); return w.join(' '); };
  const keys = ['paz', 'expansion', 'poder', 'ira', 'luzclara'];
  const list = [];
  const start = Date.UTC(2018, 0, 1);
  for (let i = 0; i < args[0]; i++) {
    const day = new Date(start + Math.floor(i * 2900 / args[0]) * 86400000).toISOString().slice(0, 10);
    const mix = rnd(3) ? [pick(keys)] : [];
    list.push({
      id: crypto.randomUUID(), created: start + i * 1000, date: day,
      title: rnd(10) ? sentence().split(' ').slice(0, 3 + rnd(4)).join(' ') : '',
      body: '<p>' + sentence() + ', <b>' + sentence() + '</b>.</p><p>' + sentence() + '.</p><p>' + sentence() + ' ' + sentence() + '.</p>',
      syms: Array.from(new Set([pick(SYMS), pick(SYMS), pick(SYMS)])).slice(0, 1 + rnd(3)),
      personajes: rnd(2) ? [pick(PEOPLE)] : [],
      claridad: rnd(4), impacto: rnd(4), tipo5: mix[0] || null, tipo5mix: mix, polo: mix.length && rnd(2) ? 'bloqueo' : null,
      karmico: !rnd(6), luminoso: !rnd(7), recurrente: !rnd(8), pesadilla: !rnd(9),
      sueno: !rnd(2), astral: !rnd(10), vision: !rnd(12), vidapasada: false, mensaje: !rnd(15), experiencia: false
    });
  }
  dreams = list;
  window.__settled = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  window.__time = async (fn) => { const t0 = performance.now(); fn(); await window.__settled(); return performance.now() - t0; };
  renderHoy();
  renderSidebar();
  return JSON.stringify(dreams).length;`;

async function main() {
  const app = await launchApp();
  try {
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), { what: 'the journal to load' });
    await app.driver.manage().window().setRect({ width: 1400, height: 900 });
    const size = await app.page(SETUP, DREAMS);
    const idle = pssKiB(app.appPid);
    console.log(`Journal: ${DREAMS} dreams, ${(size / 1e6).toFixed(1)} MB of JSON; ${RUNS} runs of each figure (ms: median, p10-p90, max)`);

    const figures = {};
    const add = (name, v) => (figures[name] = figures[name] || []).push(v);

    // The first visit of the diary after a change builds each record's card and search text once.
    add('first entry to the diary after loading', await app.page(`return __time(() => go('diario'));`));
    // The diary makes its search texts in slices once shown; a keystroke at
    // once makes the rest of them itself.
    add('a keystroke right after the diary is first shown', await app.page(
      `return __time(() => { const s = document.getElementById('search'); s.value = 'a'; s.dispatchEvent(new Event('input', { bubbles: true })); });`));

    const words = ['agua', 'bosque', 'rio', 'escalera', 'luz'];
    for (let r = 0; r < RUNS; r++) {
      const word = words[r % words.length];
      const t = await app.page(`
        const s = document.getElementById('search');
        const keys = [], bare = [];
        s.value = '';
        await __time(() => s.dispatchEvent(new Event('input', { bubbles: true })));
        for (const ch of args[0]) {
          s.value += ch;
          keys.push(await __time(() => s.dispatchEvent(new Event('input', { bubbles: true }))));
          // The whole journal filtered for this text, drawing nothing; the
          // incremental state the next keystroke relies on is put back.
          const keep = _lastSearch; _lastSearch = null;
          const t0 = performance.now(); diaryMatches(); bare.push(performance.now() - t0);
          _lastSearch = keep;
        }
        return { keys, bare };`, word);
      t.keys.forEach((v) => add('keystroke in the search (list drawn, next key accepted)', v));
      t.bare.forEach((v) => add('bare filter of the whole journal for that text', v));
      const step = await app.page(`
        const s = document.getElementById('search'); s.value = ''; await __time(() => s.dispatchEvent(new Event('input', { bubbles: true })));
        const frame = await __time(() => {});
        const hoy = await __time(() => go('hoy'));
        const diario = await __time(() => go('diario'));
        const month = await __time(() => sbNextMonth());
        const sidebar = await __time(() => renderSidebar());
        return { frame, hoy, diario, month, sidebar };`);
      add('an empty frame (the floor under every figure)', step.frame);
      add('entering Today', step.hoy);
      add('entering the diary (no search)', step.diario);
      add('calendar one month forward', step.month);
      add('sidebar redraw', step.sidebar);
      // Entering the statistics counts the journal once; a period is drawn
      // from those counts. Each period offered is chosen in turn.
      const stats = await app.page(`
        const open = await __time(() => go('estadisticas'));
        const periods = [];
        for (const key of ['all', statsPeriods(_statsCache.index)[1].key, '12m']) {
          const b = document.querySelector('#st-periods [data-period="' + key + '"]');
          periods.push(await __time(() => b.click()));
        }
        const t0 = performance.now(); statsIndex(dreams); const count = performance.now() - t0;
        return { open, periods, count };`);
      add('opening the statistics (journal counted, six panels drawn)', stats.open);
      ['"Todo" (eight years)', 'one year', 'the last 12 months'].forEach((what, i) => add(`statistics: period chosen, ${what}`, stats.periods[i]));
      add('statistics: the bare count of the journal', stats.count);
    }
    const width = Math.max(...Object.keys(figures).map((k) => k.length));
    for (const [name, xs] of Object.entries(figures)) {
      const s = stats(xs);
      console.log(`${name.padEnd(width)}  ${fmt(s.median)}  ${fmt(s.p10)} -${fmt(s.p90)}  max ${fmt(s.max)}  (n=${s.n})`);
    }
    const key = stats(figures['keystroke in the search (list drawn, next key accepted)']).median;
    const bare = stats(figures['bare filter of the whole journal for that text']).median;
    console.log(`keystroke / bare filter (medians): ${(key / bare).toFixed(1)} ×`);
    const mem = pssKiB(app.appPid);
    const show = (m) => `${(m.total / 1024).toFixed(0)} MiB (` + Object.entries(m.per).map(([k, v]) => `${k} ${(v / 1024).toFixed(0)}`).join(', ') + ')';
    console.log(`memory (PSS of the app and its processes), journal loaded: ${show(idle)}`);
    console.log(`memory after the runs above:                          ${show(mem)}`);
  } finally {
    await app.quit();
  }
}

main().catch((e) => { console.error(e); process.exit(1); });
