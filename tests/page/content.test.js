'use strict';
// The articles and the book's chapters are read from content/*.json and
// drawn by their modules. Every body must come out exactly as the text the
// application has always shown: each one is checked against the digest of
// its markup as it was before the texts became data.

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const fs = require('node:fs');
const path = require('node:path');
const { openPage, fakeHostStorage } = require('./helpers');

const DIGESTS = JSON.parse(fs.readFileSync(path.join(__dirname, 'fixtures/content-digests.json'), 'utf8'));
const sha256 = (s) => crypto.createHash('sha256').update(s, 'utf8').digest('hex');

let page;
before(async () => { page = await openPage({ storage: fakeHostStorage() }); });
after(() => page.close());

test('every article and chapter is drawn byte for byte as before', () => {
  const bodies = [...page.global('LEARN'), ...page.global('NUBARIA')];
  assert.deepEqual(bodies.map((b) => b.key).sort(), Object.keys(DIGESTS).sort());
  const changed = bodies.filter((b) => sha256(b.body) !== DIGESTS[b.key]).map((b) => b.key);
  assert.deepEqual(changed, []);
});

test('a content document that cannot be read leaves its list empty and says so in the console', async () => {
  const missing = await openPage({
    storage: fakeHostStorage(),
    fetch: { 'http://localhost/content/nubaria.json': async () => ({ ok: false, status: 404, text: async () => '' }) }
  });
  try {
    assert.equal(missing.global('NUBARIA').length, 0);
    assert.equal(missing.global('LEARN').length, 14);
    assert.ok(missing.logs.some((l) => l.level === 'warn' && l.text.includes('content/nubaria.json')));
  } finally {
    await missing.close();
  }
});
