'use strict';
// The theme tokens as pairs of text and ground: every colour meant for text
// reads at 4.5:1 or more on every ground of its theme. The end-to-end sweep
// measures the screens themselves; this names the token at fault at once.

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');

const TOKENS = fs.readFileSync(path.resolve(__dirname, '../../web/css/tokens.css'), 'utf8');

const TEXTS = ['--bone', '--bone-dim', '--muted', '--ember', '--ember-soft', '--ember-deep', '--violet', '--aqua', '--rose',
  '--paz', '--exp', '--pod', '--ira', '--luz', '--vision', '--pesadilla'];
const GROUNDS = ['--night', '--night2', '--panel', '--panel2'];

// The hex values a block of the sheet declares.
function declared(block) {
  const out = {};
  for (const m of block.matchAll(/(--[\w-]+):\s*(#[0-9a-f]{6})\b/gi)) out[m[1]] = m[2];
  return out;
}

function themes() {
  const dark = declared(/:root\s*{([^}]*)}/.exec(TOKENS)[1]);
  const light = { ...dark, ...declared(/html\[data-theme="light"\]\s*{([^}]*)}/.exec(TOKENS)[1]) };
  return { dark, light };
}

const luminance = (hex) => {
  const [r, g, b] = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16) / 255)
    .map((v) => (v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4));
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
};
const ratio = (a, b) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};

test('every text token reads on every ground, in both themes', () => {
  const low = [];
  for (const [theme, t] of Object.entries(themes())) {
    for (const text of TEXTS) {
      assert.ok(t[text], `${theme}: ${text} is a plain colour`);
      for (const ground of GROUNDS) {
        const r = ratio(t[text], t[ground]);
        if (r < 4.5) low.push(`${theme}: ${text} ${t[text]} on ${ground} ${t[ground]} is ${r.toFixed(2)}:1`);
      }
    }
  }
  assert.deepEqual(low, []);
});
