'use strict';
// The window on screens of its own (Xvfb with a window manager that draws
// title bars): it opens fitted to the screen, a damaged memory of it
// included, and comes back at the size, place and maximised state it was
// left in.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const { SEND_CLOSE, TITLE, freshDirs, launchApp, waitFor } = require('./harness');

// An X server of the given size with a window manager on it; this file's
// windows and tools all use it.
async function startScreen(width, height) {
  const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    server.stdio[3].on('data', (chunk) => {
      text += chunk;
      if (text.includes('\n')) resolve(text.trim());
    });
    server.once('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
  const display = `:${number}`;
  const manager = spawn('openbox', [], { env: { ...process.env, DISPLAY: display }, stdio: 'ignore' });
  await waitFor(
    () => spawnSync('xprop', ['-display', display, '-root', '_NET_SUPPORTING_WM_CHECK'], { encoding: 'utf8' })
      .stdout.includes('window id'),
    { what: 'the window manager' },
  );
  const previous = process.env.DISPLAY;
  process.env.DISPLAY = display;
  return {
    async stop() {
      process.env.DISPLAY = previous;
      for (const child of [manager, server]) {
        if (child.exitCode !== null || child.signalCode !== null) continue;
        child.kill('SIGTERM');
        await new Promise((resolve) => child.once('exit', resolve));
      }
    },
  };
}

const tool = (mode) => {
  const result = spawnSync(SEND_CLOSE, [mode, TITLE, '10'], { encoding: 'utf8' });
  if (result.status !== 0) throw new Error(`send-close ${mode} failed: ${result.stderr}`);
  return result.stdout.trim();
};
const numbers = (mode) => tool(mode).split(' ').map(Number);
const stateFile = (dirs) => path.join(dirs.config, 'com.tessaluna.velune', 'window-state.ini');

// Waits until the window manager has framed the window and it has settled.
async function framed() {
  let last = '';
  await waitFor(
    () => {
      const [fw, fh] = numbers('frame');
      const [w, h] = numbers('geometry');
      const now = `${fw} ${fh} ${w} ${h}`;
      const settled = now === last && fh > h;
      last = now;
      return settled;
    },
    { interval: 150, what: 'the framed window' },
  );
}

describe('on an 800 × 600 screen', () => {
  let screen;
  before(async () => {
    screen = await startScreen(800, 600);
  });
  after(() => screen.stop());

  test('the window and its title bar fit, even with a damaged memory of a larger window', async () => {
    for (const memory of [null, '[window]\nwidth=1900\nheight=ancho\nx=5000\ny=-9\nmaximized=tal vez\n\u0000']) {
      const dirs = freshDirs();
      if (memory !== null) {
        fs.mkdirSync(path.dirname(stateFile(dirs)), { recursive: true });
        fs.writeFileSync(stateFile(dirs), memory);
      }
      const app = await launchApp({ dirs });
      try {
        await framed();
        const [width, height, x, y] = numbers('frame');
        assert.ok(x >= 0 && y >= 0 && x + width <= 800 && y + height <= 600, `frame ${width}×${height} at ${x},${y}`);
        const inner = await app.page('return [innerWidth, innerHeight];');
        assert.ok(inner[0] >= 700 && inner[1] >= 500, `inner ${inner}`);
      } finally {
        await app.quit();
      }
    }
  });
});

describe('between runs', () => {
  let screen;
  before(async () => {
    screen = await startScreen(1280, 1024);
  });
  after(() => screen.stop());

  test('the window comes back at the size and place it was left, and maximised', async () => {
    let app = await launchApp();
    const { dirs } = app;
    await framed();
    await app.driver.manage().window().setRect({ x: 40, y: 60, width: 900, height: 640 });
    await waitFor(() => numbers('geometry').slice(0, 2).join() === '900,640', { what: 'the resized window' });
    await framed();
    const left = numbers('geometry');
    await app.closeWindow();

    app = await launchApp({ dirs });
    await framed();
    assert.deepEqual(numbers('geometry'), left);
    assert.doesNotMatch(tool('state'), /MAXIMIZED/);

    await app.driver.manage().window().maximize();
    await waitFor(() => /_NET_WM_STATE_MAXIMIZED_VERT/.test(tool('state')), { what: 'the maximised window' });
    await app.closeWindow();

    app = await launchApp({ dirs });
    try {
      await waitFor(() => /_NET_WM_STATE_MAXIMIZED_VERT/.test(tool('state')), { what: 'the window maximised again' });
      // Its own size is kept for when it is restored.
      const kept = fs.readFileSync(stateFile(dirs), 'utf8');
      assert.match(kept, /^width=900$/m);
      assert.match(kept, /^height=640$/m);
      assert.match(kept, /^maximized=true$/m);
    } finally {
      await app.quit();
    }
  });
});
