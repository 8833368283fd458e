'use strict';
// The journal store: which storage the page uses, loading and seeding a
// profile, saving, the profiles, deletion and wiping, and what the user is
// told when writes fail.

const { describe, test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, fakeHostStorage, settle, withPage } = require('./helpers');

const SEED_SYMS = ['bosque', 'agua', 'fuego', 'puerta', 'llave', 'camino', 'casa', 'animal',
  'muñeca', 'espejo', 'luz', 'oscuridad', 'niño', 'madre', 'serpiente', 'máscara'];
const SEED_PEOPLE = ['madre', 'padre', 'pareja', 'amigo', 'desconocido', 'difunto', 'maestro', 'niño/a'];

// Values from the page's realm, as plain values of this one.
const plain = (v) => JSON.parse(JSON.stringify(v));
const ids = (list) => Array.from(list, (d) => d.id);
const names = (list) => Array.from(list, (d) => d.name);
const banner = (page) => page.doc.getElementById('memonly-banner');

describe('storage facade', () => {
  test('the host\'s store is used as it is and nothing is installed over it', () =>
    withPage({}, async (page, host) => {
      assert.equal(page.win.storage, host);
      assert.deepEqual(host.sets.map(([k]) => k), ['dj_default_symbols', 'dj_default_people']);
      assert.equal(page.win.localStorage.length, 0, 'the journal does not go to the web view\'s own store');
    }));

  test('without the host, the web view\'s local storage backs the journal', async () => {
    const page = await openPage();
    try {
      const { storage, localStorage } = page.win;
      assert.equal(localStorage.getItem('__t'), null, 'the probe leaves nothing behind');
      assert.equal(JSON.parse(localStorage.getItem('dj_default_symbols')).length, 16);
      assert.deepEqual(plain(await storage.set('k', 'v')), { key: 'k', value: 'v' });
      assert.deepEqual(plain(await storage.get('k')), { key: 'k', value: 'v' });
      assert.deepEqual(plain(await storage.delete('k')), { key: 'k', deleted: true });
      assert.equal(await storage.get('k'), null);
      assert.equal(page.win.memOnly, false);
      assert.equal(banner(page).hidden, true);
    } finally {
      await page.close();
    }
  });

  test('with no usable store the journal lives in memory, and the page says so', async () => {
    // An opaque origin has no local storage at all.
    const page = await openPage({ url: 'velune://localhost/index.html' });
    try {
      const { storage } = page.win;
      await storage.set('k', 'v');
      assert.deepEqual(plain(await storage.get('k')), { key: 'k', value: 'v' });
      assert.equal(page.win.symbols.length, 16);
      assert.equal(page.win.memOnly, true);
      assert.equal(banner(page).hidden, false);
    } finally {
      await page.close();
    }
  });
});

describe('loading a profile', () => {
  // One page serves every case: each case stores its values under a profile
  // of its own and switches to it, which loads that profile afresh.
  let page;
  let host;
  before(async () => {
    host = fakeHostStorage();
    page = await openPage({ storage: host });
  });
  after(() => page.close());

  async function loadProfile(name, values) {
    for (const [kind, value] of Object.entries(values)) host.data.set(`dj_${name}_${kind}`, value);
    host.sets.length = 0;
    await page.win.switchProfile(name);
    return host.sets.map(([k]) => k).filter((k) => k !== 'dj_active_profile');
  }

  test('a fresh store seeds the 16 symbols and 8 people and writes nothing else', () => {
    const syms = JSON.parse(host.data.get('dj_default_symbols'));
    const ppl = JSON.parse(host.data.get('dj_default_people'));
    assert.deepEqual(syms, SEED_SYMS.map((name) => ({ name, evoc: '', source: 'default' })));
    assert.deepEqual(ppl, SEED_PEOPLE.map((name) => ({ name, source: 'default' })));
    assert.deepEqual([...host.data.keys()].sort(), ['dj_default_people', 'dj_default_symbols']);
    assert.equal(page.win.activeProfile, 'default');
    assert.deepEqual(plain(page.win.cfg), { sound: false, trackUrls: {}, links: {} });
  });

  test('a new library sorted in Spanish order begins with agua, animal, bosque', () => {
    const sorted = names(page.win.symbols).sort((a, b) => a.localeCompare(b, 'es'));
    assert.deepEqual(sorted.slice(0, 3), ['agua', 'animal', 'bosque']);
  });

  // What is stored under the symbol and people keys → whether the seed
  // replaces it, and whether a copy of the stored text is kept first (an
  // empty text holds nothing to copy).
  const stored = [
    { name: 'an empty list stays empty', value: '[]', seeded: false },
    { name: 'a stored list is used', value: '[{"name":"Río","evoc":"","source":"custom"}]', seeded: false },
    { name: 'an older seed keeps its words, "daruru" too', value: '[{"name":"daruru","evoc":"","source":"default"}]', seeded: false },
    { name: 'invalid JSON is kept aside, then seeded', value: '{not json', seeded: true, copied: true },
    { name: 'the JSON null is kept aside, then seeded', value: 'null', seeded: true, copied: true },
    { name: 'an empty text is replaced by the seed', value: '', seeded: true, copied: false },
    { name: 'a value that is no list is kept aside, then seeded', value: '{"name":"agua"}', seeded: true, copied: true }
  ];
  stored.forEach((c, i) => {
    test(`symbols and people: ${c.name}`, async () => {
      const profile = `caso ${i}`;
      const written = await loadProfile(profile, { symbols: c.value, people: c.value });
      if (c.seeded) {
        assert.deepEqual(names(page.win.symbols), SEED_SYMS);
        assert.deepEqual(names(page.win.people), SEED_PEOPLE);
        const copies = written.filter((k) => k.startsWith('dj_apartado_'));
        assert.deepEqual(written.filter((k) => !k.startsWith('dj_apartado_')), [`dj_${profile}_symbols`, `dj_${profile}_people`]);
        if (c.copied) {
          assert.deepEqual(written.map((k) => k.replace(/^dj_apartado_[^_]*_/, 'copia de ')),
            [`copia de dj_${profile}_symbols`, `dj_${profile}_symbols`, `copia de dj_${profile}_people`, `dj_${profile}_people`]);
          for (const k of copies) assert.equal(host.data.get(k), c.value);
        } else {
          assert.deepEqual(copies, []);
        }
      } else {
        assert.deepEqual(plain(page.win.symbols), JSON.parse(c.value));
        assert.deepEqual(plain(page.win.people), JSON.parse(c.value));
        assert.deepEqual(written, []);
        assert.equal(host.data.get(`dj_${profile}_symbols`), c.value);
      }
    });
  });

  test('unparseable dreams, reference and settings keep their defaults', async () => {
    await loadProfile('roto', { dreams: '[{"id":', reference: 'x', cfg: '{' });
    assert.deepEqual(plain(page.win.dreams), []);
    assert.deepEqual(plain(page.win.reference), []);
    assert.deepEqual(plain(page.win.cfg), { sound: false, trackUrls: {}, links: {} });
    assert.deepEqual(page.logs.filter((l) => l.level === 'error' || l.level === 'jsdomError'), []);
  });

  test('stored settings are merged over the defaults field by field', async () => {
    await loadProfile('ajustado', { cfg: '{"trackUrls":{"alpha":"https://x/a.mp3"},"extra":7}' });
    assert.deepEqual(plain(page.win.cfg), { sound: false, trackUrls: { alpha: 'https://x/a.mp3' }, links: {}, extra: 7 });
  });

  test('keys hold the profile name unchanged', async () => {
    await loadProfile('Mi diario_2', { dreams: '[{"id":"a","date":"2024-05-01","title":"Mar"}]' });
    assert.deepEqual(ids(page.win.dreams), ['a']);
    assert.ok(host.data.has('dj_Mi diario_2_symbols'));
    assert.equal(page.win.profileKey('people'), 'dj_Mi diario_2_people');
  });
});

describe('starting', () => {
  test('the last active profile is reopened', () =>
    withPage({
      dj_active_profile: 'Viajes',
      dj_Viajes_dreams: '[{"id":"v"}]',
      dj_default_dreams: '[{"id":"d"}]'
    }, async (page, host) => {
      assert.equal(page.win.activeProfile, 'Viajes');
      assert.deepEqual(ids(page.win.dreams), ['v']);
      assert.ok(host.data.has('dj_Viajes_symbols'));
    }));

  test('a list the store cannot read is neither seeded nor overwritten later', async () => {
    const host = fakeHostStorage({ dj_default_dreams: '[{"id":"old"}]', dj_default_symbols: '[{"name":"x"}]' });
    host.failReads.add('dj_default_dreams');
    host.failReads.add('dj_default_symbols');
    await withPage(null, async (page) => {
      assert.deepEqual(plain(page.win.dreams), []);
      assert.deepEqual(plain(page.win.symbols), []);
      assert.deepEqual(host.sets.map(([k]) => k), ['dj_default_people']);
      page.win.dreams.push({ id: 'new' });
      assert.equal(await page.win.saveDreams(), false);
      assert.equal(host.data.get('dj_default_dreams'), '[{"id":"old"}]', 'the stored journal survives');
      assert.equal(page.win.memOnly, true);
      assert.equal(banner(page).hidden, false);
      // The start says which lists could not be read, once each.
      const said = Array.from(page.doc.querySelectorAll('#start-notices .sn-text'), (e) => e.textContent);
      assert.deepEqual(said.map((t) => t.split(' no se pudo leer')[0]), ['La lista de sueños de «Principal»', 'La biblioteca de símbolos de «Principal»']);
      // A backup would write them empty: it is refused, naming them.
      await page.win.exportData();
      assert.equal(page.doc.getElementById('backup-stat').textContent,
        'No se ha hecho la copia: no se pudo leer la lista de sueños ni la biblioteca de símbolos, y la copia saldría sin ello. Cierra Velune y vuelve a abrirlo para intentarlo de nuevo.');
    }, { host });
  });
});

describe('saving', () => {
  test('each save writes its whole list as compact JSON, as it was when called', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      const cases = [
        ['saveDreams', 'dreams', () => w.dreams.push({ id: 'd1', title: 'Un "faro"\n', syms: ['agua'] })],
        ['saveSymbols', 'symbols', () => w.upsertSymbol('Nube', 'cielo')],
        ['savePeople', 'people', () => w.people.push({ name: 'abuela', source: 'custom' })],
        ['saveReference', 'reference', () => w.reference.push({ termino: 'Faro', texto: 'guía' })],
        ['saveCfg', 'cfg', () => { w.cfg.trackUrls = { alpha: 'https://x/a.mp3' }; }]
      ];
      for (const [save, kind, change] of cases) {
        change();
        const expected = JSON.stringify(w[kind]);
        const pending = w[save]();
        // A caller that does not wait may change the list again at once.
        if (Array.isArray(w[kind])) w[kind].push({ later: true });
        else w[kind].later = true;
        assert.equal(await pending, true);
        assert.equal(host.data.get('dj_default_' + kind), expected, save);
        assert.doesNotMatch(expected, /\n\s/);
      }
    }));
});

describe('profiles', () => {
  test('the profile list reads as "default" until a second profile exists', () =>
    withPage({}, async (page, host) => {
      assert.deepEqual(plain(await page.win.getProfileList()), ['default']);
      assert.equal(host.data.has('dj_profiles'), false);
    }));

  test('an unreadable profile list reads as "default"', () =>
    withPage({ dj_profiles: '["a",' }, async (page) => {
      assert.deepEqual(plain(await page.win.getProfileList()), ['default']);
    }));

  test('creating, re-creating and telling profiles apart by case', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      w.filter.karmicos = true;
      w.dreams.push({ id: 'd0' });
      await w.saveDreams();

      await w.createProfile('  Viajes  ');
      assert.equal(w.activeProfile, 'Viajes');
      assert.deepEqual(JSON.parse(host.data.get('dj_profiles')), ['default', 'Viajes']);
      assert.equal(host.data.get('dj_active_profile'), 'Viajes');
      assert.deepEqual(plain(w.dreams), [], 'the new profile starts empty');
      assert.equal(JSON.parse(host.data.get('dj_Viajes_symbols')).length, 16);
      assert.equal(w.filter.karmicos, true, 'the diary filter survives a switch');
      assert.ok(page.doc.getElementById('hoy').classList.contains('active'));

      await w.createProfile('Viajes');
      assert.deepEqual(JSON.parse(host.data.get('dj_profiles')), ['default', 'Viajes']);

      await w.createProfile('viajes');
      assert.deepEqual(JSON.parse(host.data.get('dj_profiles')), ['default', 'Viajes', 'viajes']);
      assert.ok(host.data.has('dj_viajes_symbols') && host.data.has('dj_Viajes_symbols'));

      await w.switchProfile('default');
      assert.deepEqual(ids(w.dreams), ['d0']);
    }));

  test('a blank name creates nothing', () =>
    withPage({}, async (page, host) => {
      const writes = host.sets.length;
      for (const name of ['', '   ', '\t\n', null, undefined]) await page.win.createProfile(name);
      assert.equal(host.sets.length, writes);
      assert.equal(page.win.activeProfile, 'default');
    }));

  test('switching resets the settings and stops the playing track', () =>
    withPage({ dj_default_cfg: '{"sound":true,"trackUrls":{"alpha":"u"}}' }, async (page) => {
      const w = page.win;
      let stopped = 0;
      w.audioEl = { pause() { stopped++; }, removeAttribute() {}, load() {} };
      w.audioPlaying = 'alpha';
      await w.switchProfile('Otro');
      assert.equal(stopped, 1);
      assert.equal(w.audioPlaying, null);
      assert.deepEqual(plain(w.cfg), { sound: false, trackUrls: {}, links: {} });
    }));
});

describe('deleting a profile', () => {
  const question = (n) => `¿Estás seguro de que deseas eliminar por completo el perfil «${n}» y todos los sueños asociados a él?`;
  const typeIt = (n) => `Para confirmar, escribe el nombre del perfil exacto que deseas destruir («${n}»):`;
  const CANCELLED = 'Acción cancelada. El nombre introducido no coincide.';
  const KINDS = ['dreams', 'symbols', 'people', 'reference', 'cfg'];
  const local = { appTheme: 'light', appUiScale: 'lg', velune_intencion_2024_05_01: '{"x":1}' };

  // `typed` is what the user types (a function of the profile's name).
  const cases = [
    { name: '"default" is refused', target: 'default', confirm: [], typed: [], alerts: ['No puedes eliminar el perfil Principal.'], asks: 0, deleted: false },
    { name: 'declining the question changes nothing', target: 'Viajes', confirm: [false], typed: [], alerts: [], asks: 1, deleted: false },
    { name: 'the name in another case cancels', target: 'Viajes Uno', confirm: [true], typed: [(n) => n.toLowerCase()], alerts: [CANCELLED], asks: 2, deleted: false },
    { name: 'cancelling the entry cancels', target: 'Viajes Dos', confirm: [true], typed: [() => null], alerts: [CANCELLED], asks: 2, deleted: false },
    { name: 'the exact name deletes', target: 'Viajes Tres', confirm: [true], typed: [(n) => n], alerts: [], asks: 2, deleted: true }
  ];

  let page;
  let host;
  before(async () => {
    const initial = { dj_default_dreams: '[{"id":"p"}]', dj_Otro_dreams: '[{"id":"o"}]' };
    const profiles = ['default', 'Otro'];
    for (const c of cases) {
      if (c.target === 'default') continue;
      profiles.push(c.target);
      for (const k of KINDS) initial[`dj_${c.target}_${k}`] = k === 'cfg' ? '{}' : '[{"id":"v"}]';
    }
    initial.dj_profiles = JSON.stringify(profiles);
    host = fakeHostStorage(initial);
    page = await openPage({ storage: host, local });
  });
  after(() => page.close());

  for (const c of cases) {
    test(c.name, async () => {
      const { win, dialogs } = page;
      await win.switchProfile(c.target);
      Object.assign(dialogs, { alerts: [], confirms: [], prompts: [] });
      dialogs.confirmAnswers.push(...c.confirm);
      dialogs.promptAnswers.push(...c.typed.map((f) => f(c.target)));
      const listBefore = JSON.parse(host.data.get('dj_profiles'));

      await win.deleteProfile(c.target);
      await settle();

      assert.deepEqual(dialogs.alerts, c.alerts);
      assert.deepEqual([...dialogs.confirms, ...dialogs.prompts], [question(c.target), typeIt(c.target)].slice(0, c.asks));
      const listAfter = JSON.parse(host.data.get('dj_profiles'));
      if (c.deleted) {
        assert.deepEqual(listAfter, listBefore.filter((n) => n !== c.target));
        for (const k of KINDS) assert.equal(host.data.has(`dj_${c.target}_${k}`), false, k);
        assert.equal(win.activeProfile, 'default');
        assert.deepEqual(ids(win.dreams), ['p']);
      } else {
        assert.deepEqual(listAfter, listBefore);
        if (c.target !== 'default') assert.equal(host.data.get(`dj_${c.target}_dreams`), '[{"id":"v"}]');
        assert.equal(win.activeProfile, c.target);
      }
      assert.equal(host.data.get('dj_Otro_dreams'), '[{"id":"o"}]', 'other profiles are untouched');
      for (const [k, v] of Object.entries(local)) assert.equal(win.localStorage.getItem(k), v, k);
    });
  }
});

describe('wiping all data', () => {
  // The warning also names what goes beyond the journal itself.
  const WARNING = '⚠️ ¡ATENCIÓN! Estás a punto de borrar TODOS tus sueños, símbolos y configuraciones de este dispositivo. Esta acción es permanente y no se puede deshacer.' +
    '\n\nTambién se borrarán el sueño que tengas a medio escribir, las copias automáticas que Velune hace de tu diario y las copias apartadas de un diario dañado: ' +
    'en este equipo no quedará nada de tu diario, salvo las copias de seguridad que tú hayas guardado en un archivo.';
  const TYPE_IT = 'Para confirmar la destrucción absoluta de los datos, escribe la palabra BORRAR (en mayúsculas):';
  const DONE = 'Todos tus datos han sido eliminados de este dispositivo.';
  const CANCELLED = 'Acción cancelada. La palabra de confirmación no coincide.';
  const journal = () => ({
    dj_profiles: '["default","Viajes"]',
    dj_active_profile: 'default',
    dj_default_dreams: '[{"id":"a"}]',
    dj_Viajes_dreams: '[{"id":"b"}]',
    dj_Viajes_cfg: '{}',
    dj_draft: '{"title":"a medio escribir"}'
  });
  const local = { appTheme: 'light', appUiScale: 'lg', velune_intencion_2024_05_01: '{"x":1}' };

  // Runs one wipe on `page` and checks the questions asked on the way.
  async function wipe(page, confirmAnswer, typed) {
    Object.assign(page.dialogs, { alerts: [], confirms: [], prompts: [] });
    page.dialogs.confirmAnswers.push(confirmAnswer);
    if (confirmAnswer) page.dialogs.promptAnswers.push(typed);
    await page.win.wipeData();
    assert.deepEqual(page.dialogs.confirms, [WARNING]);
    assert.deepEqual(page.dialogs.prompts, confirmAnswer ? [TYPE_IT] : []);
    return page.dialogs.alerts;
  }

  describe('nothing is erased', () => {
    let page;
    let host;
    before(async () => {
      host = fakeHostStorage(journal());
      page = await openPage({ storage: host, local });
    });
    after(() => page.close());

    const cases = [
      { name: 'declining the warning', confirm: false, typed: null, alerts: [] },
      { name: '"borrar" in lower case', confirm: true, typed: 'borrar', alerts: [CANCELLED] },
      { name: 'a cancelled entry', confirm: true, typed: null, alerts: [CANCELLED] },
      { name: 'a failed erase is reported, not announced as done', confirm: true, typed: 'BORRAR', broken: true, alerts: ['No se han podido borrar tus datos: disco averiado'] }
    ];
    for (const c of cases) {
      test(c.name, async () => {
        const realClear = host.clear;
        if (c.broken) host.clear = () => Promise.reject(new Error('disco averiado'));
        try {
          assert.deepEqual(await wipe(page, c.confirm, c.typed), c.alerts);
        } finally {
          host.clear = realClear;
        }
        assert.equal(host.data.get('dj_Viajes_dreams'), '[{"id":"b"}]');
        assert.equal(page.win.localStorage.getItem('appTheme'), 'light');
        assert.equal(page.navigations.length, 0, 'no reload');
      });
    }
  });

  // A host store with clear(), and one with only the three operations.
  for (const withClear of [true, false]) {
    test(`"BORRAR" erases both stores and reloads (${withClear ? 'store clears itself' : 'key by key'})`, async () => {
      const host = fakeHostStorage(journal());
      if (!withClear) delete host.clear;
      await withPage(null, async (page) => {
        assert.deepEqual(await wipe(page, true, 'BORRAR'), [DONE]);
        assert.deepEqual([...host.data.keys()].filter((k) => k.startsWith('dj_')), []);
        assert.equal(page.win.localStorage.length, 0, 'theme, scale and intentions go too');
        assert.equal(page.navigations.length, 1, 'the page reloads');
      }, { host, local });
    });
  }
});

describe('write failures', () => {
  test('a failed write raises the banner, keeps the data, and a later success clears it', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      assert.equal(banner(page).hidden, true);
      assert.equal(banner(page).getAttribute('role'), 'alert');

      host.failWrites = true;
      w.dreams.push({ id: 'd1', title: 'Mar' });
      assert.equal(await w.saveDreams(), false);
      assert.equal(w.memOnly, true);
      assert.equal(banner(page).hidden, false);
      assert.match(banner(page).textContent, /no se están guardando/);
      assert.deepEqual(ids(w.dreams), ['d1'], 'nothing in memory is lost');

      // Still failing: other writes do not hide the warning.
      w.upsertSymbol('Nube');
      assert.equal(await w.saveSymbols(), false);
      assert.equal(banner(page).hidden, false);

      // The store recovers: one successful write brings the others up to date.
      host.failWrites = false;
      w.people.push({ name: 'abuela', source: 'custom' });
      assert.equal(await w.savePeople(), true);
      await settle();
      assert.equal(w.memOnly, false);
      assert.equal(banner(page).hidden, true);
      assert.deepEqual(JSON.parse(host.data.get('dj_default_dreams')).map((d) => d.id), ['d1']);
      assert.ok(JSON.parse(host.data.get('dj_default_symbols')).some((s) => s.name === 'Nube'));
    }));

  test('the banner stays while one list still cannot be written', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      const realSet = host.set;
      host.set = (key, value) => key === 'dj_default_dreams' ? Promise.reject(new Error('cuota')) : realSet(key, value);
      w.dreams.push({ id: 'd1' });
      await w.saveDreams();
      w.upsertSymbol('Nube');
      assert.equal(await w.saveSymbols(), true);
      await settle();
      assert.equal(w.memOnly, true, 'the journal itself is still unsaved');
      assert.equal(banner(page).hidden, false);
    }));

  test('a write that throws instead of rejecting counts as a failure too', () =>
    withPage({}, async (page, host) => {
      host.set = () => { throw new Error('síncrono'); };
      assert.equal(await page.win.saveCfg(), false);
      assert.equal(page.win.memOnly, true);
    }));
});

// A stand-in for the host's row store: each list key holds rows and their
// order, and `get` joins them the way the host does. Patches that do not fit
// what is stored are refused, as the host refuses them. A save in slices is
// kept aside until its last slice; `host.onSlice(patch)` runs as each slice
// arrives, `host.failSlice` (a slice's number) refuses that slice once, and
// `host.sliceDelay` makes the answer to each slice before the last that
// many milliseconds late.
function rowHostStorage(initial = {}) {
  const host = fakeHostStorage(initial);
  const lists = new Map();   // key -> { order: [row], rows: Map(row -> text) }
  host.lists = lists;
  host.patches = [];
  host.failLists = false;
  const whole = (list) => '[' + list.order.map((r) => list.rows.get(r)).join(',') + ']';
  const plainGet = host.get;
  host.get = (key) => lists.has(key) ? Promise.resolve({ key, value: whole(lists.get(key)) }) : plainGet(key);
  host.getList = async (key) => {
    if (lists.has(key)) return { key, value: whole(lists.get(key)), rows: lists.get(key).order.slice() };
    const plain = await plainGet(key);
    return plain && { key, value: plain.value, rows: null };
  };
  const plainSet = host.set;
  host.set = (key, value) => { lists.delete(key); return plainSet(key, value); };
  host.stages = new Map();   // key -> { token, next, put } of a save in slices
  host.setList = (key, put, order, placing, stage) => {
    const patch = { key, put: put.map((p) => p.slice()), order: order ? Array.from(order) : null,
                    placing: placing ? JSON.parse(JSON.stringify(placing)) : null,
                    stage: stage ? JSON.parse(JSON.stringify(stage)) : null };
    host.patches.push(patch);
    if (host.failLists) return Promise.reject(new Error('disco lleno'));
    if (!stage) {
      host.stages.delete(key);
    } else {
      if (stage.slice === 0) host.stages.set(key, { token: stage.token, next: 0, put: [] });
      const kept = host.stages.get(key);
      if (host.failSlice === stage.slice || !kept || kept.token !== stage.token || kept.next !== stage.slice) {
        host.failSlice = undefined;
        host.stages.delete(key);
        return Promise.reject(new Error('parte rechazada'));
      }
      if (host.onSlice) host.onSlice(patch);
      kept.next++;
      kept.put.push(...put.map((p) => p.slice()));
      if (!stage.commit) return new Promise((resolve) => setTimeout(() => resolve({ key }), host.sliceDelay || 0));
      host.stages.delete(key);
      put = kept.put;
    }
    const list = lists.get(key);
    if (!order) {
      if (!list) return Promise.reject(new Error('no coincide'));
      // Rows removed, then new rows each after a row already there.
      const rows = new Map(list.rows), places = list.order.slice(), putRows = new Map(put);
      for (const r of placing ? placing.drop : []) {
        if (!rows.delete(r)) return Promise.reject(new Error('no coincide'));
        places.splice(places.indexOf(r), 1);
      }
      for (const [r, after] of placing ? placing.place : []) {
        const at = after === '' ? 0 : places.indexOf(after) + 1;
        if (rows.has(r) || !putRows.has(r) || at === 0 && after !== '') return Promise.reject(new Error('no coincide'));
        places.splice(at, 0, r);
        rows.set(r, putRows.get(r));
      }
      if (!put.every(([r]) => rows.has(r))) return Promise.reject(new Error('no coincide'));
      for (const [r, t] of put) rows.set(r, t);
      lists.set(key, { order: places, rows });
    } else {
      const rows = new Map();
      const putRows = new Map(put);
      for (const r of order) {
        const t = putRows.has(r) ? putRows.get(r) : list && list.rows.get(r);
        if (t === undefined) return Promise.reject(new Error('no coincide'));
        rows.set(r, t);
      }
      lists.set(key, { order: Array.from(order), rows });
      host.data.delete(key);
    }
    return Promise.resolve({ key });
  };
  return host;
}

describe('saving lists as rows', () => {
  const stored = async (host, key) => (await host.get(key)).value;

  test('a save sends only what changed, and the list reads back as the whole text', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      const key = 'dj_default_dreams';
      w.eval(`for (let i = 0; i < 50; i++) dreams.push({ id: 'd' + i, created: i, title: 'Sueño ' + i + ' — ☾', syms: ['agua'] });`);
      await w.saveDreams();
      assert.equal(host.patches.at(-1).put.length, 50, 'the first save writes every record');

      // A table of changes; after each, the store must hold exactly what a
      // whole save would have written, and the patch only the change: the
      // records sent, and how their places are told (the whole order, the
      // rows added and removed, or nothing).
      const steps = [
        ['an edit in place', `dreams[7].title = 'Editado «7»';`, 1, null],
        ['a nested edit', `dreams[8].syms.push('fuego');`, 1, null],
        ['a record replaced by a merged copy', `dreams[9] = Object.assign({}, dreams[9], { impacto: 2 });`, 1, null],
        ['a copy equal to the stored one', `dreams[10] = JSON.parse(JSON.stringify(dreams[10]));`, 0, null],
        ['a nested record added', `dreams[11].extra = { a: [1, { b: 2 }], c: {} };`, 1, null],
        ['a change deep inside it', `dreams[11].extra.a[1].b = 3;`, 1, null],
        ['a member added to an empty record inside it', `dreams[11].extra.c.d = null;`, 1, null],
        ['an identifier changed in place', `dreams[12].id = 'cambiado';`, 1, null],
        ['a copy of that record moved first', `dreams.unshift(Object.assign({}, dreams.splice(12, 1)[0]));`, 0, 'order'],
        ['a new dream', `dreams.push({ id: 'nuevo', title: 'nuevo' });`, 1, 'places'],
        ['a deletion', `dreams.splice(3, 1);`, 0, 'places'],
        ['two dreams in the middle and an edit elsewhere', `dreams.splice(20, 0, { id: 'm1' }, { id: 'm2' }); dreams[0].title = 'otro';`, 3, 'places'],
        ['a dream put back first', `dreams.unshift({ id: 'primero' });`, 1, 'places'],
        ['a dream replaced by another', `dreams[5] = { id: 'otro' };`, 1, 'places'],
        ['a reordering', `dreams.reverse();`, 0, 'order'],
        ['the whole list replaced by changed copies', `dreams = dreams.map((d) => Object.assign({}, d, { t: 1 }));`, 53, null],
        ['a member order change', `const d = dreams[1]; const t = d.title; delete d.title; d.title = t;`, 1, null],
        ['an undefined member and a NaN', `dreams[1].extra = undefined; dreams[2].claridad = NaN;`, 2, null],
        ['a "__proto__" member', `Object.defineProperty(dreams[4], '__proto__', { value: 1, enumerable: true });`, 1, null],
        ['the same object twice', `dreams.push(dreams[5]);`, 1, 'places'],
        ['nothing at all', ``, 0, null],
        ['a plain value among the records', `dreams.push('suelto', 7);`, 2, 'places'],
        ['nothing again', ``, 0, null],
        ['the whole list replaced by copies', `dreams = dreams.map((d) => JSON.parse(JSON.stringify(d)));`, 0, null],
        ['copies again, now that plain values replace records', `dreams = dreams.map((d) => Object.assign({}, d, { t: 1 }));`, 3, 'order'],
        ['emptied', `dreams = [];`, 0, 'places'],
      ];
      for (const [what, change, puts, places] of steps) {
        w.eval(change);
        assert.equal(await w.saveDreams(), true, what);
        const patch = host.patches.at(-1);
        assert.equal(patch.put.length, puts, `${what}: records sent`);
        assert.equal(patch.order ? 'order' : patch.placing ? 'places' : null, places, `${what}: places`);
        assert.equal(await stored(host, key), w.eval('JSON.stringify(dreams)'), what);
      }
    }, { host: rowHostStorage() }));

  test('a save of whole records sends the new and replaced ones only; the next plain save finds edits in place', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      w.eval(`for (let i = 0; i < 6; i++) dreams.push({ id: 'd' + i, title: 'Sueño ' + i });`);
      await w.saveDreams();
      w.eval(`dreams[1].title = 'en su sitio'; dreams[2] = Object.assign({}, dreams[2], { title: 'nuevo objeto' });`);
      assert.equal(await w.saveDreams({ wholeRecords: true }), true);
      assert.deepEqual(plain(host.patches.at(-1).put.map(([, t]) => JSON.parse(t).title)), ['nuevo objeto']);
      w.eval(`dreams.push({ id: 'd6', title: 'añadido' });`);
      assert.equal(await w.saveDreams({ wholeRecords: true }), true);
      assert.deepEqual(plain(host.patches.at(-1).put.map(([, t]) => JSON.parse(t).title)), ['añadido']);
      assert.equal(await w.saveDreams(), true);
      assert.deepEqual(plain(host.patches.at(-1).put.map(([, t]) => JSON.parse(t).title)), ['en su sitio']);
      assert.equal(await stored(host, 'dj_default_dreams'), w.eval('JSON.stringify(dreams)'));
    }, { host: rowHostStorage() }));

  test('after a restart the first save is already small, and a legacy text becomes rows', async () => {
    const legacy = JSON.stringify([{ id: 'a', title: 'uno' }, { id: 'b', title: 'dos' }]);
    const host = rowHostStorage({ dj_default_dreams: legacy });
    await withPage({}, async (page) => {
      assert.equal(page.win.dreams.length, 2);
      page.win.eval(`dreams[0].title = 'uno bis';`);
      await page.win.saveDreams();
      assert.equal(host.patches.at(-1).put.length, 2, 'a plain text is rewritten whole, once');
    }, { host });
    await withPage({}, async (page) => {
      page.win.eval(`dreams[1].title = 'dos bis';`);
      await page.win.saveDreams();
      assert.deepEqual(plain(host.patches.at(-1).put.map(([, t]) => JSON.parse(t).title)), ['dos bis']);
      assert.equal(await stored(host, 'dj_default_dreams'), page.win.eval('JSON.stringify(dreams)'));
    }, { host });
  });

  test('a patch that no longer fits, or fails, is followed by the whole list', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      w.eval(`dreams.push({ id: 'a' }, { id: 'b' });`);
      await w.saveDreams();
      // Someone wrote the key as one text behind the page's back.
      await host.set('dj_default_dreams', '[{"id":"x"}]');
      w.eval(`dreams[0].title = 'cambio';`);
      assert.equal(await w.saveDreams(), true);
      assert.equal(host.patches.at(-1).put.length, 2);
      assert.equal(await stored(host, 'dj_default_dreams'), w.eval('JSON.stringify(dreams)'));

      // A change whose write fails is still written when the store recovers,
      // even though a later change of another record succeeded first.
      host.failLists = true;
      w.eval(`dreams[0].title = 'perdido no';`);
      const failed = w.saveDreams();
      host.failLists = false;
      w.eval(`dreams[1].title = 'otro';`);
      const later = w.saveDreams();
      assert.equal(await failed, true);
      assert.equal(await later, true);
      assert.equal(await stored(host, 'dj_default_dreams'), w.eval('JSON.stringify(dreams)'));
      assert.equal(w.memOnly, false);
    }, { host: rowHostStorage() }));
});

describe('large saves, in slices', () => {
  const stored = async (host, key) => (await host.get(key)).value;
  const messages = (host) => host.patches.map((p) => p.stage ? (p.stage.commit ? 'commit' : 'slice') : 'whole');

  test('each slice\'s texts are made once the one before is answered, and a save right behind waits for the commit', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      w._SLICE_CHARS = 300;
      w.eval(`for (let i = 0; i < 40; i++) dreams.push({ id: 'd' + i, title: 'Sueño ' + i + ' — ☾', syms: ['agua'] });`);
      // While the first slice is with the host, the page changes a record of
      // a later slice and saves again.
      let behind = null;
      host.onSlice = (patch) => {
        if (patch.stage.slice !== 0) return;
        host.onSlice = null;
        w.eval(`dreams[39].title = 'cambiado mientras tanto';`);
        behind = w.saveDreams();
      };
      assert.equal(await w.saveDreams(), true);
      assert.equal(await behind, true);
      const kinds = messages(host);
      assert.ok(kinds.filter((k) => k === 'slice').length >= 3, kinds.join());
      assert.deepEqual(kinds.slice(-2), ['commit', 'whole'], 'the later save comes after the commit');
      const slices = host.patches.filter((p) => p.stage);
      assert.equal(new Set(slices.map((p) => p.stage.token)).size, 1);
      assert.deepEqual(slices.map((p) => p.stage.slice), slices.map((p, i) => i));
      assert.ok(slices.every((p) => p.put.reduce((n, [, t]) => n + t.length, 0) < 300 + 60), 'every slice is small');
      assert.ok(slices.slice(0, -1).every((p) => !p.order && !p.placing), 'only the last slice carries the order');
      assert.deepEqual(slices.at(-1).order.length, 40);
      // The record changed meanwhile went with its slice as it then was.
      assert.match(JSON.stringify(slices.flatMap((p) => p.put)), /cambiado mientras tanto/);
      assert.equal(await stored(host, 'dj_default_dreams'), w.eval('JSON.stringify(dreams)'));

      // A small save is one message, as ever.
      w.eval(`dreams[3].title = 'pequeño';`);
      assert.equal(await w.saveDreams(), true);
      assert.deepEqual(messages(host).at(-1), 'whole');
    }, { host: rowHostStorage() }));

  test('a slice refused ends that save, and the whole list is written again in slices', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      w._SLICE_CHARS = 300;
      w.eval(`for (let i = 0; i < 40; i++) dreams.push({ id: 'd' + i, title: 'Sueño ' + i });`);
      assert.equal(await w.saveDreams(), true);
      w.eval(`dreams = dreams.map((d) => Object.assign({}, d, { title: d.title + ' bis' }));`);
      host.failSlice = 1;
      const before = host.patches.length;
      assert.equal(await w.saveDreams(), true);
      const kinds = messages(host).slice(before);
      assert.deepEqual(kinds.slice(0, 2), ['slice', 'slice'], 'the second slice was refused');
      assert.equal(kinds.filter((k) => k === 'commit').length, 1, 'one save was committed: the whole list again');
      assert.equal(host.patches.at(-1).order.length, 40);
      assert.equal(await stored(host, 'dj_default_dreams'), w.eval('JSON.stringify(dreams)'));
      assert.equal(host.stages.size, 0);
      assert.equal(w.memOnly, false);
    }, { host: rowHostStorage() }));

  test('deleting a profile waits for its save in slices, which lands first', () =>
    withPage({}, async (page, host) => {
      const w = page.win;
      w._SLICE_CHARS = 300;
      host.sliceDelay = 20;
      const plainDelete = host.delete;
      // As the host does: a key deleted takes its rows and an unfinished save with it.
      host.delete = (key) => { host.lists.delete(key); host.stages.delete(key); return plainDelete(key); };
      await w.createProfile('otro');
      w.eval(`for (let i = 0; i < 40; i++) dreams.push({ id: 'd' + i, title: 'Sueño ' + i });`);
      let removed = null;
      host.onSlice = (patch) => {
        if (patch.stage.slice === 0) removed = w.removeProfile('otro');
      };
      assert.equal(await w.saveDreams(), true, 'the save landed before the profile went');
      assert.equal(await removed, null);
      assert.equal(w.activeProfile, 'default');
      const commit = host.patches.findIndex((p) => p.stage && p.stage.commit);
      assert.ok(commit !== -1 && host.deletes.includes('dj_otro_dreams'));
      assert.equal(await host.get('dj_otro_dreams'), null, 'nothing of the deleted profile comes back');
    }, { host: rowHostStorage() }));
});

describe('reads that fail', () => {
  test('after a failed read of the profile list, creating a profile keeps the others', () =>
    withPage({ dj_profiles: '["default","Viajes","Trabajo"]' }, async (page, host) => {
      host.failReads.add('dj_profiles');
      await page.win.createProfile('Nuevo');
      assert.equal(host.data.get('dj_profiles'), '["default","Viajes","Trabajo"]');
      host.failReads.delete('dj_profiles');
      await page.win.createProfile('Otro');
      assert.equal(host.data.get('dj_profiles'), '["default","Viajes","Trabajo","Otro"]',
        'writable again once a read succeeds');
    }));

  test('a stored "__proto__" member leaves the settings\' prototype alone', () =>
    withPage({ dj_default_cfg: '{"__proto__":{"sound":true,"polluted":1},"links":{"a":"b"}}' }, async (page) => {
      const cfg = page.win.eval('cfg');
      assert.equal(Object.getPrototypeOf(cfg), page.win.Object.prototype);
      assert.equal(cfg.polluted, undefined);
      assert.equal(cfg.sound, false);
      assert.deepEqual(plain(cfg.links), { a: 'b' });
    }));

  test('a write that fails for the previous profile leaves no banner on the new one', () =>
    withPage({}, async (page, host) => {
      let release;
      const held = new Promise((r) => { release = r; });
      const set = host.set;
      host.set = (key, value) => key === 'dj_default_dreams'
        ? held.then(() => Promise.reject(new Error('disco lleno'))) : set(key, value);
      const failing = page.win.saveDreams();
      await page.win.switchProfile('Viajes');
      release();
      assert.equal(await failing, false);
      assert.equal(page.win.memOnly, false);
      assert.equal(banner(page).hidden, true);
    }));
});
