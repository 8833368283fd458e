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
const TITLE = 'Velune · diario de sueños';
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

async function waitFor(check, { timeout = 15000, interval = 50, what = 'condition' } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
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

  const driver = await new Builder()
    .usingServer(server)
    .withCapabilities({
      browserName: 'Velune',
      'webkitgtk:browserOptions': { binary: AUTOMATION_BINARY, args: [] },
    })
    .build();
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

module.exports = {
  ROOT,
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
