'use strict';
// A long journal opens with its newest dreams and reads the rest in parts
// behind them. A dream saved through the editor while those parts are still
// arriving is written once the list is whole: every older dream is kept and
// the new one is added after them. A draft kept by an earlier run that
// edits one of the older dreams stays tied to it: saved before that dream
// has arrived, it changes the dream rather than adding a copy.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { By } = require('selenium-webdriver');
const { launchApp, freshDirs, waitFor } = require('./harness');

const APP_ID = 'com.tessaluna.velune';
const DREAMS = 3000;

// A journal of DREAMS dreams as the store keeps it, made without the app.
// `draft`, when given, is the editor's kept draft.
function writeJournal(dirs, draft = null) {
  const folder = path.join(dirs.data, APP_ID);
  fs.mkdirSync(folder, { recursive: true });
  const script = `
import json, sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript('''
PRAGMA journal_mode=WAL; PRAGMA application_id = 1447382101; PRAGMA user_version = 2;
CREATE TABLE entries (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL);
CREATE TABLE lists (key TEXT PRIMARY KEY NOT NULL);
CREATE TABLE list_rows (key TEXT NOT NULL, row TEXT NOT NULL, value TEXT NOT NULL,
                        position INTEGER NOT NULL, PRIMARY KEY (key, row));
INSERT INTO lists VALUES ('dj_default_dreams');
''')
def to36(n):
    digits = '0123456789abcdefghijklmnopqrstuvwxyz'
    text = ''
    while True:
        n, r = divmod(n, 36)
        text = digits[r] + text
        if n == 0:
            return text
count = int(sys.argv[2])
rows = []
for i in range(count):
    dream = {'id': 'viejo-%d' % i, 'created': 1700000000000 + i, 'date': '2025-03-01',
             'title': 'Sueño antiguo %d' % i, 'body': '<p>Un río de luz — nº %d</p>' % i}
    rows.append(('dj_default_dreams', to36(i), json.dumps(dream, ensure_ascii=False, separators=(',', ':')), i * 1024))
db.executemany('INSERT INTO list_rows VALUES (?, ?, ?, ?)', rows)
if sys.argv[3]:
    db.execute('INSERT INTO entries VALUES (?, ?)', ('dj_draft', sys.argv[3]))
db.commit()
db.close()
`;
  const made = spawnSync('python3', ['-c', script, path.join(folder, 'journal.sqlite3'), String(DREAMS),
    draft === null ? '' : JSON.stringify(draft)], { encoding: 'utf8' });
  assert.equal(made.status, 0, made.stderr);
}

// The summary says the journal is still being read, and how far. It is
// drawn again as parts arrive, so it is read in one step each time.
const loadingNotice = (app) => app.page(`const note = document.querySelector('#pano-grid .pano-loading');
                                         return note ? note.textContent : null;`);

// Presses the editor's save while the journal is still being read; then
// waits for the last part and the editor's word that the dream is saved,
// and gives the dream list as stored.
async function saveWhileLoading(app) {
  const d = app.driver;
  await d.executeScript('arguments[0].scrollIntoView({ block: "center" })', d.findElement(By.id('save-btn-main')));
  await d.findElement(By.id('save-btn-main')).click();
  assert.notEqual(await loadingNotice(app), null, 'the journal was still loading when the dream was saved');

  await waitFor(async () => (await loadingNotice(app)) === null, { what: 'the journal read whole', timeout: 60000 });
  await waitFor(async () => !(await d.findElement(By.id('save-btn-main')).getAttribute('class')).includes('unsaved'),
    { what: 'the editor to say the dream is saved', timeout: 30000 });
  return app.page('const r = await storage.get("dj_default_dreams"); return JSON.parse(r.value);');
}

test('a dream saved while the journal is still loading loses nothing', async () => {
  const dirs = freshDirs();
  writeJournal(dirs);
  // Each older part of the list is answered this much later, so the save
  // below is certain to come while parts are still on their way.
  const app = await launchApp({ dirs, env: { VELUNE_TEST_PART_DELAY_MS: '5000' } });
  try {
    const d = app.driver;
    const loading = await waitFor(() => loadingNotice(app), { what: 'the loading notice' });
    assert.match(loading, /^Cargando tu diario… \d+ de 3000 sueños$/);

    await waitFor(() => d.findElement(By.id('f-body')).isDisplayed(), { what: 'the editor' });
    await d.findElement(By.id('f-title')).sendKeys('Escrito mientras carga');
    const body = d.findElement(By.id('f-body'));
    await body.click();
    await body.sendKeys('Una escalera que no terminaba');
    // Once the last part is in, the save is written with every dream.
    const stored = await saveWhileLoading(app);
    assert.equal(stored.length, DREAMS + 1, 'every older dream and the new one are on disk');
    assert.deepEqual(stored.slice(0, DREAMS).map((dream) => dream.id),
      Array.from({ length: DREAMS }, (_, i) => `viejo-${i}`));
    assert.equal(stored[1234].body, '<p>Un río de luz — nº 1234</p>');
    assert.equal(stored[DREAMS].title, 'Escrito mientras carga');
  } finally {
    await app.quit();
  }
});

test('a kept draft of an older dream, saved while the journal loads, changes that dream', async () => {
  const dirs = freshDirs();
  // The seventh dream is in the part read last.
  writeJournal(dirs, {
    profile: 'default',
    dateBefore: '2025-03-01',
    draft: { editing: 'viejo-7', date: '2025-03-01', title: 'Sueño antiguo 7, corregido',
             body: '<p>Un río de luz — nº 7, y una barca</p>', syms: [], people: [] },
  });
  const app = await launchApp({ dirs, env: { VELUNE_TEST_PART_DELAY_MS: '5000' } });
  try {
    const d = app.driver;
    await waitFor(() => loadingNotice(app), { what: 'the loading notice' });
    await waitFor(() => d.findElement(By.id('f-body')).isDisplayed(), { what: 'the editor' });
    await waitFor(async () => (await d.findElement(By.id('f-title')).getAttribute('value')) === 'Sueño antiguo 7, corregido',
      { what: 'the kept draft back in the editor' });
    // Tied to its dream: the editor offers to delete it.
    assert.equal(await d.findElement(By.id('del-btn')).isDisplayed(), true);
    const stored = await saveWhileLoading(app);
    assert.equal(stored.length, DREAMS, 'no copy of the dream was added');
    assert.deepEqual(stored.map((dream) => dream.id), Array.from({ length: DREAMS }, (_, i) => `viejo-${i}`));
    assert.equal(stored[7].title, 'Sueño antiguo 7, corregido');
    assert.equal(stored[7].body, '<p>Un río de luz — nº 7, y una barca</p>');
    assert.equal(stored[7].created, 1700000000007, 'the dream keeps what the draft did not change');
  } finally {
    await app.quit();
  }
});
