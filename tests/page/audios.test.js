'use strict';
// The sound screen's logic: which link a track plays, the cards, one track at
// a time, the honest play sign when a track cannot play, and saving links.
// Playback itself is proved in the real engine (tests/e2e/audios.test.js);
// here a small stand-in media element records what the page asks of it.

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, fakeHostStorage, settle } = require('./helpers');

const TONES = {
  alpha: 'velune://localhost/sonidos/alpha-250-260.mp3',
  'theta-alto': 'velune://localhost/sonidos/theta-alto-210-217.mp3',
  'delta-2': 'velune://localhost/sonidos/delta-100-102.mp3',
};

function installFakeMedia(win) {
  const made = [];
  const revoked = [];
  let blobs = 0;
  class FakeAudio {
    constructor() {
      this.attrs = {};
      this.listeners = {};
      this.paused = true;
      this.loop = false;
      this.volume = 1;
      made.push(this);
    }
    get src() { return this.attrs.src || ''; }
    set src(v) { this.attrs.src = String(v); }
    getAttribute(name) { return Object.prototype.hasOwnProperty.call(this.attrs, name) ? this.attrs[name] : null; }
    removeAttribute(name) { delete this.attrs[name]; }
    addEventListener(type, fn) { (this.listeners[type] = this.listeners[type] || []).push(fn); }
    fire(type) { (this.listeners[type] || []).forEach((fn) => fn({ type })); }
    // `playAnswer`, when a test sets one on the prototype, gives play()'s promise.
    play() {
      this.paused = false;
      return this.playAnswer ? this.playAnswer() : win.Promise.resolve();
    }
    pause() { this.paused = true; }
    load() {}
  }
  win.Audio = FakeAudio;
  win.URL.createObjectURL = () => `blob:velune://localhost/${++blobs}`;
  win.URL.revokeObjectURL = (u) => revoked.push(u);
  return { made, revoked };
}

// Opens the page on the sound screen over a fake host store holding `initial`.
async function withSounds(initial, fn, { tones = {} } = {}) {
  const host = fakeHostStorage(initial);
  let media;
  let win;
  const page = await openPage({
    storage: host,
    before(w) {
      win = w;
      media = installFakeMedia(w);
    },
    // The default tones; the page's own Blob exists once `before` has run.
    fetch: Object.fromEntries(Object.values(TONES).map((url) => [url,
      tones[url] || (async () => ({ ok: true, status: 200, blob: async () => new win.Blob(['RIFF']) }))])),
  });
  try {
    page.win.go('audios');
    return await fn(page, host, media);
  } finally {
    await page.close();
  }
}

const card = (page, id) => page.doc.querySelector(`.track-card[data-track="${id}"]`);
const press = async (page, id) => {
  card(page, id).querySelector('.track-play').click();
  await settle();
};
const signs = (page) => [...page.doc.querySelectorAll('.track-card')].map((c) => {
  const b = c.querySelector('.track-play');
  return `${c.dataset.track}:${b.getAttribute('aria-label')}:${b.getAttribute('aria-pressed')}`;
});
const idle = ['alpha:Reproducir:false', 'theta-alto:Reproducir:false', 'delta-2:Reproducir:false'];

async function typeAndSave(page, id, text) {
  const c = card(page, id);
  c.querySelector('details').open = true;
  c.querySelector('input').value = text;
  [...c.querySelectorAll('button')].find((b) => b.textContent === 'Guardar').click();
  await settle();
}

const storedCfg = (host) => JSON.parse(host.data.get('dj_default_cfg'));

describe('which link a track plays', () => {
  test('the user\'s link when it has text, otherwise the default, otherwise nothing', () =>
    withSounds({}, async (page) => {
      const own = 'https://mi-web.example/audios/alpha.mp3';
      const cases = [
        ['no user links', {}, 'alpha', TONES.alpha],
        ['a user link', { alpha: own }, 'alpha', own],
        ['an empty user link', { alpha: '' }, 'alpha', TONES.alpha],
        ['a blank user link', { alpha: '   ' }, 'alpha', TONES.alpha],
        ['a user link that is not text', { alpha: 42 }, 'alpha', TONES.alpha],
        ['another track\'s link', { 'theta-alto': own }, 'alpha', TONES.alpha],
        ['a map that is a list', [own], 'alpha', TONES.alpha],
        ['no map at all', null, 'delta-2', TONES['delta-2']],
        ['a track with no default', {}, 'gamma', ''],
        ['a track with no default but a user link', { gamma: own }, 'gamma', own],
        ['a name inherited by every object', {}, 'constructor', ''],
      ];
      for (const [what, urls, id, expected] of cases) {
        page.win.cfg.trackUrls = urls;
        assert.equal(page.win.trackUrl(id), expected, what);
      }
    }));
});

describe('the track cards', () => {
  test('three cards in order, each offering to change its link, naming the included sound instead of its address', () =>
    withSounds({}, async (page) => {
      assert.deepEqual(signs(page), idle);
      const alpha = card(page, 'alpha');
      assert.equal(alpha.querySelector('.track-meta').textContent, 'Alfa · batido 10 Hz · 250–260 Hz');
      assert.match(alpha.getAttribute('style'), /--paz/);
      for (const [id, link] of Object.entries(TONES)) {
        const c = card(page, id);
        assert.equal(c.querySelector('summary').textContent, 'Cambiar enlace');
        assert.equal(c.querySelector('details').open, false);
        const field = c.querySelector(`#url-${id}`);
        assert.equal(field.value, '');
        assert.equal(c.querySelector('.track-source').textContent, 'Sonido incluido');
        assert.doesNotMatch(c.textContent, /velune:/);
        assert.equal(page.win.trackUrl(id), link);
        assert.match(field.getAttribute('placeholder'), new RegExp(`${id}\\.mp3$`));
      }
      assert.match(page.doc.querySelector('#audios-body .lead').textContent, /^Las tres pistas se generan en tu ordenador/);
    }));

  test('the screen offers relaxation and attention, promises no cure, and says how to listen safely', () =>
    withSounds({}, async (page) => {
      assert.doesNotMatch(page.doc.getElementById('audios').textContent, /curaci|cura\b|regenera|sana|reparador|desdoblamiento/i);
      assert.equal(page.doc.querySelector('#audios-main .audio-care').textContent,
        'Escúchalos a volumen bajo y nunca mientras conduces o haces algo que necesite tu atención.');
    }));

  test('a stored link is shown as text, whatever it holds', () => {
    const hostile = 'https://x.example/a.mp3"><img src=x onerror="window.__ran=1">\'';
    return withSounds({ dj_default_cfg: JSON.stringify({ trackUrls: { alpha: hostile } }) }, async (page) => {
      assert.equal(page.doc.getElementById('url-alpha').value, hostile);
      assert.equal(page.doc.querySelector('#audios-body img'), null);
      assert.equal(page.win.__ran, undefined);
    });
  });
});

describe('playing', () => {
  test('a default track is fetched and played from a blob address, looping and faded in', () =>
    withSounds({}, async (page, host, media) => {
      await press(page, 'alpha');
      const el = media.made.at(-1);
      assert.equal(page.win.audioEl, el);
      assert.equal(page.win.audioPlaying, 'alpha');
      assert.match(el.src, /^blob:/);
      assert.equal(el.loop, true);
      assert.equal(el.paused, false);
      assert.equal(el.volume, 0, 'silent until the engine says it plays');
      assert.deepEqual(signs(page), ['alpha:Pausar:true', 'theta-alto:Reproducir:false', 'delta-2:Reproducir:false']);
    }));

  test('one track at a time: starting another stops the first; pressing the playing one stops it', () =>
    withSounds({}, async (page, host, media) => {
      await press(page, 'alpha');
      const first = media.made.at(-1);
      const firstSrc = first.src;
      await press(page, 'delta-2');
      assert.equal(first.paused, true);
      assert.equal(first.getAttribute('src'), null);
      assert.deepEqual(media.revoked, [firstSrc], 'the first track\'s bytes are let go');
      assert.deepEqual(signs(page), ['alpha:Reproducir:false', 'theta-alto:Reproducir:false', 'delta-2:Pausar:true']);

      await press(page, 'delta-2');
      assert.equal(page.win.audioEl, null);
      assert.equal(page.win.audioPlaying, null);
      assert.deepEqual(signs(page), idle);
    }));

  test('a user\'s web link is handed to the element as it is', () =>
    withSounds({ dj_default_cfg: JSON.stringify({ trackUrls: { 'theta-alto': 'https://mi-web.example/t.mp3' } }) },
      async (page, host, media) => {
        await press(page, 'theta-alto');
        assert.equal(media.made.at(-1).src, 'https://mi-web.example/t.mp3');
      }));

  test('a track that cannot play ends stopped, without a message', async () => {
    const cases = [
      ['the file is missing', { [TONES.alpha]: async () => ({ ok: false, status: 404 }) }, null],
      ['the fetch fails', { [TONES.alpha]: async () => { throw new TypeError('Load failed'); } }, null],
      ['the element reports an error', {}, (el) => el.fire('error')],
      ['the element ends', {}, (el) => el.fire('ended')],
      ['play() is refused', {}, 'refuse'],
    ];
    for (const [what, tones, fault] of cases) {
      await withSounds({}, async (page, host, media) => {
        if (fault === 'refuse') {
          page.win.Audio.prototype.playAnswer = () => page.win.Promise.reject(new page.win.DOMException('no', 'NotAllowedError'));
        }
        await press(page, 'alpha');
        if (typeof fault === 'function') fault(media.made.at(-1));
        await settle();
        assert.equal(page.win.audioPlaying, null, what);
        assert.deepEqual(signs(page), idle, what);
        assert.deepEqual(page.dialogs.alerts, [], what);
      }, { tones });
    }
  });

  test('a late failure of a track already replaced leaves the new one playing', () =>
    withSounds({}, async (page, host, media) => {
      await press(page, 'alpha');
      const old = media.made.at(-1);
      await press(page, 'theta-alto');
      old.fire('error');
      await settle();
      assert.equal(page.win.audioPlaying, 'theta-alto');
      assert.equal(media.made.at(-1).paused, false);
    }));

  test('a redraw while a link is being typed keeps the editor open and the text', () =>
    withSounds({}, async (page, host, media) => {
      await press(page, 'alpha');
      const c = card(page, 'delta-2');
      c.querySelector('details').open = true;
      c.querySelector('input').value = 'https://a-medias';
      media.made.at(-1).fire('error');
      await settle();
      assert.deepEqual(signs(page), idle);
      assert.equal(card(page, 'delta-2').querySelector('details').open, true);
      assert.equal(page.doc.getElementById('url-delta-2').value, 'https://a-medias');
      assert.equal(card(page, 'alpha').querySelector('details').open, false);
    }));
});

describe('saving a link', () => {
  test('the typed link is stored trimmed; the default or nothing is stored empty', () =>
    withSounds({}, async (page, host) => {
      const own = 'https://mi-web.example/alpha.mp3';
      const cases = [
        ['a new link', `  ${own}\n`, own, own, 'Tu enlace de mp3'],
        ['the default link', ` ${TONES.alpha} `, '', '', 'Sonido incluido'],
        ['an empty field', '   ', '', '', 'Sonido incluido'],
      ];
      for (const [what, typed, stored, shown, source] of cases) {
        await typeAndSave(page, 'alpha', typed);
        assert.equal(storedCfg(host).trackUrls.alpha, stored, what);
        const c = card(page, 'alpha');
        assert.equal(c.querySelector('input').value, shown, what);
        assert.equal(c.querySelector('.track-source').textContent, source, what);
        assert.equal(!!c.querySelector('.track-hint'), source !== 'Sonido incluido', `${what}: the way back is told`);
        assert.equal(c.querySelector('summary').textContent, 'Cambiar enlace', what);
        assert.equal(c.querySelector('details').open, false, `${what}: the editor closes`);
        assert.equal(c.querySelector('.track-status'), null, what);
      }
    }));

  test('saving the playing track\'s link stops it; saving another track\'s leaves it playing', () =>
    withSounds({}, async (page) => {
      await press(page, 'alpha');
      await typeAndSave(page, 'delta-2', 'https://mi-web.example/d.mp3');
      assert.equal(page.win.audioPlaying, 'alpha');
      await typeAndSave(page, 'alpha', 'https://mi-web.example/a.mp3');
      assert.equal(page.win.audioPlaying, null);
      assert.deepEqual(signs(page), idle);
    }));

  test('a failed write says so and keeps what was typed, until a write succeeds', () =>
    withSounds({}, async (page, host) => {
      host.failWrites = true;
      await typeAndSave(page, 'theta-alto', ' https://mi-web.example/t.mp3 ');
      const c = card(page, 'theta-alto');
      assert.equal(c.querySelector('details').open, true);
      assert.equal(c.querySelector('input').value, 'https://mi-web.example/t.mp3');
      assert.match(c.querySelector('.track-status').textContent, /^No se pudo guardar el enlace/);
      assert.equal(page.win.memOnly, true);
      assert.equal(page.win.trackUrl('theta-alto'), 'https://mi-web.example/t.mp3', 'it applies while the page runs');

      host.failWrites = false;
      await typeAndSave(page, 'alpha', 'https://mi-web.example/a.mp3');
      assert.equal(page.doc.querySelector('.track-status'), null);
      assert.deepEqual(storedCfg(host).trackUrls, { 'theta-alto': 'https://mi-web.example/t.mp3', alpha: 'https://mi-web.example/a.mp3' },
        'the later write carries the earlier link too');
    }));
});
