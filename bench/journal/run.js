'use strict';
// Journal figures in the real engine: a journal of generated dreams (20,000
// by default) in the real application under the current X display. Prints
// the median and the spread of each operation, from the page's call to the
// fulfilled promise (the write is durable by then), and the memory (PSS) of
// every process once it has settled: with the empty journal, after a
// restart on the full one, after a hundred single saves and three
// whole-list saves (and again two minutes after them), and once the diary
// has made its search texts, beside the goal of the empty journal's PSS
// plus three times the list's JSON text.
// Saves are timed as a caller that changes records in place makes them
// (every record compared) and as the editor makes them (records replaced
// whole). Last it restarts once more and checks that the stored list is,
// byte for byte, the one the page saved. Run by hand; it prints figures and
// never fails on a slow run:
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
// Loaded means every dream is in, not only the newest part.
const loaded = async (app) => {
  await app.driver.manage().setTimeouts({ script: 600000 });
  return waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0 && !journalLoading;'), {
    what: 'the active profile to load', timeout: 600000, interval: 100,
  });
};

// Loads the active profile again; gives the milliseconds until the newest
// part is shown (or the whole list, for a journal read in one piece) and
// until every dream is in.
const RELOAD = `
  const t = performance.now();
  await load();
  const first = performance.now() - t;
  while (journalLoading) await new Promise((r) => setTimeout(r, 2));
  return { first, whole: performance.now() - t };`;

function summary(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const fmt = (ms) => (ms >= 100 ? ms.toFixed(0) : ms.toFixed(1));
  return `median ${fmt(median)} ms  (min ${fmt(sorted[0])}, max ${fmt(sorted[sorted.length - 1])}, n ${times.length})`;
}

// Proportional set size of every process under the application: the total
// in MiB and a line per process.
function memory(appPid) {
  const rows = [];
  let total = 0;
  const seen = new Set([appPid]);
  const queue = [appPid];
  const all = fs.readdirSync('/proc').filter((e) => /^\d+$/.test(e)).map(Number);
  while (queue.length) {
    const pid = queue.shift();
    try {
      const name = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0')[0].split('/').pop();
      const pss = /Pss:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (pss) {
        rows.push(`${name} ${(Number(pss[1]) / 1024).toFixed(0)}`);
        total += Number(pss[1]) / 1024;
      }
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
  return { total, text: `${total.toFixed(0)} MiB (${rows.join(', ')})` };
}

// Waits, before memory is read, until the engines have collected what the
// last operations left: at least ten seconds (the engine collects a burst's
// garbage some seconds after it, at no fixed moment), and then until the
// figure has moved by less than 1 % either way for five seconds in a row (a
// figure still rising, as while the diary makes its search texts, is not
// settled), or a minute has passed. Prints how long that took.
async function quiet(app) {
  const started = Date.now();
  let last = memory(app.appPid).total, still = 0;
  while ((still < 5 || Date.now() - started < 10000) && Date.now() - started < 60000) {
    // Waited out here, not in the page: a page called into every second is
    // never idle, and the engine collects what a burst left mostly when it is.
    await new Promise((r) => setTimeout(r, 1000));
    const now = memory(app.appPid).total;
    still = Math.abs(now - last) < last * 0.01 ? still + 1 : 0;
    last = now;
  }
  console.log(`  (memory settled after ${((Date.now() - started) / 1000).toFixed(0)} s)`);
}

// The SHA-256 of the stored dream list's text, read through the store.
const STORED_DIGEST = `
  const stored = await storage.get(profileKey('dreams'));
  if (!stored) return null;
  const bytes = new TextEncoder().encode(stored.value);
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
  return { length: stored.value.length, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join(''),
           equalsPage: stored.value === JSON.stringify(dreams) };`;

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
    await quiet(app);
    const empty = memory(app.appPid);
    console.log(`memory, empty journal:       ${empty.text}`);
    await app.driver.executeScript(`${GENERATOR}; window.makeDreams = makeDreams;`);
    const size = await app.page(
      `dreams = makeDreams(${COUNT});
       const ok = await saveDreams();
       return { ok, chars: JSON.stringify(dreams).length };`,
    );
    console.log(`journal: ${COUNT} dreams, ${(size.chars / 1e6).toFixed(1)} million characters of JSON` +
                (size.ok ? '' : ' (THE FIRST SAVE FAILED)'));
    await app.closeWindow();

    const started = Date.now();
    app = await launchApp({ dirs });
    await loaded(app);
    console.log(`launch to the whole list loaded (WebDriver start included): ${Date.now() - started} ms`);
    // The page's own clock, from its navigation: its first paint, and when
    // Today first showed dreams (a mark the diary sets).
    const marks = await app.page(`const paint = performance.getEntriesByType('paint').find((e) => e.name === 'first-contentful-paint');
      const today = performance.getEntriesByName('hoy-cards')[0];
      return { paint: paint ? paint.startTime : null, today: today ? today.startTime : null };`);
    const ms = (v) => (v === null ? 'not reported' : `${v.toFixed(0)} ms`);
    console.log(`page start to its first paint ${ms(marks.paint)}, to Today's dreams drawn ${ms(marks.today)}`);
    await quiet(app);
    const afterStart = memory(app.appPid);
    const goal = empty.total + (3 * size.chars) / 1048576;
    console.log(`memory after start:          ${afterStart.text}`);
    console.log(`  goal: empty ${empty.total.toFixed(0)} + 3 × ${(size.chars / 1048576).toFixed(1)} MiB of JSON = ` +
                `${goal.toFixed(0)} MiB; after start ${afterStart.total.toFixed(0)} MiB ` +
                `(${(afterStart.total / goal).toFixed(2)} × the goal)`);
    const loads = [];
    for (let i = 0; i < REPEATS; i++) loads.push(await app.page(RELOAD));
    console.log(`${'load: the newest dreams'.padEnd(28)} ${summary(loads.map((l) => l.first))}`);
    console.log(`${'load: the whole journal'.padEnd(28)} ${summary(loads.map((l) => l.whole))}`);
    await measure(app, 'save one changed dream (×100)',
      `const d = dreams[(args[0] * 2749) % dreams.length];
       d.title = d.title + ' ·';
       const t = performance.now(); await saveDreams(); return performance.now() - t;`, 100);
    // The editor replaces the record it saves and says so, so a save looks
    // only at the records that are not the ones last sent.
    await measure(app, 'editor: one dream edited (×20)',
      `const i = (args[0] * 1931 + 17) % dreams.length;
       dreams[i] = Object.assign({}, dreams[i], { title: dreams[i].title + ' ·' });
       const t = performance.now(); await saveDreams({ wholeRecords: true }); return performance.now() - t;`, 20);
    await measure(app, 'editor: one new dream',
      `dreams.push(Object.assign({}, dreams[args[0]], { id: 'editor-' + args[0] + '-' + Date.now(), created: Date.now() }));
       const t = performance.now(); await saveDreams({ wholeRecords: true }); return performance.now() - t;`);
    await measure(app, 'save one new dream',
      `dreams.push(Object.assign({}, dreams[args[0]], { id: 'nuevo-' + args[0] + '-' + Date.now(), created: Date.now() }));
       const t = performance.now(); await saveDreams(); return performance.now() - t;`);
    await measure(app, 'delete one dream',
      `dreams.splice((args[0] * 1931) % dreams.length, 1);
       const t = performance.now(); await saveDreams(); return performance.now() - t;`);
    await measure(app, 'save the whole list',
      `dreams = dreams.map((d) => Object.assign({}, d, { title: d.title + '.' }));
       const t = performance.now(); await saveDreams(); return performance.now() - t;`, 3);
    const savesEnded = Date.now();
    await quiet(app);
    const settled = memory(app.appPid);
    // What the whole-list saves left is sometimes collected only a minute
    // or two later, after a long still stretch: the figure is read again
    // two minutes after the saves, and both are printed.
    await new Promise((r) => setTimeout(r, Math.max(0, 120000 - (Date.now() - savesEnded))));
    const afterSaves = memory(app.appPid);
    const over = (m) => `${((m.total / afterStart.total - 1) * 100).toFixed(1)} %`;
    console.log(`memory after the saves:      ${afterSaves.text}`);
    console.log(`  ${over(afterSaves)} over the memory after start two minutes after the saves, ` +
                `${over(settled)} once it first settled; ${(afterSaves.total / goal).toFixed(2)} × the goal`);
    // The diary makes its search texts when it is first shown.
    const searchable = await app.page(`const t = performance.now();
      go('diario');
      while (!dreams.every((d) => !isRecord(d) || _searchCache.has(d))) await new Promise((r) => setTimeout(r, 20));
      return performance.now() - t;`);
    console.log(`the diary shown: every dream searchable after ${searchable.toFixed(0)} ms`);
    await quiet(app);
    const withSearch = memory(app.appPid);
    console.log(`memory with the search texts: ${withSearch.text}`);
    console.log(`  ${((withSearch.total / afterSaves.total - 1) * 100).toFixed(1)} % over the memory after the saves; ` +
                `${(withSearch.total / goal).toFixed(2)} × the goal`);
    const before = await app.page(STORED_DIGEST);
    await app.closeWindow();

    app = await launchApp({ dirs });
    await loaded(app);
    const after = await app.page(STORED_DIGEST);
    const intact = before && after && before.equalsPage && after.equalsPage &&
      before.sha256 === after.sha256 && before.length === after.length;
    console.log(`restarted: stored list ${after ? after.length : 0} characters, SHA-256 ` +
                `${after ? after.sha256.slice(0, 16) : '-'}…; before the restart ` +
                `${before ? before.sha256.slice(0, 16) : '-'}…; ${intact ? 'intact byte for byte' : 'NOT INTACT'}`);
  } finally {
    await app.quit();
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
