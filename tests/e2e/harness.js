'use strict';
// Starts the real application (the automation build) in WebKitWebDriver under
// the current X display, each launch with its own XDG data, cache and
// configuration directories unless a previous launch's directories are
// handed in.

const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { Builder } = require('selenium-webdriver');

const ROOT = path.resolve(__dirname, '..', '..');
const BUILD = process.env.VELUNE_BUILD_DIR || path.join(ROOT, 'build');
const AUTOMATION_BINARY = path.join(BUILD, 'velune-automation');
const RELEASE_BINARY = path.join(BUILD, 'velune');
const SEND_CLOSE = path.join(BUILD, 'send-close');
// The window's title, as the host's compiled-in configuration states it.
const TITLE = fs.readFileSync(path.join(ROOT, 'src', 'config.h'), 'utf8')
  .match(/kMainWindow = \{\s*"main", "([^"]+)"/)[1];
const ORIGIN = 'velune://localhost';
const DRIVER = process.env.WEBKIT_WEBDRIVER || '/usr/bin/WebKitWebDriver';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function freshDirs() {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), 'velune-e2e-'));
  const dirs = {
    root,
    data: path.join(root, 'data'),
    cache: path.join(root, 'cache'),
    config: path.join(root, 'config'),
  };
  fs.mkdirSync(dirs.data);
  fs.mkdirSync(dirs.cache);
  fs.mkdirSync(dirs.config);
  return dirs;
}

// No session bus unless a test brings its own: the application's name on a
// shared bus would make launches with different data directories one
// program.
function appEnv(dirs, extra = {}) {
  return {
    ...process.env,
    DBUS_SESSION_BUS_ADDRESS: 'disabled:',
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_CONFIG_HOME: dirs.config,
    ...extra,
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A promise that gives up after `ms`: a call into a process that has stopped
// answering must fail the test, not stall the whole suite.
function within(promise, ms, what) {
  let timer;
  const expired = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`timed out waiting for ${what}`)), ms);
  });
  return Promise.race([promise, expired]).finally(() => clearTimeout(timer));
}

async function waitFor(check, { timeout = 15000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await within(Promise.resolve().then(check), Math.max(end - Date.now(), 0) + 30000, what);
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(interval);
  }
}

function alive(pid) {
  try {
    process.kill(pid, 0);
    const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return !/^\d+ \(.*\) Z/.test(stat);
  } catch {
    return false;
  }
}

// Every process whose parent chain leads to `pid`, and `pid` itself.
function processTree(pid) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
      parents.set(Number(entry), ppid);
    } catch {
      // The process ended while we looked.
    }
  }
  const tree = [pid];
  for (let i = 0; i < tree.length; i++)
    for (const [child, parent] of parents) if (parent === tree[i]) tree.push(child);
  return tree;
}

function childNamed(pid, name) {
  return processTree(pid).find((p) => {
    try {
      return fs.readFileSync(`/proc/${p}/cmdline`, 'utf8').split('\0')[0].endsWith(name);
    } catch {
      return false;
    }
  });
}

// `env` adds variables for the application (the automation build's test
// seams and a test's trusted certificate are read from there).
async function launchApp({ dirs = freshDirs(), env = {} } = {}) {
  const port = await freePort();
  const driverProcess = spawn(DRIVER, [`--port=${port}`, '--host=127.0.0.1'], {
    env: appEnv(dirs, env),
    stdio: 'ignore',
  });
  const server = `http://127.0.0.1:${port}`;
  await waitFor(
    async () => {
      try {
        return (await fetch(`${server}/status`)).ok;
      } catch {
        return false;
      }
    },
    { what: 'WebKitWebDriver' },
  );

  let driver;
  try {
    driver = await within(
      new Builder()
        .usingServer(server)
        .withCapabilities({
          browserName: 'Velune',
          'webkitgtk:browserOptions': { binary: AUTOMATION_BINARY, args: [] },
        })
        .build(),
      120000,
      'the automation session to start',
    );
  } catch (e) {
    for (const pid of processTree(driverProcess.pid).reverse()) {
      try {
        process.kill(pid, 'SIGKILL');
      } catch {
        // Already gone.
      }
    }
    throw e;
  }
  const appPid = await waitFor(() => childNamed(driverProcess.pid, 'velune-automation'), {
    what: 'the application process',
  });
  await waitFor(
    async () => (await driver.executeScript('return document.readyState')) === 'complete',
    { what: 'the entry document' },
  );

  const app = {
    driver,
    dirs,
    appPid,
    // Runs `body` (the text of an async function body) in the page and gives its result.
    page: (body, ...args) =>
      driver.executeAsyncScript(
        `const done = arguments[arguments.length - 1];
         (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
           .then((v) => done({ ok: true, v }), (e) => done({ ok: false, e: String(e && e.stack || e) }));`,
        ...args,
      ).then((r) => {
        if (!r.ok) throw new Error(`page script failed: ${r.e}`);
        return r.v;
      }),
    // A close request as the desktop sends it; resolves when the app is gone.
    async closeWindow() {
      const result = spawnSync(SEND_CLOSE, ['close', TITLE, '5'], { encoding: 'utf8' });
      if (result.status !== 0) throw new Error(`send-close failed: ${result.stderr}`);
      await waitFor(() => !alive(appPid), { timeout: 20000, what: 'the application to exit' });
      await app.stopDriver();
    },
    // Ends the application and every WebKit process under it at once.
    async kill9() {
      for (const pid of processTree(appPid)) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          // Already gone.
        }
      }
      await waitFor(() => !alive(appPid), { what: 'the killed application to vanish' });
      // The next start refuses to open a journal another window holds, so the
      // lock must be free first; if some process still holds it, say which.
      const lock = path.join(dirs.data, 'com.tessaluna.velune', 'velune.lock');
      try {
        await waitFor(() => spawnSync('flock', ['-n', lock, 'true']).status === 0, { what: 'the lock on the journal to be released' });
      } catch (e) {
        const holders = spawnSync('fuser', ['-v', lock], { encoding: 'utf8' });
        throw new Error(`${e.message}; held by: ${holders.stderr}${holders.stdout}`);
      }
      await app.stopDriver();
    },
    async quit() {
      try {
        await driver.quit();
      } catch {
        // The session may already be gone with the application.
      }
      await app.stopDriver();
    },
    async stopDriver() {
      if (driverProcess.exitCode === null && driverProcess.signalCode === null) {
        driverProcess.kill('SIGTERM');
        await new Promise((resolve) => driverProcess.once('exit', resolve));
      }
    },
  };
  return app;
}

// The script-injection payloads of the shared fixtures, which sit beside the
// project's checkout (for a git worktree, beside the main checkout) or where
// VELUNE_SHARED_DIR says. A missing corpus fails the test that asks for it,
// naming where it was looked for.
function injectionCorpus() {
  const dirs = [];
  if (process.env.VELUNE_SHARED_DIR) dirs.push(process.env.VELUNE_SHARED_DIR);
  dirs.push(path.join(ROOT, '..', 'shared'));
  const common = spawnSync('git', ['rev-parse', '--path-format=absolute', '--git-common-dir'],
    { cwd: ROOT, encoding: 'utf8' });
  if (common.status === 0) dirs.push(path.join(common.stdout.trim(), '..', '..', 'shared'));
  const files = dirs.map((dir) => path.join(dir, 'fixtures', 'xss', 'dompurify-payloads.json'));
  const file = files.find((candidate) => fs.existsSync(candidate));
  if (!file)
    throw new Error(`the script-injection corpus is missing; looked for ${files.join(', ')} ` +
                    '(set VELUNE_SHARED_DIR to the shared folder)');
  const payloads = JSON.parse(fs.readFileSync(file, 'utf8')).map((c) => c.payload).filter((s) => typeof s === 'string');
  if (payloads.length < 100) throw new Error(`${file} holds only ${payloads.length} payloads`);
  return payloads;
}

// Page script that defines `until(selector)`: the first element matching it,
// waited for up to five seconds. Views are reached through it by scripts
// run in the page.
const UNTIL_IN_PAGE = `const until = async (sel) => {
  for (let i = 0; i < 250; i++) {
    const el = document.querySelector(sel);
    if (el) return el;
    await new Promise((r) => setTimeout(r, 20));
  }
  throw new Error('nothing matches ' + sel);
};`;

module.exports = {
  UNTIL_IN_PAGE,
  ROOT,
  injectionCorpus,
  RELEASE_BINARY,
  SEND_CLOSE,
  TITLE,
  ORIGIN,
  freshDirs,
  appEnv,
  launchApp,
  waitFor,
  alive,
  childNamed,
};
