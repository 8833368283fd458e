'use strict';
// A journal file that is damaged, foreign, or cannot be used at all: the
// program starts, says so, never writes to what it found, and the original
// bytes stay findable. And the daily snapshot, driven by the host's clock.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawnSync } = require('node:child_process');
const { launchApp, freshDirs, waitFor } = require('./harness');

const APP_ID = 'com.tessaluna.velune';
const journalDir = (dirs) => path.join(dirs.data, APP_ID);
const journalPath = (dirs) => path.join(journalDir(dirs), 'journal.sqlite3');

const loaded = (app) =>
  waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
    what: 'the active profile to load',
  });

const status = (app) => app.page('return await storage.status();');

// The notices shown at start, as the user reads them.
const notices = (app) =>
  waitFor(
    () => app.page(`const box = document.getElementById('start-notices');
      const shown = box && !box.hidden ? Array.from(box.querySelectorAll('.sn')) : [];
      return shown.length ? shown.map((n) => ({ title: n.querySelector('.sn-title').textContent,
                                                 text: n.querySelector('.sn-text').textContent })) : null;`),
    { what: 'a notice at start' },
  );
const bannerShown = (app) =>
  waitFor(() => app.page('return memOnly === true && !document.getElementById("memonly-banner").hidden;'), {
    what: 'the memory-only banner',
  });

// A database of another program, made with SQLite itself.
function foreignDatabase(file, sql = "CREATE TABLE recetas (nombre TEXT); INSERT INTO recetas VALUES ('tortilla');") {
  const made = spawnSync('python3', ['-c', `
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executescript(sys.argv[2])
db.commit()
db.close()`, file, sql]);
  assert.equal(made.status, 0, String(made.stderr));
}

function setAsideFiles(dirs) {
  return fs.readdirSync(journalDir(dirs)).filter((n) => n.startsWith('journal-apartado-'));
}

// A journal written by the program itself, closed in order, whose bytes the
// damaged cases start from.
let journalBytes;
test.before(async () => {
  const app = await launchApp();
  await loaded(app);
  await app.page(`
    for (let i = 0; i < 300; i++)
      dreams.push({ id: 'd' + i, created: 1700000000000 + i, date: '2026-12-01',
                    title: 'Sueño ' + i, body: '<p>' + 'agua y bosque '.repeat(40) + '</p>' });
    await saveDreams();
    return true;`);
  await app.closeWindow();
  journalBytes = fs.readFileSync(journalPath(app.dirs));
  assert.ok(journalBytes.length > 100000);
});

const cases = [
  {
    what: 'garbage over its header',
    make: (file) => fs.writeFileSync(file, Buffer.concat([Buffer.alloc(100, 0x7f), journalBytes.subarray(100)])),
    reason: /dañado/,
  },
  {
    what: 'cut short by a disk fault',
    make: (file) => fs.writeFileSync(file, journalBytes.subarray(0, Math.floor(journalBytes.length / 3))),
    reason: /dañado/,
  },
  {
    what: 'of no bytes at all, as a truncation leaves it',
    make: (file) => fs.writeFileSync(file, ''),
    reason: /vacío/,
  },
  {
    what: 'a folder at its path',
    make: (file) => {
      fs.mkdirSync(file);
      fs.writeFileSync(path.join(file, 'nota.txt'), 'dentro');
    },
    reason: /carpeta/,
    folder: true,
  },
  {
    what: "another program's database",
    make: (file) => foreignDatabase(file),
    reason: /no es un diario de Velune/,
  },
  // Tables named as a journal's, with other columns.
  {
    what: "another program's database with an entries table of its own",
    make: (file) => foreignDatabase(file, "CREATE TABLE entries (k TEXT, v TEXT); INSERT INTO entries VALUES ('a', 'b');"),
    reason: /no es un diario de Velune/,
  },
  {
    what: "another program's database whose entries table has one column more",
    make: (file) => foreignDatabase(file,
      "CREATE TABLE entries (key TEXT PRIMARY KEY, value TEXT, extra INT); INSERT INTO entries VALUES ('a', 'b', 1);"),
    reason: /no es un diario de Velune/,
  },
];

for (const c of cases) {
  test(`a journal file ${c.what} is set aside untouched and a fresh journal opens`, async () => {
    const dirs = freshDirs();
    fs.mkdirSync(journalDir(dirs), { recursive: true });
    const file = journalPath(dirs);
    c.make(file);
    const original = c.folder ? fs.readFileSync(path.join(file, 'nota.txt')) : fs.readFileSync(file);
    const modified = fs.statSync(file).mtimeMs;

    const app = await launchApp({ dirs });
    try {
      await loaded(app);
      const s = await status(app);
      assert.equal(s.state, 'setAside');
      assert.match(s.reason, c.reason);
      assert.equal(s.journal, file);
      const aside = setAsideFiles(dirs).filter((n) => !n.endsWith('-wal') && !n.endsWith('-shm'));
      assert.deepEqual(aside.map((n) => path.join(journalDir(dirs), n)), [s.aside]);
      const kept = c.folder ? fs.readFileSync(path.join(s.aside, 'nota.txt')) : fs.readFileSync(s.aside);
      assert.ok(kept.equals(original), 'the original bytes, unchanged');
      assert.equal(fs.statSync(s.aside).mtimeMs, modified, 'never written to');
      const [notice] = await notices(app);
      assert.equal(notice.title, 'Tu diario se ha puesto a salvo y se ha abierto uno nuevo');
      assert.ok(notice.text.includes(`«${s.aside}»`), notice.text);
      assert.ok(notice.text.includes(s.reason), notice.text);

      // The fresh journal works: a dream saved through the page is on disk.
      assert.equal(await app.page('return dreams.length;'), 0);
      await app.page(`dreams.push({ id: 'nuevo', created: 1, date: '2026-12-16', title: 'Nuevo' });
                      return await saveDreams();`);
      const stored = await app.page('return JSON.parse((await storage.get("dj_default_dreams")).value).length;');
      assert.equal(stored, 1);
      assert.equal(await app.page('return memOnly;'), false);
    } finally {
      await app.quit();
    }
  });
}

// A folder of its own mounted read-only, or a tiny filesystem filled to the
// brim: the damaged file cannot be moved or no new journal can be made.
function mountOrSkip(t, dir, options) {
  const made = spawnSync('mount', ['-t', 'tmpfs', '-o', options, 'tmpfs', dir]);
  if (made.status !== 0) {
    t.skip('cannot mount a filesystem here (needs root)');
    return false;
  }
  return true;
}

test('a damaged journal in a folder that cannot be written: nothing is written, the page works in memory', async (t) => {
  const dirs = freshDirs();
  const folder = journalDir(dirs);
  fs.mkdirSync(folder, { recursive: true });
  if (!mountOrSkip(t, folder, 'size=4m')) return;
  let app;
  try {
    const garbage = Buffer.alloc(8192, 0x41);
    fs.writeFileSync(journalPath(dirs), garbage);
    assert.equal(spawnSync('mount', ['-o', 'remount,ro', folder]).status, 0);

    app = await launchApp({ dirs });
    const s = await waitFor(async () => {
      const got = await app.page('try { return await storage.status(); } catch (e) { return null; }');
      return got;
    }, { what: 'the journal status' });
    assert.equal(s.state, 'unusable');
    assert.match(s.reason, /no se pudo apartar/);
    await bannerShown(app);
    const [notice] = await notices(app);
    assert.equal(notice.title, 'Velune no puede usar tu diario');
    assert.match(notice.text, /Tu archivo sigue como estaba/);
    // A dream written now lives only in the window, and says so.
    await app.page(`dreams.push({ id: 'x', created: 1, date: '2026-12-16', title: 'En memoria' });
                    return await saveDreams();`);
    assert.deepEqual(fs.readdirSync(folder), ['journal.sqlite3']);
    assert.ok(fs.readFileSync(journalPath(dirs)).equals(garbage));
  } finally {
    if (app) await app.quit();
    spawnSync('umount', ['-l', folder]);
  }
});

test('a damaged journal on a full disk is set aside; no fresh journal fits, so the page works in memory', async (t) => {
  const dirs = freshDirs();
  const folder = journalDir(dirs);
  fs.mkdirSync(folder, { recursive: true });
  if (!mountOrSkip(t, folder, 'size=1m')) return;
  let app;
  try {
    const garbage = Buffer.alloc(8192, 0x42);
    fs.writeFileSync(journalPath(dirs), garbage);
    const filler = path.join(folder, 'relleno');
    spawnSync('dd', ['if=/dev/zero', `of=${filler}`, 'bs=4k', 'count=1000'], { stdio: 'ignore' });

    app = await launchApp({ dirs });
    const s = await waitFor(() => app.page('try { return await storage.status(); } catch (e) { return null; }'), {
      what: 'the journal status',
    });
    assert.equal(s.state, 'unusable');
    assert.match(s.reason, /disco está lleno/);
    await bannerShown(app);
    const [notice] = await notices(app);
    assert.ok(notice.text.includes(`se apartó intacto en «${s.aside}»`), notice.text);
    const aside = setAsideFiles(dirs);
    assert.equal(aside.length, 1);
    assert.ok(fs.readFileSync(path.join(folder, aside[0])).equals(garbage), 'the original bytes are findable');
  } finally {
    if (app) await app.quit();
    spawnSync('umount', ['-l', folder]);
  }
});

test('a journal that cannot be written is read from a copy: its dreams show, every write is refused with the banner', async (t) => {
  // A journal whose latest saves are still in its log, without the log's
  // index file, as a crash or a copy of the folder leaves it.
  const first = await launchApp();
  await loaded(first);
  await first.page(`
    for (let i = 0; i < 3; i++) dreams.push({ id: 'r' + i, created: 1 + i, date: '2026-12-0' + (i + 1), title: 'Recuerdo ' + i });
    return await saveDreams();`);
  await first.kill9();
  const source = journalPath(first.dirs);
  assert.ok(fs.statSync(source + '-wal').size > 0, 'the saves are in the log');

  const dirs = freshDirs();
  const folder = journalDir(dirs);
  fs.mkdirSync(folder, { recursive: true });
  if (!mountOrSkip(t, folder, 'size=16m')) return;
  let app;
  try {
    for (const suffix of ['', '-wal']) fs.copyFileSync(source + suffix, journalPath(dirs) + suffix);
    const before = ['', '-wal'].map((suffix) => fs.readFileSync(journalPath(dirs) + suffix));
    assert.equal(spawnSync('mount', ['-o', 'remount,ro', folder]).status, 0);

    app = await launchApp({ dirs });
    await loaded(app);
    const s = await status(app);
    assert.equal(s.state, 'readOnly');
    const [notice] = await notices(app);
    assert.equal(notice.title, 'Velune solo puede leer tu diario');
    await bannerShown(app);
    // Every dream is there, on the Today screen and in the backup.
    const titles = await waitFor(() => app.page(`
      const shown = Array.from(document.querySelectorAll('#hoy .e-title')).map((e) => e.textContent).sort();
      return shown.length === 3 ? shown : null;`), { what: 'the dreams on the Today screen' });
    assert.deepEqual(titles, ['Recuerdo 0', 'Recuerdo 1', 'Recuerdo 2']);
    assert.deepEqual(JSON.parse(await app.page('return backupText();')).dreams.map((d) => d.id), ['r0', 'r1', 'r2']);
    // A write is refused and said; nothing on disk changes.
    await app.page(`dreams.push({ id: 'x', created: 9, date: '2026-12-16', title: 'No cabe' }); return await saveDreams();`);
    const refused = await app.page(`try { await storage.set('k', 'v'); return 'stored'; } catch (e) { return e.message; }`);
    assert.match(refused, /^No se pudo guardar: /);
    assert.deepEqual(await app.page('return (await storage.listSnapshots()).length;'), 0);
    assert.deepEqual(fs.readdirSync(folder).sort(), ['journal.sqlite3', 'journal.sqlite3-wal']);
    ['', '-wal'].forEach((suffix, i) => assert.ok(fs.readFileSync(journalPath(dirs) + suffix).equals(before[i]), suffix));
  } finally {
    if (app) await app.quit();
    spawnSync('umount', ['-l', folder]);
  }
});

test('the first start of each day takes one snapshot, listed with its dreams', async () => {
  const dirs = freshDirs();
  const folder = path.join(journalDir(dirs), 'copias-automaticas');
  // Finished snapshots only: one being written is named with ".parcial".
  const snapshots = () => (fs.existsSync(folder) ? fs.readdirSync(folder).filter((n) => n.endsWith('.sqlite3')).sort() : []);
  // The day's snapshot waits until the store has been idle a moment.
  const snapshotTaken = (count) => waitFor(() => snapshots().length === count, { what: `${count} snapshots` });
  const launchOn = (now) => launchApp({ dirs, env: { VELUNE_TEST_NOW: now } });

  let app;
  try {
    // The day's snapshot waits for an idle store (or the close), so it holds
    // the dream written in the day's first session.
    app = await launchOn('2026-12-14T07:00:00');
    await loaded(app);
    await app.page(`dreams.push({ id: 'a', created: 1, date: '2026-12-14', title: 'Uno' }); return await saveDreams();`);
    await snapshotTaken(1);
    assert.match(snapshots()[0], /^2026-12-14_0700\d\d_diaria_1\.sqlite3$/);
    await app.closeWindow();

    // A restore killed midway left its partial copy and SQLite's journal
    // beside it; the next start removes them, and only them.
    const leftovers = ['2026-12-14_080000_restauracion_1.sqlite3.parcial', '2026-12-14_080000_restauracion_1.sqlite3.parcial-journal'];
    for (const name of [...leftovers, 'notas.parcial']) {
      fs.writeFileSync(path.join(folder, name), Buffer.alloc(65536, 1));
      fs.utimesSync(path.join(folder, name), new Date(Date.now() - 3600e3), new Date(Date.now() - 3600e3));
    }

    // A later start the same day takes none.
    app = await launchOn('2026-12-14T22:00:00');
    await loaded(app);
    assert.deepEqual(fs.readdirSync(folder).filter((n) => n.includes('.parcial')), ['notas.parcial']);
    await app.page(`dreams.push({ id: 'b', created: 2, date: '2026-12-14', title: 'Dos' }); return await saveDreams();`);
    await app.closeWindow();
    assert.equal(snapshots().length, 1, 'one a day');

    // The journal already holds both dreams, so a short wait for an idle
    // store cannot change what the snapshot holds.
    app = await launchApp({ dirs, env: { VELUNE_TEST_NOW: '2026-12-15T06:30:00', VELUNE_TEST_IDLE_MS: '50' } });
    await loaded(app);
    await snapshotTaken(2);
    const listed = await app.page('return await storage.listSnapshots();');
    assert.deepEqual(listed.map((s) => [s.date.slice(0, 15), s.reason, s.dreams]), [
      ['2026-12-15T06:3', 'diaria', 2],
      ['2026-12-14T07:0', 'diaria', 1],
    ]);
  } finally {
    await app.quit();
  }
});
