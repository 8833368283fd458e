'use strict';
// The host in the real engine: serving the packed page, the window record,
// storage that survives restarts and closes, and the process exit status.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const {
  RELEASE_BINARY,
  SEND_CLOSE,
  TITLE,
  ORIGIN,
  appEnv,
  freshDirs,
  launchApp,
  waitFor,
} = require('./harness');

test('the entry address loads the page under the window title', async () => {
  const app = await launchApp();
  try {
    assert.equal(await app.driver.getCurrentUrl(), `${ORIGIN}/index.html`);
    assert.equal(await app.driver.getTitle(), TITLE);
  } finally {
    await app.quit();
  }
});

test('addresses fetched from the page resolve to the packed documents', async () => {
  const app = await launchApp();
  try {
    const entry = await app.page(`return await (await fetch('/index.html')).text();`);
    const legal = await app.page(`return await (await fetch('/privacidad.html')).text();`);
    const cases = [
      ['/', 200, 'text/html', entry],
      [ORIGIN, 200, 'text/html', entry],
      ['/privacidad', 200, 'text/html', legal],
      ['/content/diccionario.json?x=1#y', 200, 'application/json', null],
      ['/js/app%2Ejs', 200, 'text/javascript', null],
      ['/nada.json', 404, 'text/plain', null],
      ['/js/nada.js', 404, 'text/plain', null],
      ['/estilo.css', 404, 'text/plain', null],
      ['/fonts/inter-400.woff2', 200, 'font/woff2', null],
      ['/js/', 200, 'text/html', entry],
      [`${ORIGIN}//`, 200, 'text/html', entry],
      ['/js/%ff', 200, 'text/html', entry],
      ['/icon-512.png', 200, 'image/png', null],
      ['/nudo192.png', 200, 'image/png', null],
    ];
    for (const [address, status, type, body] of cases) {
      const got = await app.page(
        `const r = await fetch(args[0]);
         return { status: r.status, type: r.headers.get('content-type'), text: await r.text() };`,
        address,
      );
      assert.equal(got.status, status, address);
      assert.equal(got.type, type, address);
      if (body !== null) assert.equal(got.text, body, address);
    }
    const dictionary = await app.page(`return await (await fetch('content/diccionario.json')).json();`);
    assert.ok(Array.isArray(dictionary));
    const script = await app.page(`return await (await fetch('/js/app%2Ejs')).text();`);
    assert.equal(script, await app.page(`return await (await fetch('/js/app.js')).text();`));
    // Every document carries the policy that keeps the page from talking to
    // anyone but the application.
    const policy = await app.page(`return (await fetch('/')).headers.get('content-security-policy');`);
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /connect-src 'self'/);
    assert.match(policy, /media-src 'self' https: blob:/);
  } finally {
    await app.quit();
  }
});

test('the window opens at 1200 × 750, centred, and stays at least 800 × 600', async () => {
  const app = await launchApp();
  try {
    const geometry = spawnSync(SEND_CLOSE, ['geometry', TITLE, '5'], { encoding: 'utf8' });
    const [width, height, x, y] = geometry.stdout.trim().split(' ').map(Number);
    assert.deepEqual([width, height], [1200, 750]);
    const screen = await app.page('return [screen.width, screen.height];');
    assert.deepEqual([x, y], [(screen[0] - 1200) / 2, (screen[1] - 750) / 2]);

    await app.driver.manage().window().setRect({ width: 500, height: 400 });
    const shrunk = await app.driver.manage().window().getRect();
    assert.ok(shrunk.width >= 800 && shrunk.height >= 600, JSON.stringify(shrunk));
    const inner = await app.page('return [innerWidth, innerHeight];');
    assert.ok(inner[0] >= 800 && inner[1] >= 600, JSON.stringify(inner));
  } finally {
    await app.quit();
  }
});

test('storage written by the page survives a restart', async () => {
  const first = await launchApp();
  await first.page(`localStorage.setItem('velune-e2e', 'sueño — lúcido'); return true;`);
  await first.closeWindow();

  const second = await launchApp({ dirs: first.dirs });
  try {
    assert.equal(await second.page(`return localStorage.getItem('velune-e2e');`), 'sueño — lúcido');
  } finally {
    await second.quit();
  }
});

test('a close request right after 5,000 storage writes loses none of them', async () => {
  const first = await launchApp();
  // The writes start as the close request leaves, so the request arrives while
  // they are still being made.
  await first.page(
    `setTimeout(() => {
       for (let i = 0; i < 5000; i++) localStorage.setItem('burst-' + i, 'valor ' + i);
     }, 0);
     return true;`,
  );
  await first.closeWindow();

  const second = await launchApp({ dirs: first.dirs });
  try {
    const missing = await second.page(
      `const missing = [];
       for (let i = 0; i < 5000; i++)
         if (localStorage.getItem('burst-' + i) !== 'valor ' + i) missing.push(i);
       return missing;`,
    );
    assert.deepEqual(missing, []);
  } finally {
    await second.quit();
  }
});

test('the release binary exits 0 when its window is closed', async () => {
  const dirs = freshDirs();
  const child = spawn(RELEASE_BINARY, [], { env: appEnv(dirs), stdio: 'ignore' });
  const exited = new Promise((resolve) => child.once('exit', (code) => resolve(code)));
  try {
    const found = spawnSync(SEND_CLOSE, ['wait', TITLE, '20'], { encoding: 'utf8' });
    assert.equal(found.status, 0, found.stderr);
    const closed = spawnSync(SEND_CLOSE, ['close', TITLE, '5'], { encoding: 'utf8' });
    assert.equal(closed.status, 0, closed.stderr);
    const timeout = new Promise((resolve) => setTimeout(() => resolve('still running'), 20000).unref());
    assert.equal(await Promise.race([exited, timeout]), 0);
  } finally {
    // A failed step must not leave the window running and the test run waiting on it.
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
});

test('the release binary exits 101 with a message when there is no display', async () => {
  const dirs = freshDirs();
  const env = appEnv(dirs);
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  const result = spawnSync(RELEASE_BINARY, [], { env, encoding: 'utf8', timeout: 20000 });
  assert.equal(result.status, 101);
  assert.match(result.stderr, /velune: no se puede iniciar/);
});

test('the window never leaves the application origin and grants no permission', async () => {
  const dirs = freshDirs();
  const dialogs = fs.mkdtempSync(path.join(dirs.root, 'dialogos-'));
  const app = await launchApp({ dirs, env: { VELUNE_TEST_DIALOG_DIR: dialogs } });
  // The window logs each navigation it turns away: the test waits for that
  // before it checks that nothing was loaded.
  const refused = (start) => waitFor(() => {
    const log = path.join(dialogs, 'navigation.log');
    return fs.existsSync(log) && fs.readFileSync(log, 'utf8').split('\n').some((line) => line.startsWith(`refused\t${start}`));
  }, { what: `the refusal of ${start}…` });
  try {
    await app.page(`location.href = 'https://example.org/'; return true;`);
    await refused('https://example.org/');
    assert.equal(await app.driver.getCurrentUrl(), `${ORIGIN}/index.html`);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);
    assert.equal(await app.page(`return window.open('https://example.org/otra') === null;`), true);
    assert.equal((await app.driver.getAllWindowHandles()).length, 1);

    // A frame of another origin is stopped by the page's content policy
    // before it comes to a navigation; the engine reports the violation.
    const frame = await app.page(
      `const stopped = new Promise((resolve) => document.addEventListener('securitypolicyviolation',
         (e) => { if (e.violatedDirective.startsWith('frame-src')) resolve(e.violatedDirective); }));
       const frame = document.createElement('iframe');
       frame.src = 'data:text/html,<p id=x>foreign</p>';
       document.body.appendChild(frame);
       const directive = await stopped;
       let seen = 'blocked';
       try { seen = frame.contentDocument && frame.contentDocument.getElementById('x') ? 'loaded' : 'blocked'; }
       catch (e) { seen = 'blocked'; }
       frame.remove();
       return seen + ' by ' + directive;`,
    );
    assert.equal(frame, 'blocked by frame-src');

    const geolocation = await app.page(
      `return await new Promise((resolve) => navigator.geolocation.getCurrentPosition(
         () => resolve('granted'), (e) => resolve(e.code === e.PERMISSION_DENIED ? 'denied' : 'error ' + e.code)));`,
    );
    assert.equal(geolocation, 'denied');
    const notifications = await app.page(`return await Notification.requestPermission();`);
    assert.equal(notifications, 'denied');
  } finally {
    await app.quit();
  }
});
