'use strict';
// The page frame: start-up, the router, appearance, external links, the legal
// documents, and the shape of the packed files.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openPage, fakeHostStorage, settle, notFound, WEB } = require('./helpers');

const SCREENS = ['hoy', 'diario', 'audios', 'ensenanzas', 'ajustes', 'diccionario'];
// The modules in load order: the helpers and the settings (whose appearance
// applies before the first paint) in the head, the rest after the markup.
const HEAD_MODULES = ['helpers', 'ajustes'];
const MODULES = [...HEAD_MODULES, 'data', 'storage', 'perfiles', 'backup', 'teclado', 'editor', 'markdown', 'importar', 'sincronizar', 'diario', 'sidebar',
  'estadisticas', 'diccionario', 'audios', 'ensenanzas', 'nubaria', 'intenciones', 'ensenanzas-ui', 'app'];
// The libraries packed as they come, which the import loads when it begins.
const VENDOR = ['vendor/markdown-it.min', 'vendor/yaml'];
// The style sheets in cascade order.
const STYLES = ['fonts', 'tokens', 'base', 'frame', 'controls', 'legal', 'editor', 'diario', 'diccionario',
  'ensenanzas', 'audios', 'nubaria', 'ajustes', 'avisos', 'estadisticas', 'importar', 'sincronizar', 'teclado'];
const CONTENT = ['diccionario', 'articulos', 'nubaria'];

const shownScreens = (doc) => Array.from(doc.querySelectorAll('.screen.active'), (s) => s.id);
const currentTags = (doc) => Array.from(doc.querySelectorAll('[data-screen][aria-current="true"]'), (b) => b.getAttribute('data-screen'));

describe('start-up', () => {
  let page;
  before(async () => { page = await openPage({ storage: fakeHostStorage() }); });
  after(() => page.close());

  test('an empty store opens dark, medium, on Today, with "Hoy" current', () => {
    const root = page.doc.documentElement;
    assert.equal(root.getAttribute('data-theme'), 'dark');
    assert.equal(root.style.getPropertyValue('--ui-scale'), '1');
    assert.deepEqual(shownScreens(page.doc), ['hoy']);
    assert.deepEqual(currentTags(page.doc), ['hoy']);
    assert.equal(page.doc.querySelectorAll('[data-screen][aria-current="false"]').length, 6);
    assert.equal(page.win.localStorage.length, 0, 'defaults are not written back');
  });

  test('the Today screen and the sidebar are drawn', () => {
    assert.match(page.doc.getElementById('hoy-greeting').textContent, /^(Al despertar|Lo que quedó de la noche|Antes de volver a dormir)$/);
    assert.match(page.doc.getElementById('hoy-list').textContent, /Aún no hay sueños aquí/);
    assert.equal(page.doc.querySelectorAll('#sb-tipos .sb-link').length, 4);
    assert.equal(page.doc.querySelectorAll('#sb-elementos .sb-link').length, 5);
    assert.equal(page.doc.querySelectorAll('#pano-grid .pano-cell').length, 4);
    assert.ok(page.doc.querySelector('#sidebar-cal .sbc-table'));
  });

  test('the default profile shows as "Principal" in the top bar', () => {
    assert.equal(page.doc.getElementById('tp-name').textContent, 'Principal');
  });

  test('nothing went wrong on the way', () => {
    assert.deepEqual(page.logs.filter((l) => l.level === 'error' || l.level === 'jsdomError'), []);
    assert.ok(page.logs.some((l) => l.text === 'Diccionario base: 242 términos'));
  });
});

describe('stored appearance', () => {
  // localStorage before start → theme, scale factor, pressed buttons.
  const cases = [
    { local: { appTheme: 'light', appUiScale: 'lg' }, theme: 'light', scale: '1.12', size: 'lg' },
    { local: { appTheme: 'dark', appUiScale: 'sm' }, theme: 'dark', scale: '0.9', size: 'sm' },
    { local: { appTheme: 'sepia', appUiScale: 'xl' }, theme: 'dark', scale: '1', size: 'md' },
    { local: { appUiScale: 'constructor' }, theme: 'dark', scale: '1', size: 'md' }
  ];
  for (const c of cases) {
    test(JSON.stringify(c.local), async () => {
      const page = await openPage({ storage: fakeHostStorage(), local: c.local });
      try {
        const root = page.doc.documentElement;
        assert.equal(root.getAttribute('data-theme'), c.theme);
        assert.equal(root.style.getPropertyValue('--ui-scale'), c.scale);
        const pressed = Array.from(page.doc.querySelectorAll('.design-size-btn.active, .design-theme-btn.active'), (b) => b.getAttribute('data-size') || b.getAttribute('data-theme'));
        assert.deepEqual(pressed.sort(), [c.size, c.theme].sort());
        for (const [k, v] of Object.entries(c.local)) assert.equal(page.win.localStorage.getItem(k), v, 'not written back');
      } finally {
        await page.close();
      }
    });
  }
});

describe('frame in use', () => {
  let page;
  let win;
  let doc;
  before(async () => {
    page = await openPage({ storage: fakeHostStorage() });
    ({ win, doc } = page);
  });
  after(() => page.close());

  describe('router', () => {
    const cases = [
      ['hoy', 'hoy'],
      ['diario', 'diario'],
      ['estadisticas', 'estadisticas'],
      ['audios', 'sonidos-tab'],
      ['ensenanzas', 'aprender'],
      ['ajustes', 'ajustes'],
      ['diccionario', 'diccionario']
    ];
    for (const [id, tag] of cases) {
      test(`go("${id}") shows it and marks "${tag}"`, () => {
        win.go(id);
        assert.deepEqual(shownScreens(doc), [id]);
        assert.deepEqual(currentTags(doc), [tag]);
      });
    }

    test('an id that names no screen hides every screen', () => {
      win.go('nada');
      assert.deepEqual(shownScreens(doc), []);
      assert.deepEqual(currentTags(doc), []);
    });

    test('each screen is drawn afresh on every visit', () => {
      win.go('hoy');
      doc.getElementById('hoy-list').innerHTML = 'viejo';
      win.go('diario');
      win.go('hoy');
      assert.match(doc.getElementById('hoy-list').textContent, /Aún no hay sueños/);
      win.go('ajustes');
      assert.ok(doc.querySelector('#profiles-ui .profile-chip.on'));
    });

    test('the navigation buttons lead where their labels say', () => {
      const labels = { Hoy: 'hoy', Diario: 'diario', 'Estadísticas': 'estadisticas', Audios: 'audios', 'Enseñanzas': 'ensenanzas', Diccionario: 'diccionario', Ajustes: 'ajustes' };
      for (const b of doc.querySelectorAll('.nav [data-screen]')) {
        b.click();
        assert.deepEqual(shownScreens(doc), [labels[b.textContent.trim()]], b.textContent);
        assert.equal(b.getAttribute('aria-current'), 'true');
      }
    });

    test('entering the teachings draws its tabs, its body and its quick reference at once, and nothing later', () => {
      const timers = [];
      const realSetTimeout = win.setTimeout;
      win.setTimeout = (fn, ms) => { timers.push(ms); return 0; };
      try {
        doc.getElementById('ens-quickref').innerHTML = '';
        doc.getElementById('ensenanzas-body').innerHTML = '';
        win.go('ensenanzas');
        assert.ok(doc.querySelector('#ens-tabs .ens-tab[aria-pressed="true"]'));
        assert.ok(doc.querySelector('#ensenanzas-body .ens-h'));
        assert.ok(doc.querySelector('#ens-quickref .ens-qcard'));
        assert.deepEqual(timers.filter((ms) => ms > 0), [], 'no redraw waits for a timer');
      } finally {
        win.setTimeout = realSetTimeout;
      }
    });
  });

  describe('appearance', () => {
    const cases = [
      { call: ['setAppScale', 'lg'], scale: '1.12', stored: ['appUiScale', 'lg'] },
      { call: ['setAppScale', 'sm', false], scale: '0.9', stored: ['appUiScale', null] },
      { call: ['setAppScale', 'huge'], scale: '1', stored: ['appUiScale', 'md'] },
      { call: ['setAppTheme', 'light'], theme: 'light', stored: ['appTheme', 'light'] },
      { call: ['setAppTheme', 'light', false], theme: 'light', stored: ['appTheme', null] },
      { call: ['setAppTheme', 'LIGHT'], theme: 'dark', stored: ['appTheme', 'dark'] }
    ];
    for (const c of cases) {
      test(`${c.call[0]}(${c.call.slice(1).map((a) => JSON.stringify(a)).join(', ')})`, () => {
        win.localStorage.clear();
        win[c.call[0]](...c.call.slice(1));
        const root = doc.documentElement;
        if (c.scale) assert.equal(root.style.getPropertyValue('--ui-scale'), c.scale);
        if (c.theme) assert.equal(root.getAttribute('data-theme'), c.theme);
        assert.equal(win.localStorage.getItem(c.stored[0]), c.stored[1]);
        const active = Array.from(doc.querySelectorAll('.design-size-btn.active, .design-theme-btn.active'));
        assert.equal(active.length, 2, 'one theme and one size button pressed');
        win.setAppTheme('dark', false);
        win.setAppScale('md', false);
      });
    }

    test('the settings buttons carry their tags', () => {
      doc.querySelector('.design-theme-btn[data-theme="light"]').click();
      doc.querySelector('.design-size-btn[data-size="lg"]').click();
      assert.equal(win.localStorage.getItem('appTheme'), 'light');
      assert.equal(win.localStorage.getItem('appUiScale'), 'lg');
      win.setAppTheme('dark');
      win.setAppScale('md');
    });
  });

  describe('external links', () => {
    // [href, target, intercepted]
    const cases = [
      ['https://tessaluna.example/escuela', '_blank', true],
      ['http://tessaluna.example/', '_blank', true],
      ['https://tessaluna.example/', null, false],
      ['https://tessaluna.example/', '_self', false],
      ['mailto:hola@tessaluna.example', '_blank', false],
      ['privacidad.html', '_blank', false]
    ];
    const withLink = (href, target, fn) => {
      const a = doc.createElement('a');
      a.setAttribute('href', href);
      if (target) a.setAttribute('target', target);
      a.innerHTML = '<span>enlace</span>';
      doc.body.appendChild(a);
      try {
        return fn(a);
      } finally {
        a.remove();
      }
    };
    const click = (el) => {
      const ev = new win.MouseEvent('click', { bubbles: true, cancelable: true });
      // Links other than the intercepted ones must not navigate the test page.
      doc.addEventListener('click', (e) => e.preventDefault(), { once: true });
      el.dispatchEvent(ev);
      return ev;
    };

    for (const [href, target, intercepted] of cases) {
      test(`${href} target=${target} with the bridge`, async () => {
        const opened = [];
        const windowOpens = [];
        win.__HOST__ = { openExternal: (url) => { opened.push(url); return Promise.reject(new Error('Not allowed to open url ' + url)); } };
        const realOpen = win.open;
        win.open = (...args) => { windowOpens.push(args); return null; };
        try {
          withLink(href, target, (a) => click(a.firstChild));
          await settle(2);
          assert.deepEqual(opened, intercepted ? [href] : []);
          assert.deepEqual(windowOpens, []);
        } finally {
          delete win.__HOST__;
          win.open = realOpen;
        }
      });
    }

    test('without the bridge the address opens in a new context, cut off from the page', () => {
      const windowOpens = [];
      const realOpen = win.open;
      win.open = (...args) => { windowOpens.push(args); return null; };
      try {
        const ev = withLink('https://tessaluna.example/', '_blank', (a) => click(a));
        assert.equal(ev.defaultPrevented, true);
        assert.deepEqual(windowOpens, [['https://tessaluna.example/', '_blank', 'noopener,noreferrer']]);
      } finally {
        win.open = realOpen;
      }
    });
  });

  describe('legal documents', () => {
    const modal = () => doc.getElementById('legal-modal');
    const title = () => doc.getElementById('legal-title').textContent;

    test('the modal starts closed with its static title', () => {
      assert.equal(modal().hidden, true);
      assert.equal(title(), 'Documento Legal');
    });

    for (const [tipo, heading] of [['privacidad', 'Política de privacidad'], ['condiciones', 'Condiciones de uso']]) {
      test(`mostrarLegal("${tipo}") shows the document`, async () => {
        const pending = win.mostrarLegal(tipo);
        assert.equal(modal().hidden, false);
        assert.equal(doc.querySelector('#legal-content .legal-loading').textContent, 'Invocando documento...');
        await pending;
        assert.equal(title(), 'Velune - Diario de sueños');
        assert.equal(doc.querySelector('#legal-content .legal-h').textContent, heading);
        win.cerrarLegal();
        assert.equal(modal().hidden, true);
      });
    }

    test('a missing document shows the error line and the modal still closes', async () => {
      const realFetch = win.fetch;
      win.fetch = async () => notFound();
      try {
        await win.mostrarLegal('privacidad');
        const err = doc.querySelector('#legal-content .legal-error');
        assert.equal(err.textContent, 'Error en la carga: No se pudo acceder al documento.');
        doc.querySelector('.legal-close').click();
        assert.equal(modal().hidden, true);
      } finally {
        win.fetch = realFetch;
      }
    });

    test('a failed request shows its own reason', async () => {
      const realFetch = win.fetch;
      win.fetch = async () => { throw new Error('sin conexión <x>'); };
      try {
        await win.mostrarLegal('condiciones');
        assert.equal(doc.querySelector('#legal-content .legal-error').textContent, 'Error en la carga: sin conexión <x>');
      } finally {
        win.fetch = realFetch;
        win.cerrarLegal();
      }
    });
  });

  describe('profile control', () => {
    test('the dropdown opens, closes on an outside press, and lists the profiles', async () => {
      await win.createProfile('Viajes');
      await win.renderTopbarProfile();
      const dd = doc.getElementById('topbar-profile-dropdown');
      doc.getElementById('topbar-profile-btn').click();
      assert.ok(dd.classList.contains('open'));
      const items = Array.from(dd.querySelectorAll('.tpd-item'), (b) => b.querySelector('.tpd-name')?.textContent || b.textContent.trim());
      assert.deepEqual(items, ['Principal', 'Viajes', 'Nuevo perfil…']);
      assert.equal(dd.querySelector('.tpd-item.active .tpd-name').textContent, 'Viajes');
      doc.getElementById('hoy').click();
      assert.ok(!dd.classList.contains('open'));
      assert.equal(doc.getElementById('tp-name').textContent, 'Viajes');
      await win.switchProfileAndClose('default');
      assert.equal(doc.getElementById('tp-name').textContent, 'Principal');
    });
  });
});

describe('packed files', () => {
  const html = fs.readFileSync(path.join(WEB, 'index.html'), 'utf8');
  const moduleSource = (name) => fs.readFileSync(path.join(WEB, 'js', name + '.js'), 'utf8');
  const inlineScripts = () => Array.from(html.matchAll(/<script>([\s\S]*?)<\/script>/g), (m) => m[1]);

  test('web/ holds exactly the packed documents', () => {
    const found = [];
    const walk = (dir) => {
      for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
        const p = path.join(dir, e.name);
        if (e.isDirectory()) walk(p);
        else found.push(path.relative(WEB, p).split(path.sep).join('/'));
      }
    };
    walk(WEB);
    const allowed = new Set(['index.html', 'privacidad.html', 'condiciones.html', 'icon-512.png', 'nudo192.png',
      ...CONTENT.map((c) => `content/${c}.json`), ...MODULES.map((m) => `js/${m}.js`),
      ...VENDOR.map((m) => `js/${m}.js`), 'vendor-licenses.txt',
      ...STYLES.map((c) => `css/${c}.css`), 'fonts/OFL.txt',
      ...['cormorant-garamond-500', 'cormorant-garamond-600', 'cormorant-garamond-500-italic', 'spectral-400',
        'spectral-500', 'spectral-400-italic', 'inter-400', 'inter-500', 'inter-600'].map((f) => `fonts/${f}.woff2`)]);
    assert.deepEqual(found.filter((f) => !allowed.has(f)), []);
    for (const f of allowed) if (!/\.(png|woff2)$/.test(f)) assert.ok(found.includes(f), f);
  });

  // The head's modules block the parser, as the appearance must apply before
  // the first paint; the rest are deferred, so the engine asks for all of
  // them at once instead of one after another as the parser reaches each,
  // and runs them in order once the document is parsed.
  test('the modules load as classic scripts, in order: the first ones in the head, the rest deferred after the markup', () => {
    const srcs = Array.from(html.matchAll(/<script\b([^>]*)>/g), (m) => m[1]);
    for (const a of srcs) assert.match(a, /\bsrc=/, 'no script of the document\'s own');
    assert.deepEqual(srcs.map((a) => /src="([^"]+)"/.exec(a)[1]), MODULES.map((m) => `js/${m}.js`));
    for (const a of srcs) assert.doesNotMatch(a, /\b(async|type=)/);
    assert.deepEqual(srcs.map((a) => /\bdefer\b/.test(a)), MODULES.map((m) => !HEAD_MODULES.includes(m)));
    const head = html.slice(0, html.indexOf('</head>'));
    const inHead = Array.from(head.matchAll(/<script src="js\/([\w-]+)\.js">/g), (m) => m[1]);
    assert.deepEqual(inHead, HEAD_MODULES);
    assert.ok(html.indexOf(`<script defer src="js/${MODULES[HEAD_MODULES.length]}.js">`) > html.indexOf('</main>'));
  });

  test('the journal store draws nothing: it uses only the helpers and the vocabulary loaded before it', () => {
    const store = MODULES.indexOf('storage');
    const later = new Map();
    for (const m of MODULES.slice(store + 1).concat(HEAD_MODULES.filter((h) => h !== 'helpers'))) {
      for (const d of moduleSource(m).matchAll(/^(?:(?:async\s+)?function\s+|var\s+)([\w$]+)/gm)) later.set(d[1], m);
    }
    const code = moduleSource('storage').replace(/\/\/.*$/gm, '').replace(/'(?:[^'\\]|\\.)*'/g, "''");
    const used = [...later].filter(([name]) => new RegExp(`(^|[^\\w$.])${name.replace(/\$/g, '\\$')}\\b`).test(code))
      .map(([name, m]) => `${name} (${m})`);
    assert.deepEqual(used, []);
  });

  test('no module reads a private name (a leading underscore) of another', () => {
    const owner = new Map();
    const sources = MODULES.map((m) => [m, moduleSource(m)]);
    for (const [m, src] of sources) {
      for (const d of src.matchAll(/^(?:(?:async\s+)?function\s+|var\s+|let\s+|const\s+)(_[\w$]+)/gm)) owner.set(d[1], m);
    }
    const reads = [];
    for (const [m, src] of sources) {
      const code = src.replace(/\/\/.*$/gm, '');
      for (const [name, where] of owner) {
        if (where !== m && new RegExp(`(^|[^\\w$.])${name.replace(/\$/g, '\\$')}\\b`).test(code)) reads.push(`${m} reads ${where}'s ${name}`);
      }
    }
    assert.deepEqual(reads, []);
  });

  test('the style sheets are linked in the head, in cascade order, and the document holds no styles of its own', () => {
    const head = html.slice(0, html.indexOf('</head>'));
    const links = Array.from(head.matchAll(/<link rel="stylesheet" href="([^"]+)">/g), (m) => m[1]);
    assert.deepEqual(links, STYLES.map((c) => `css/${c}.css`));
    assert.doesNotMatch(html, /<style[\s>]/);
  });

  test('every page function and top-level variable is defined once, in one place', () => {
    const sources = [...MODULES.map((m) => [m, moduleSource(m)]), ...inlineScripts().map((s, i) => [`inline ${i}`, s])];
    const owner = new Map();
    const twice = [];
    for (const [where, src] of sources) {
      for (const m of src.matchAll(/^(?:(?:async\s+)?function\s+|var\s+|let\s+|const\s+)([A-Za-z_$][\w$]*)/gm)) {
        if (owner.has(m[1])) twice.push(`${m[1]}: ${owner.get(m[1])} and ${where}`);
        else owner.set(m[1], where);
      }
    }
    assert.deepEqual(twice, []);
  });

  test('every colour token used is defined', () => {
    const css = STYLES.map((c) => fs.readFileSync(path.join(WEB, 'css', c + '.css'), 'utf8')).join('\n');
    const defined = new Set(Array.from(css.matchAll(/(--[\w-]+)\s*:/g), (m) => m[1]));
    // Set on elements at run time or inline in the markup.
    for (const t of ['--side']) defined.add(t);
    const everything = html + MODULES.map(moduleSource).join('\n');
    const used = new Set(Array.from(everything.matchAll(/var\((--[\w-]+)/g), (m) => m[1]));
    for (const t of Array.from(everything.matchAll(/cvar: '(--[\w-]+)'/g), (m) => m[1])) {
      used.add(t); used.add(t + '-bg'); used.add(t + '-bd');
    }
    assert.deepEqual([...used].filter((t) => !defined.has(t)), []);
  });

  test('the favicon and logo are single-line data addresses the art script can replace', () => {
    assert.match(html, /<link rel="icon" id="favicon" type="image\/png" href="data:image\/png;base64,[A-Za-z0-9+/=]+">/);
    assert.match(html, /<img id="brand-logo" src="data:image\/png;base64,[A-Za-z0-9+/=]+" width="34" height="34" alt="">/);
  });

  test('the content documents are valid JSON lists', () => {
    for (const c of CONTENT) assert.ok(Array.isArray(JSON.parse(fs.readFileSync(path.join(WEB, `content/${c}.json`), 'utf8'))), c);
  });

  // [file, heading, sub-title, [section title, paragraphs]...]; the opening
  // paragraph of the conditions has no section title.
  const legal = [
    ['privacidad.html', 'Política de privacidad', 'Protección de datos y soberanía de tu diario', [
      ['1. Almacenamiento local y seguridad', 3],
      ['2. Datos de terceros y conectividad', 1],
      ['3. Control absoluto de la información', 1],
      ['4. Cambios en esta política', 1]
    ]],
    ['condiciones.html', 'Condiciones de uso', 'Licencia, garantía y tus datos', [
      [null, 1],
      ['Licencia', 2],
      ['Sin garantía', 2],
      ['Tus datos', 2],
      ['Servicios de terceros', 1],
      ['Cambios en estas condiciones', 1]
    ]]
  ];
  test('the conditions grant what the licence of the build grants, with its disclaimer', () => {
    const licence = /set\(VELUNE_LICENSE (\S+)\)/.exec(fs.readFileSync(path.join(WEB, '..', 'CMakeLists.txt'), 'utf8'))[1];
    const text = fs.readFileSync(path.join(WEB, 'condiciones.html'), 'utf8').replace(/\s+/g, ' ');
    assert.ok(text.includes(`(${licence})`), `the conditions name ${licence}`);
    assert.match(text, /software libre: puedes redistribuirlo y modificarlo/);
    assert.match(text, /SIN NINGUNA GARANTÍA/);
    assert.doesNotMatch(text, /no está permitido|prohibid|autorización previa/i);
  });

  for (const [file, heading, sub, sections] of legal) {
    test(`${file} has its heading, sub-title and sections`, () => {
      const { JSDOM } = require('jsdom');
      const doc = new JSDOM(fs.readFileSync(path.join(WEB, file), 'utf8')).window.document;
      assert.equal(doc.querySelector('.legal-doc .legal-head .legal-h').textContent, heading);
      assert.equal(doc.querySelector('.legal-doc .legal-head .legal-sub').textContent, sub);
      const got = [];
      for (const el of doc.querySelector('.legal-doc .legal-body').children) {
        if (el.classList.contains('legal-sec')) got.push([el.textContent, 0]);
        else if (el.tagName === 'P') {
          if (!got.length) got.push([null, 0]);
          got[got.length - 1][1]++;
          assert.ok(el.textContent.trim().length > 120, 'a paragraph with substance');
        }
      }
      assert.deepEqual(got, sections);
      assert.equal(doc.querySelector('script, style'), null);
    });
  }
});
