'use strict';
// The format libraries packed with the page are exactly what the locked npm
// packages give, so an upgrade cannot ship with an old copy.

const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { spawnSync } = require('node:child_process');

test('web/js/vendor/ matches node_modules', () => {
  const tool = path.resolve(__dirname, '../../tools/vendor_page_libraries.js');
  const r = spawnSync(process.execPath, [tool, '--check'], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stderr);
});
