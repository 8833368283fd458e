'use strict';
// Memory of the host when the page hands the journal store a value over its
// limit. For each size (in MiB of one-byte characters; 1024 by default),
// sent through `window.storage.set` and posted raw to the store's channel,
// each in a fresh launch so one peak does not hide another, prints the
// outcome and the peak resident memory (VmHWM, from /proc) of the UI process
// and of the web process before and after. Run by hand; it prints figures
// only:
//
//   VELUNE_BUILD_DIR=$PWD/build xvfb-run -a -s "-screen 0 1600x1000x24" \
//     node bench/boundary/large-value.js [size in MiB ...]

const fs = require('node:fs');
const { launchApp, waitFor } = require('../../tests/e2e/harness');

const SIZES = process.argv.length > 2 ? process.argv.slice(2).map(Number) : [1024];

// The web process started under the application: of the processes below it
// whose command line names the web process (the sandbox's launcher shows it
// too), the one holding the most memory.
function webProcess(appPid) {
  const all = fs.readdirSync('/proc').filter((e) => /^\d+$/.test(e)).map(Number);
  const parent = (pid) => {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    } catch {
      return 0;
    }
  };
  const below = (pid) => {
    for (let p = parent(pid); p > 1; p = parent(p)) if (p === appPid) return true;
    return false;
  };
  let best = null;
  for (const pid of all) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('WebKitWebProcess') || !below(pid)) continue;
      if (!best || status(pid).rss > status(best).rss) best = pid;
    } catch {
      // Ended while we looked.
    }
  }
  return best;
}

function status(pid) {
  const text = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  const kb = (name) => Number(new RegExp(`${name}:\\s+(\\d+) kB`).exec(text)[1]);
  return { hwm: kb('VmHWM'), rss: kb('VmRSS') };
}

const mb = (kb) => `${(kb / 1024).toFixed(0)} MB`;

const PATHS = {
  'window.storage.set': `return storage.set('grande', big);`,
  'raw postMessage': `return window.webkit.messageHandlers.veluneStorage.postMessage({ op: 'set', key: 'grande', value: big });`,
};

async function measure(name, call, SIZE_MB) {
  const app = await launchApp();
  try {
    await app.driver.manage().setTimeouts({ script: 600000 });
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
      what: 'the active profile to load', timeout: 60000, interval: 200,
    });
    const web = webProcess(app.appPid);
    const before = status(app.appPid);
    const webBefore = web ? status(web) : null;
    const started = Date.now();
    const result = await app.page(`
      const big = 'x'.repeat(args[0] * 1024 * 1024);
      const call = () => { ${call} };
      try {
        const v = await call();
        return 'fulfilled: ' + String(v && v.key);
      } catch (e) {
        return 'rejected: ' + String(e && e.message || e);
      }`, SIZE_MB);
    const ms = Date.now() - started;
    // A round trip after the refusal, so the host has finished with it.
    await app.page(`return storage.get('dj_active_profile').then(() => true);`);
    const after = status(app.appPid);
    console.log(`${name}, ${SIZE_MB} MiB value: ${result} (${ms} ms)`);
    console.log(`  UI process  VmHWM ${mb(before.hwm)} -> ${mb(after.hwm)} (+${mb(after.hwm - before.hwm)}), VmRSS now ${mb(after.rss)}`);
    if (web) {
      const webAfter = status(web);
      console.log(`  web process VmHWM ${mb(webBefore.hwm)} -> ${mb(webAfter.hwm)} (+${mb(webAfter.hwm - webBefore.hwm)})`);
    }
  } finally {
    await app.quit();
  }
}

(async () => {
  for (const size of SIZES)
    for (const [name, call] of Object.entries(PATHS)) await measure(name, call, size);
})().catch((e) => {
  console.error(e);
  process.exitCode = 1;
});
