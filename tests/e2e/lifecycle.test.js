'use strict';
// The journal across the program's life: a save writes only what changed yet
// reads back whole, one program per journal, the ordered close on a close
// request and on SIGTERM with journal writes in flight, and a web process
// that dies.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const readline = require('node:readline');
const {
  RELEASE_BINARY,
  SEND_CLOSE,
  TITLE,
  appEnv,
  freshDirs,
  launchApp,
  waitFor,
  alive,
  childNamed,
} = require('./harness');

const loaded = (app) =>
  // The older dreams arrive in parts after the rest of the profile.
  waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0 && journalLoading === null;'), {
    what: 'the active profile to load',
    timeout: 30000,
  });

// The stored dream list, and whether it is exactly what a whole save of the
// page's list would have written.
const storedDreams = (app) =>
  app.page(`const stored = await storage.get(profileKey('dreams'));
            return { same: stored !== null && stored.value === JSON.stringify(dreams),
                     ids: dreams.map((d) => d.id) };`);

// Issues `count` saves at once, each adding a dream, without waiting.
const burst = (app, prefix, count) =>
  app.page(
    `const body = '<p>' + 'Volaba sobre el mar — lúcida, tranquila. '.repeat(40) + '</p>';
     for (let i = 0; i < args[1]; i++) {
       dreams.push({ id: args[0] + i, created: Date.now(), date: '2026-12-16', title: 'Ráfaga ' + i, body });
       saveDreams();
     }
     return dreams.length;`,
    prefix,
    count,
  );

function runRelease(env) {
  return new Promise((resolve) => {
    const child = spawn(RELEASE_BINARY, [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill('SIGKILL'), 30000);
    child.once('exit', (code, signal) => {
      clearTimeout(timer);
      resolve({ code, signal, stderr });
    });
  });
}

test('saves of every kind read back whole, across close, SIGTERM and kill -9', async () => {
  let app = await launchApp();
  const dirs = app.dirs;
  try {
    await loaded(app);
    // A sequence of the changes screens make, each saved without waiting.
    await app.page(`
      for (let i = 0; i < 300; i++)
        dreams.push({ id: 'd' + i, created: i, date: '2026-01-0' + (1 + i % 9), title: 'Sueño ' + i + ' — «lúcido»',
                      body: '<p>Agua y luz, ñandú ☾ ' + i + '</p>', syms: ['agua'], claridad: i % 4 });
      saveDreams();
      dreams[10].title = 'Editado'; saveDreams();
      dreams[11].syms.push('fuego'); saveDreams();
      dreams[12] = Object.assign({}, dreams[12], { impacto: 3 }); saveDreams();
      dreams.splice(20, 5); saveDreams();
      dreams.unshift({ id: 'primero', title: 'Arriba' }); saveDreams();
      dreams.reverse(); saveDreams();
      symbols.push({ name: 'Máscara — roja', evoc: '', source: 'custom' }); saveSymbols();
      return await saveDreams();`);
    const before = await storedDreams(app);
    assert.equal(before.same, true, 'the stored text equals a whole save');

    await app.closeWindow();
    app = await launchApp({ dirs });
    await loaded(app);
    assert.deepEqual(await storedDreams(app), before, 'after a close');
    assert.equal(await app.page(`return symbols[symbols.length - 1].name;`), 'Máscara — roja');

    // SIGTERM while a burst of journal writes is still in flight: every
    // write issued before it is on disk after the restart.
    const count = await burst(app, 'term-', 400);
    process.kill(app.appPid, 'SIGTERM');
    await waitFor(() => !alive(app.appPid), { timeout: 30000, what: 'the ordered close on SIGTERM' });
    await app.stopDriver();
    app = await launchApp({ dirs });
    await loaded(app);
    const afterTerm = await storedDreams(app);
    assert.equal(afterTerm.ids.length, count);
    assert.equal(afterTerm.ids[count - 1], 'term-399');
    assert.equal(afterTerm.same, true);

    // kill -9 of every process: whatever was acknowledged is there, and the
    // list still reads back as one whole, consistent text.
    await app.page(`dreams[0].title = 'Antes del golpe'; return await saveDreams();`);
    await app.kill9();
    app = await launchApp({ dirs });
    await loaded(app);
    assert.equal(await app.page(`return dreams[0].title;`), 'Antes del golpe');
    assert.equal((await storedDreams(app)).same, true);
  } finally {
    await app.quit();
  }
});

test('a close request right after a burst of journal saves keeps them all', async () => {
  const first = await launchApp();
  await loaded(first);
  const count = await burst(first, 'cierre-', 400);
  await first.closeWindow();

  const second = await launchApp({ dirs: first.dirs });
  try {
    await loaded(second);
    const ids = await second.page(`return dreams.map((d) => d.id);`);
    assert.deepEqual(ids, Array.from({ length: count }, (_, i) => `cierre-${i}`));
  } finally {
    await second.quit();
  }
});

test('a second start leaves the first window alone, with or without a session bus', async () => {
  // Without a bus the lock on the data directory stops the second start.
  const app = await launchApp();
  try {
    await loaded(app);
    const second = await runRelease(appEnv(app.dirs));
    assert.equal(second.code, 0, second.stderr);
    assert.match(second.stderr, /Velune ya está abierto con este diario/);
    await app.page(`dreams.push({ id: 'tras-segundo', title: 'sigue' }); return await saveDreams();`);
    assert.deepEqual((await storedDreams(app)).ids, ['tras-segundo']);
  } finally {
    await app.quit();
  }

  // With a session bus the second start finds the first by its name, asks
  // it to show its window and leaves.
  const bus = spawn('dbus-daemon', ['--session', '--nofork', '--print-address=1'], {
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  try {
    const address = await new Promise((resolve, reject) => {
      readline.createInterface({ input: bus.stdout }).once('line', resolve);
      bus.once('exit', () => reject(new Error('dbus-daemon ended')));
    });
    const env = { DBUS_SESSION_BUS_ADDRESS: address };
    const first = await launchApp({ env });
    try {
      await loaded(first);
      const second = await runRelease(appEnv(first.dirs, env));
      assert.equal(second.code, 0, second.stderr);
      assert.doesNotMatch(second.stderr, /ya está abierto/, 'it went through the bus, not the lock');
      await first.page(`dreams.push({ id: 'con-bus' }); return await saveDreams();`);
      assert.deepEqual((await storedDreams(first)).ids, ['con-bus']);
    } finally {
      await first.quit();
    }
  } finally {
    bus.kill('SIGTERM');
  }
});

test('a dead web process reloads the page once with a note, then stops with a message', async () => {
  // WebDriver ends its session when the page's process dies, so this case
  // runs the release binary and follows what the host reports.
  const dirs = freshDirs();
  const child = spawn(RELEASE_BINARY, [], { env: appEnv(dirs), stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => (stderr += chunk));
  const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
  try {
    const found = spawnSync(SEND_CLOSE, ['wait', TITLE, '30'], { encoding: 'utf8' });
    assert.equal(found.status, 0, found.stderr);
    // Killing the web process while WebKit still sets it up ends the whole
    // program inside WebKit; wait until the page has run and seeded the
    // journal (its last seed write names the people list).
    const journal = path.join(dirs.data, 'com.tessaluna.velune', 'journal.sqlite3');
    await waitFor(
      () => ['', '-wal'].some((suffix) => {
        try {
          return fs.readFileSync(journal + suffix).includes('dj_default_people');
        } catch {
          return false;
        }
      }),
      { timeout: 30000, what: 'the page to seed the journal' },
    );
    const webProcess = () => childNamed(child.pid, 'WebKitWebProcess');
    const first = await waitFor(webProcess, { what: 'the web process' });
    process.kill(first, 'SIGKILL');
    await waitFor(() => /reloaded after the web process ended, and says so/.test(stderr), {
      timeout: 30000,
      what: 'the reloaded page and its note',
    }).catch((error) => {
      throw new Error(`${error.message}; the host said:\n${stderr}`);
    });
    const second = webProcess();
    assert.ok(second && second !== first);

    process.kill(second, 'SIGKILL');
    await waitFor(() => /ended twice in a row: the window shows a message/.test(stderr), {
      timeout: 30000,
      what: 'the message after a second crash',
    });
    const closed = spawnSync(SEND_CLOSE, ['close', TITLE, '5'], { encoding: 'utf8' });
    assert.equal(closed.status, 0, closed.stderr);
    assert.equal(await exited, 0);
  } finally {
    if (child.exitCode === null) child.kill('SIGKILL');
  }
});
