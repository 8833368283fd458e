'use strict';
// The sound screen in the real window: each default track really sounds, one
// at a time and across screens; a user's own https link plays; a link to
// nothing ends stopped; a profile switch stops playback.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const https = require('node:https');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { By, until } = require('selenium-webdriver');
const { launchApp, waitFor, freshDirs } = require('./harness');

const TRACK_IDS = ['alpha', 'theta-alto', 'delta-2'];

// MPEG-1 Layer III, 128 kbit/s, 44.1 kHz, mono, every frame silent: a real
// mp3 stream for the engine to demux and decode, made without an encoder.
function silentMp3(seconds) {
  const frameBytes = 417;  // 144 * 128000 / 44100, no padding
  const frames = Math.ceil((seconds * 44100) / 1152);
  const frame = Buffer.alloc(frameBytes);
  frame.set([0xff, 0xfb, 0x90, 0xc0]);
  return Buffer.concat(Array.from({ length: frames }, () => frame));
}

// An HTTPS server on the loopback address with a certificate made for this
// run; only the automation build, told about it at launch, trusts it.
async function startMediaServer(dir) {
  const key = path.join(dir, 'key.pem');
  const cert = path.join(dir, 'cert.pem');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1',
    '-nodes', '-keyout', key, '-out', cert, '-days', '1', '-subj', '/CN=127.0.0.1',
    '-addext', 'subjectAltName=IP:127.0.0.1'], { stdio: 'ignore' });
  const mp3 = silentMp3(8);
  const requests = [];
  const server = https.createServer({ key: fs.readFileSync(key), cert: fs.readFileSync(cert) }, (req, res) => {
    requests.push(req.url);
    if (req.url !== '/pista.mp3') {
      res.writeHead(404).end();
      return;
    }
    const range = /^bytes=(\d+)-(\d*)$/.exec(req.headers.range || '');
    if (range) {
      const start = Number(range[1]);
      const end = range[2] ? Math.min(Number(range[2]), mp3.length - 1) : mp3.length - 1;
      res.writeHead(206, {
        'Content-Type': 'audio/mpeg',
        'Content-Range': `bytes ${start}-${end}/${mp3.length}`,
        'Content-Length': end - start + 1,
        'Accept-Ranges': 'bytes',
      });
      res.end(mp3.subarray(start, end + 1));
    } else {
      res.writeHead(200, { 'Content-Type': 'audio/mpeg', 'Content-Length': mp3.length, 'Accept-Ranges': 'bytes' });
      res.end(mp3);
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const close = () => {
    // The engine keeps its connections open; drop them so the port is free.
    server.closeAllConnections();
    return new Promise((resolve) => server.close(() => resolve()));
  };
  return { cert, requests, port: server.address().port, close };
}

// What each card shows.
const cards = (app) =>
  app.page(`return [...document.querySelectorAll('#audios-body .track-card')].map((c) => {
    const b = c.querySelector('.track-play');
    return {
      id: c.dataset.track,
      label: b.getAttribute('aria-label'),
      pressed: b.getAttribute('aria-pressed'),
      summary: c.querySelector('summary').textContent,
      link: c.querySelector('input').value,
      source: c.querySelector('.track-source').textContent,
      open: c.querySelector('details').open,
    };
  });`);

// The media element that plays, as the engine reports it.
const playback = (app) =>
  app.page(`return {
    id: audioPlaying,
    time: audioEl ? audioEl.currentTime : null,
    paused: audioEl ? audioEl.paused : null,
    error: audioEl && audioEl.error ? audioEl.error.code : null,
    scheme: audioEl && audioEl.src ? audioEl.src.split(':')[0] : null,
  };`);

// Waits for the playing element's own signals: its "playing" event (or the
// state it leaves), then time updates that carry its clock on. A failure
// answers at once with the engine's error instead of running out the clock.
const heard = (app, id) =>
  app.page(`
    const el = audioEl;
    if (!el || audioPlaying !== args[0]) return { failed: 'stopped before playing', id: audioPlaying };
    const fault = () => el.error ? 'media error ' + el.error.code + ' ' + el.error.message : 'stopped';
    const started = await new Promise((resolve) => {
      if (!el.paused && el.readyState >= el.HAVE_FUTURE_DATA) return resolve(true);
      el.addEventListener('playing', () => resolve(true), { once: true });
      el.addEventListener('error', () => resolve(false), { once: true });
      el.addEventListener('emptied', () => resolve(false), { once: true });
    });
    if (!started || audioEl !== el) return { failed: fault(), id: audioPlaying };
    const first = el.currentTime;
    const ran = await new Promise((resolve) => {
      const tick = () => {
        if (el.currentTime > first + 0.3 && !el.paused) resolve(true);
      };
      el.addEventListener('timeupdate', tick);
      el.addEventListener('error', () => resolve(false), { once: true });
      el.addEventListener('emptied', () => resolve(false), { once: true });
      tick();
    });
    if (!ran || audioEl !== el) return { failed: fault(), id: audioPlaying };
    return { id: audioPlaying, time: first, scheme: el.src.split(':')[0] };`, id);

async function assertSounds(app, id) {
  const p = await heard(app, id);
  assert.equal(p.failed, undefined, `${id} did not sound: ${p.failed}`);
  assert.equal(p.id, id);
  return p;
}

const playButton = (app, id) => app.driver.findElement(By.css(`.track-card[data-track="${id}"] .track-play`));
const press = async (app, id) => (await playButton(app, id)).click();
const nav = async (app, tag) => app.driver.findElement(By.css(`[data-screen="${tag}"]`)).click();

async function saveLink(app, id, text) {
  const card = `.track-card[data-track="${id}"]`;
  await app.driver.findElement(By.css(`${card} summary`)).click();
  const field = app.driver.findElement(By.css(`${card} input`));
  await field.clear();
  if (text) await field.sendKeys(text);
  await app.driver.findElement(By.xpath(`//div[@data-track="${id}"]//button[normalize-space()="Guardar"]`)).click();
}

const storedLinks = (app) =>
  app.page(`const r = await storage.get(profileKey('cfg'));
    return r ? JSON.parse(r.value).trackUrls : null;`);

test('the sound screen plays its tracks in the real engine', async (t) => {
  const dirs = freshDirs();
  const server = await startMediaServer(dirs.root);
  const app = await launchApp({
    dirs,
    env: { VELUNE_TEST_TLS_CERT: server.cert, VELUNE_TEST_TLS_HOST: '127.0.0.1' },
  });
  try {
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
      what: 'the active profile to load',
    });
    await nav(app, 'sonidos-tab');
    await waitFor(async () => (await cards(app)).length === 3, { what: 'the track cards' });

    await t.test('with no user links every card names its included sound and offers to change it', async () => {
      const shown = await cards(app);
      assert.deepEqual(shown.map((c) => c.id), TRACK_IDS);
      for (const c of shown) {
        assert.equal(c.summary, 'Cambiar enlace');
        assert.equal(c.label, 'Reproducir');
        assert.equal(c.pressed, 'false');
        assert.deepEqual([c.link, c.source], ['', 'Sonido incluido']);
      }
    });

    await t.test('the host answers the three tone names, and the view lets the page start them', async () => {
      const answers = await app.page(`
        const out = [];
        for (const link of Object.values(DEFAULT_TRACKS)) {
          const res = await fetch(link);
          const bytes = new Uint8Array(await res.arrayBuffer());
          out.push([res.status, res.headers.get('content-type'), String.fromCharCode(...bytes.slice(0, 4)), bytes.length]);
        }
        // Long after any click: only the view's autoplay policy lets this sound.
        // The page hands the player the fetched body with its type, as the sound
        // screen does; an untyped blob is left to the media engine's sniffing,
        // which not every set of decoders does.
        const probe = new Audio(URL.createObjectURL(await (await fetch(DEFAULT_TRACKS.alpha)).blob()));
        try {
          await probe.play();
          out.push('played');
        } catch (e) {
          out.push(e.name);
        } finally {
          probe.pause();
          probe.removeAttribute('src');
          probe.load();
        }
        return out;`);
      const played = answers.pop();
      for (const [status, type, magic, size] of answers) {
        assert.deepEqual([status, type, magic], [200, 'audio/wav', 'RIFF']);
        assert.ok(size > 16000 * 4 * 20, 'long enough to loop rarely');
        assert.ok(size <= 2 * 1024 * 1024, 'small enough for the engine to hold whole');
      }
      assert.equal(played, 'played');
    });

    await t.test('each default track sounds, and starting one stops the other', async () => {
      let before = null;
      for (const id of TRACK_IDS) {
        await app.page('window.__e2ePrevious = audioEl;');
        await press(app, id);
        const p = await assertSounds(app, id);
        assert.equal(p.scheme, 'blob', 'the host\'s tone plays from the bytes the page fetched');
        const shown = await cards(app);
        for (const c of shown) {
          assert.equal(c.pressed, String(c.id === id), c.id);
          assert.equal(c.label, c.id === id ? 'Pausar' : 'Reproducir', c.id);
        }
        if (before) {
          const previous = await app.page('const e = window.__e2ePrevious; return { paused: e.paused, src: e.getAttribute("src") };');
          assert.deepEqual(previous, { paused: true, src: null }, `${before} stopped when ${id} started`);
        }
        before = id;
      }
    });

    await t.test('playback goes on while the user is on another screen', async () => {
      await app.page('window.__e2ePrevious = audioEl;');
      await nav(app, 'hoy');
      await waitFor(() => app.page('return document.getElementById("hoy").classList.contains("active");'), {
        what: 'the Today screen',
      });
      await assertSounds(app, 'delta-2');
      await waitFor(() => app.page('return audioEl.volume === 1;'), { what: 'the soft start to reach full volume' });
      await nav(app, 'sonidos-tab');
      await waitFor(() => app.page('return document.getElementById("audios").classList.contains("active");'), {
        what: 'the sound screen',
      });
      assert.equal(await app.page('return audioEl === window.__e2ePrevious;'), true, 'the same element plays on');
      const shown = await cards(app);
      assert.deepEqual(shown.map((c) => c.pressed), ['false', 'false', 'true']);
      await assertSounds(app, 'delta-2');
    });

    await t.test('pressing the playing track stops it', async () => {
      await app.page('window.__e2ePrevious = audioEl;');
      await press(app, 'delta-2');
      await waitFor(async () => (await cards(app))[2].label === 'Reproducir', { what: 'the play sign' });
      assert.deepEqual(await playback(app), { id: null, time: null, paused: null, error: null, scheme: null });
      assert.equal(await app.page('return window.__e2ePrevious.paused;'), true);
    });

    await t.test('a user\'s own https mp3 link is stored and plays', async () => {
      const link = `https://127.0.0.1:${server.port}/pista.mp3`;
      await saveLink(app, 'theta-alto', `  ${link} `);
      await waitFor(async () => (await storedLinks(app))?.['theta-alto'] === link, { what: 'the stored link' });
      const card = (await cards(app))[1];
      assert.equal(card.link, link);
      assert.equal(card.source, 'Tu enlace de mp3');
      assert.equal(card.summary, 'Cambiar enlace');
      assert.equal(card.open, false, 'a save closes the editor');

      await press(app, 'theta-alto');
      const p = await assertSounds(app, 'theta-alto');
      assert.equal(p.scheme, 'https');
      assert.ok(server.requests.includes('/pista.mp3'));
    });

    await t.test('saving a link for the playing track stops it; the default comes back stored empty', async () => {
      const defaultLink = await app.page('return DEFAULT_TRACKS["theta-alto"];');
      await saveLink(app, 'theta-alto', defaultLink);
      await waitFor(async () => (await storedLinks(app))?.['theta-alto'] === '', { what: 'the emptied link' });
      assert.equal((await playback(app)).id, null);
      assert.deepEqual([(await cards(app))[1].link, (await cards(app))[1].source], ['', 'Sonido incluido']);
    });

    await t.test('a link to nothing ends stopped', async () => {
      // A port nobody listens on: the server's, once it is closed.
      const dead = `https://127.0.0.1:${server.port}/nada.mp3`;
      await server.close();
      await saveLink(app, 'alpha', dead);
      await press(app, 'alpha');
      await waitFor(async () => (await cards(app))[0].pressed === 'true', { what: 'the pause sign' });
      await waitFor(async () => {
        const c = (await cards(app))[0];
        return c.pressed === 'false' && c.label === 'Reproducir';
      }, { timeout: 20000, what: 'the failed track to show as stopped' });
      assert.equal((await playback(app)).id, null);
    });

    await t.test('switching profiles stops playback', async () => {
      await saveLink(app, 'alpha', '');
      await press(app, 'alpha');
      await assertSounds(app, 'alpha');
      await app.page('window.__e2ePrevious = audioEl;');
      await app.driver.findElement(By.id('topbar-profile-btn')).click();
      await app.driver.findElement(By.css('.tpd-new')).click();
      const ask = await app.driver.wait(until.alertIsPresent(), 5000);
      await ask.sendKeys('Segundo');
      await ask.accept();
      await waitFor(() => app.page('return activeProfile === "Segundo";'), { what: 'the new profile' });
      await waitFor(() => app.page('return audioPlaying === null && window.__e2ePrevious.paused;'), {
        what: 'playback to stop',
      });
      await nav(app, 'sonidos-tab');
      const shown = await cards(app);
      assert.deepEqual(shown.map((c) => c.pressed), ['false', 'false', 'false']);
    });
  } finally {
    await app.quit();
    await server.close();
  }
});
