'use strict';
// The page's lint, run by CTest over web/js/. The modules are classic scripts
// sharing one global scope: what a module declares at its top level is a
// global of the page, used by the modules after it. Each module is checked
// with the top-level declarations of the others (read from the files, so a
// new module needs no entry here) and the deliberate globals below; a name
// declared by two modules is reported by no-redeclare.

const fs = require('node:fs');
const path = require('node:path');

const JS = path.join(__dirname, 'web', 'js');

// What the page uses without declaring it: the host's objects and the
// engine's own interfaces.
const PAGE_GLOBALS = {
  // Installed by the desktop host before any page script (or by storage.js).
  storage: 'writable',
  // The build's addresses of the maker's links, when the host sets them.
  VELUNE_LINKS: 'readonly',
  // The libraries packed as they come under web/js/vendor/ (not linted).
  markdownit: 'readonly', YAML: 'readonly',
  // The engine.
  window: 'readonly', document: 'readonly', Document: 'readonly', navigator: 'readonly', location: 'readonly',
  localStorage: 'readonly', sessionStorage: 'readonly', console: 'readonly', fetch: 'readonly',
  setTimeout: 'readonly', clearTimeout: 'readonly', setInterval: 'readonly', clearInterval: 'readonly', requestAnimationFrame: 'readonly',
  alert: 'readonly', confirm: 'readonly', prompt: 'readonly', crypto: 'readonly', getComputedStyle: 'readonly',
  CustomEvent: 'readonly', Event: 'readonly', URL: 'readonly', Blob: 'readonly', DOMParser: 'readonly', CSS: 'readonly',
  Intl: 'readonly', Map: 'readonly', Set: 'readonly', WeakMap: 'readonly', Promise: 'readonly', Symbol: 'readonly',
  Audio: 'readonly', Node: 'readonly', NodeFilter: 'readonly', HTMLElement: 'readonly', TextDecoder: 'readonly',
  performance: 'readonly'
};

const modules = fs.readdirSync(JS).filter((f) => f.endsWith('.js')).sort();
const declared = new Map(modules.map((f) => {
  const src = fs.readFileSync(path.join(JS, f), 'utf8');
  const names = Array.from(src.matchAll(/^(?:(?:async\s+)?function\s+|var\s+|let\s+|const\s+)([A-Za-z_$][\w$]*)/gm), (m) => m[1]);
  return [f, names];
}));

const RULES = {
  'no-undef': 'error',
  'no-redeclare': ['error', { builtinGlobals: true }],
  // Top-level declarations are the page's shared globals, used by other
  // modules; everything inside a function must be used.
  'no-unused-vars': ['error', { vars: 'local', args: 'none', caughtErrors: 'none' }],
  'no-implied-eval': 'error',
  'no-eval': 'error',
  'no-new-func': 'error'
};

module.exports = [{ ignores: ['web/js/vendor/**'] }, ...modules.map((f) => {
  const globals = { ...PAGE_GLOBALS };
  for (const [other, names] of declared) {
    if (other === f) continue;
    for (const n of names) globals[n] = 'writable';
  }
  return {
    files: [`web/js/${f}`],
    languageOptions: { ecmaVersion: 2022, sourceType: 'script', globals },
    rules: RULES
  };
})];
