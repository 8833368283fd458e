'use strict';
// Shared set-up for the page tests: loads the real entry document with its
// modules in a jsdom window, with the host's storage, dialogs and fetch
// replaced by small fakes the tests can steer.

const fs = require('node:fs');
const path = require('node:path');
const { JSDOM, ResourceLoader, VirtualConsole } = require('jsdom');

const WEB = path.resolve(__dirname, '../../web');
const BASE = 'http://localhost/';

// The page's own origin: the test address, or the application's scheme.
const ORIGINS = [BASE, 'velune://localhost/'];

function webFile(url) {
  const origin = ORIGINS.find((o) => url.startsWith(o));
  if (!origin) return null;
  const rel = decodeURIComponent(url.slice(origin.length).split(/[?#]/)[0]);
  const file = path.join(WEB, rel);
  if (!file.startsWith(WEB + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) return null;
  return file;
}

// Serves the page's own files; every other address (web fonts) is skipped.
// `unavailable` (a set of paths under web/, such as 'js/vendor/yaml.js')
// makes those loads fail, as a damaged package would.
class PageLoader extends ResourceLoader {
  constructor(unavailable) {
    super();
    this.unavailable = unavailable || new Set();
  }

  fetch(url, options) {
    const file = webFile(url);
    if (!file) return null;
    if (this.unavailable.has(path.relative(WEB, file).split(path.sep).join('/'))) {
      return Promise.reject(new Error('unavailable: ' + url));
    }
    return Promise.resolve(fs.readFileSync(file));
  }
}

// A stand-in for the desktop host's storage object. `failWrites` and
// `failReads` make the next operations reject, as a full or broken disk would.
function fakeHostStorage(initial = {}) {
  const data = new Map(Object.entries(initial));
  const host = {
    data,
    failWrites: false,
    failReads: new Set(),
    sets: [],
    deletes: [],
    cleared: 0,
    // As the host sends them with its store.
    snapshotReasons: {
      diaria: 'Copia diaria',
      importacion: 'Antes de importar',
      perfil: 'Antes de eliminar un perfil',
      restauracion: 'Antes de restaurar',
      sincronizacion: 'Antes de sincronizar con una carpeta',
    },
    get(key) {
      if (host.failReads.has(key)) return Promise.reject(new Error('disco ilegible'));
      return Promise.resolve(data.has(key) ? { key, value: data.get(key) } : null);
    },
    set(key, value) {
      if (host.failWrites) return Promise.reject(new Error('disco lleno'));
      host.sets.push([key, value]);
      data.set(key, String(value));
      return Promise.resolve({ key, value });
    },
    delete(key) {
      host.deletes.push(key);
      data.delete(key);
      return Promise.resolve({ key, deleted: true });
    },
    clear() {
      host.cleared++;
      data.clear();
      return Promise.resolve({ cleared: true });
    }
  };
  return host;
}

// fetch() for the packed documents; jsdom has none of its own.
function pageFetch(win, overrides = {}) {
  return async function fetch(url) {
    const abs = new win.URL(String(url), win.location.href).href;
    if (Object.prototype.hasOwnProperty.call(overrides, abs)) return overrides[abs]();
    const file = webFile(abs);
    const body = file ? fs.readFileSync(file, 'utf8') : '';
    return {
      ok: !!file,
      status: file ? 200 : 404,
      text: async () => body,
      json: async () => JSON.parse(body)
    };
  };
}

function notFound() {
  return { ok: false, status: 404, text: async () => '', json: async () => { throw new Error('404'); } };
}

// Opens the page and waits for its start routine to finish.
//   storage:  fake host storage to install before any page script (or none)
//   local:    initial entries of the web view's localStorage
//   url:      document address (default BASE + 'index.html')
//   fetch:    map of absolute address -> function returning a response
//   before:   extra set-up run on the window before any page script
//   withStyle: keep the style sheets (left out by default)
//   unavailable: paths under web/ whose loads fail (see PageLoader)
async function openPage(opts = {}) {
  const virtualConsole = new VirtualConsole();
  const logs = [];
  const navigations = [];
  for (const level of ['log', 'warn', 'error', 'info']) {
    virtualConsole.on(level, (...args) => logs.push({ level, text: args.map(String).join(' ') }));
  }
  virtualConsole.on('jsdomError', (err) => {
    const msg = String(err && err.message);
    if (/navigation/i.test(msg)) navigations.push(msg);
    else if (!/Not implemented: window\.(scrollTo|open)/.test(msg)) logs.push({ level: 'jsdomError', text: msg });
  });

  const dialogs = { alerts: [], confirms: [], prompts: [], confirmAnswers: [], promptAnswers: [] };
  let html = fs.readFileSync(path.join(WEB, 'index.html'), 'utf8');
  // jsdom lays nothing out, so the style sheets change no behaviour here,
  // while parsing them costs most of a page load.
  if (!opts.withStyle) html = html.replace(/<link rel="stylesheet"[^>]*>/g, '');
  const dom = new JSDOM(html, {
    url: opts.url || BASE + 'index.html',
    runScripts: 'dangerously',
    resources: new PageLoader(opts.unavailable),
    pretendToBeVisual: true,
    virtualConsole,
    beforeParse(win) {
      if (opts.local) {
        try {
          for (const [k, v] of Object.entries(opts.local)) win.localStorage.setItem(k, v);
        } catch (e) { /* opaque origin: no localStorage */ }
      }
      if (opts.storage) win.storage = opts.storage;
      win.fetch = pageFetch(win, opts.fetch);
      win.alert = (msg) => { dialogs.alerts.push(String(msg)); };
      win.confirm = (msg) => { dialogs.confirms.push(String(msg)); return dialogs.confirmAnswers.length ? dialogs.confirmAnswers.shift() : false; };
      win.prompt = (msg) => { dialogs.prompts.push(String(msg)); return dialogs.promptAnswers.length ? dialogs.promptAnswers.shift() : null; };
      if (opts.before) opts.before(win);
    }
  });
  const win = dom.window;
  await new Promise((resolve) => {
    if (win.document.readyState === 'complete') resolve();
    else win.addEventListener('load', resolve, { once: true });
  });
  await settle();
  return {
    dom, win, doc: win.document, logs, dialogs, navigations,
    // Values of the page's top-level `const` tables are not window properties.
    global: (name) => win.eval(name),
    // Lets the page's own pending work finish before the window goes away.
    close: async () => { await settle(); win.close(); }
  };
}

// Lets pending promise chains and zero-delay timers run to the end.
async function settle(rounds = 6) {
  for (let i = 0; i < rounds; i++) await new Promise((r) => setTimeout(r, 0));
}

// Opens the page over a fake host store holding `initial`, runs `fn`, closes.
async function withPage(initial, fn, opts = {}) {
  const host = opts.host || fakeHostStorage(initial);
  const page = await openPage({ storage: host, ...opts });
  try {
    return await fn(page, host);
  } finally {
    await page.close();
  }
}

module.exports = { BASE, WEB, openPage, settle, fakeHostStorage, notFound, withPage };
