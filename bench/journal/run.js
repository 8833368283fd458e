'use strict';
// Journal figures in the real engine: a journal of generated dreams (20,000
// by default) in the real application under the current X display. Prints
// the median and the spread of each operation, from the page's call to the
// fulfilled promise (the write is durable by then), and each process's
// memory. Run by hand; it prints figures and never fails on a slow run:
//
//   VELUNE_BUILD_DIR=$PWD/build xvfb-run -a -s "-screen 0 1600x1000x24" \
//     node bench/journal/run.js [dreams] [repeats]

const fs = require('node:fs');
const path = require('node:path');
const { launchApp, waitFor } = require('../../tests/e2e/harness');

const COUNT = Number(process.argv[2] || 20000);
const REPEATS = Number(process.argv[3] || 7);
const GENERATOR = fs.readFileSync(path.join(__dirname, 'dreams.js'), 'utf8');

// A whole save of a large journal can outlast WebDriver's 30-second default.
const loaded = async (app) => {
  await app.driver.manage().setTimeouts({ script: 600000 });
  return waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
    what: 'the active profile to load', timeout: 120000, interval: 200,
  });
};

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const fmt = (ms) => (ms >= 100 ? ms.toFixed(0) : ms.toFixed(1));
  return `median ${fmt(median)} ms  (min ${fmt(sorted[0])}, max ${fmt(sorted[sorted.length - 1])}, n ${times.length})`;
}

// Proportional set size of every process under the application, in MB.
function memory(appPid) {
  const rows = [];
  const seen = new Set([appPid]);
  const queue = [appPid];
  const all = fs.readdirSync('/proc').filter((e) => /^\d+$/.test(e)).map(Number);
  while (queue.length) {
    const pid = queue.shift();
    try {
      const name = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0].split('/').pop();
      const pss = /Pss:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (pss) rows.push(`${name} ${(Number(pss[1]) / 1024).toFixed(0)} MB`);
    } catch {
      // Gone, or not ours to read.
    }
    for (const child of all) {
      if (seen.has(child)) continue;
      try {
        const stat = fs.readFileSync(`/proc/${child}/stat`, 'utf8');
        if (Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid) {
          seen.add(child);
          queue.push(child);
        }
      } catch {
        // Ended while we looked.
      }
    }
  }
  return rows.join(', ');
}

// Runs `body` in the page `REPEATS` times; it returns the milliseconds taken.
async function measure(app, label, body, repeats = REPEATS) {
  const times = [];
  for (let i = 0; i < repeats; i++) times.push(await app.page(body, i));
  console.log(`${label.padEnd(28)} ${summary(times)}`);
}

async function main() {
  let app = await launchApp();
  const dirs = app.dirs;
  try {
    await loaded(app);
    await app.driver.executeScript(`${GENERATOR}; window.makeDreams = makeDreams;`);
    const size = await app.page(
      `dreams = makeDreams(${COUNT});
       const ok = await saveDreams();
       return { ok, chars: JSON.stringify(dreams).length };`,
    );
    console.log(`journal: ${COUNT} dreams, ${(size.chars / 1e6).toFixed(1)} million characters of JSON` +
                (size.ok ? '' : ' (THE FIRST SAVE FAILED)'));
    await app.closeWindow();

    app = await launchApp({ dirs });
    await loaded(app);
    console.log(`memory after start:          ${memory(app.appPid)}`);
    await measure(app, 'load at start', `const t = performance.now(); await load(); return performance.now() - t;`);
    await measure(app, 'save one changed dream',
      `const d = dreams[(args[0] * 2749) % dreams.length];
       d.title = d.title + ' ·';
       const t = performance.now(); await saveDreams(); return performance.now() - t;`);
    await measure(app, 'save one new dream',
      `dreams.push(Object.assign({}, dreams[args[0]], { id: 'nuevo-' + args[0] + '-' + Date.now(), created: Date.now() }));
       const t = performance.now(); await saveDreams(); return performance.now() - t;`);
    await measure(app, 'delete one dream',
      `dreams.splice((args[0] * 1931) % dreams.length, 1);
       const t = performance.now(); await saveDreams(); return performance.now() - t;`);
    await measure(app, 'save the whole list',
      `dreams = dreams.map((d) => Object.assign({}, d, { title: d.title + '.' }));
       const t = performance.now(); await saveDreams(); return performance.now() - t;`, 3);
    const intact = await app.page(
      `const stored = await storage.get(profileKey('dreams'));
       return stored.value === JSON.stringify(dreams);`);
    console.log(`stored list equals JSON.stringify(dreams): ${intact}`);
    console.log(`memory after the saves:      ${memory(app.appPid)}`);
  } finally {
    await app.quit();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
