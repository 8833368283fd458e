'use strict';
// Damaged stored values: nothing unreadable is written over before a copy of
// it is kept, the user is told what was found and where the copy is, entries
// that are not records stay in the stored text, and the host's word on the
// journal file is shown at start.

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const { fakeHostStorage, settle, withPage } = require('./helpers');

const plain = (v) => JSON.parse(JSON.stringify(v));
const banner = (page) => page.doc.getElementById('memonly-banner');
const notices = (page) => Array.from(page.doc.querySelectorAll('#start-notices .sn'));
const noticeText = (page) => notices(page).map((n) => n.querySelector('.sn-text').textContent);
const isCopyKey = (k) => k.startsWith('dj_apartado_');

// A fake host store that logs every write and copy in order. With
// `aside: 'ok' | 'fail' | 'nopath'` it offers the host's setAside.
function loggingHost(initial, aside) {
  const host = fakeHostStorage(initial);
  host.log = [];
  const set = host.set;
  host.set = (key, value) => {
    host.log.push(['set', key]);
    return set(key, value);
  };
  if (aside) {
    host.asides = [];
    host.setAside = async (key) => {
      host.log.push(['aside', key]);
      if (aside === 'fail') throw new Error('Esta operación del diario aún no está disponible');
      if (!host.data.has(key)) throw new Error('No hay nada guardado con esa clave');
      host.asides.push([key, host.data.get(key)]);
      return aside === 'nopath' ? {} : { path: `/home/ana/.local/share/velune/apartados/${key}.txt` };
    };
  }
  return host;
}

// Index of the first write to `key` in the host's log (Infinity if none).
const firstWrite = (host, key) => {
  const i = host.log.findIndex(([op, k]) => op === 'set' && k === key);
  return i === -1 ? Infinity : i;
};

describe('a damaged value is copied aside before anything lands on it (outside the host)', () => {
  // key kind, stored text, what the page then holds, the notice's opening.
  const cases = [
    { kind: 'dreams', text: '[{"id":"a","title":"Mar"},{"id":"b","tit', holds: () => [], says: 'La lista de sueños de «Principal» estaba dañada y no se pudo leer. Se guardó una copia intacta en el almacenamiento local, con la clave «dj_apartado_' },
    { kind: 'dreams', text: '{}', holds: () => [], says: 'La lista de sueños de «Principal» estaba dañada' },
    { kind: 'symbols', text: '42', holds: (w) => w.symbols.length === 16, says: 'La biblioteca de símbolos de «Principal» estaba dañada' },
    { kind: 'people', text: '"madre"', holds: (w) => w.people.length === 8, says: 'La lista de personajes de «Principal» estaba dañada' },
    { kind: 'reference', text: 'null', holds: () => [], says: 'El diccionario personal de «Principal» estaba dañado y no se pudo leer.' },
    { kind: 'cfg', text: '[true]', holds: (w) => plain(w.cfg).sound === false, says: 'Los ajustes de «Principal» estaban dañados y no se pudieron leer.' },
    { kind: 'cfg', text: '{"sound":tr', holds: (w) => plain(w.cfg).sound === false, says: 'Los ajustes de «Principal» estaban dañados' },
  ];
  for (const c of cases) {
    test(`${c.kind} holding ${JSON.stringify(c.text)}`, () =>
      withPage(null, async (page, host) => {
        const w = page.win;
        const key = `dj_default_${c.kind}`;
        const copy = host.log.find(([op, k]) => op === 'set' && isCopyKey(k));
        assert.ok(copy, 'a copy was made');
        assert.ok(copy[1].endsWith(`_${key}`), copy[1]);
        assert.equal(host.data.get(copy[1]), c.text, 'the copy is the exact stored text');
        assert.ok(host.log.indexOf(copy) < firstWrite(host, key), 'the copy comes before any write');

        const held = c.holds(w);
        if (Array.isArray(held)) assert.deepEqual(plain(w[c.kind]), held);
        else assert.ok(held);
        const [said] = noticeText(page);
        assert.ok(said.startsWith(c.says), said);
        assert.ok(said.includes(copy[1]), 'the notice names the copy');
        assert.equal(notices(page).length, 1);

        // The first save goes through now that the copy is kept.
        const save = { dreams: 'saveDreams', symbols: 'saveSymbols', people: 'savePeople', reference: 'saveReference', cfg: 'saveCfg' }[c.kind];
        if (c.kind === 'dreams') w.dreams.push({ id: 'nuevo', title: 'Nuevo' });
        assert.equal(await w[save](), true);
        assert.equal(host.data.get(copy[1]), c.text, 'the copy survives the save');
        assert.equal(w.memOnly, false);
      }, { host: loggingHost({ [`dj_default_${c.kind}`]: c.text }) }));
  }

  test('the profile list: others stay reachable, and the copy is kept before a new profile is written', () =>
    withPage(null, async (page, host) => {
      const copy = host.log.find(([op, k]) => op === 'set' && isCopyKey(k));
      assert.equal(host.data.get(copy[1]), '{"Viajes":1}');
      assert.match(noticeText(page)[0], /^La lista de perfiles estaba dañada y no se pudo leer\. .*Por ahora solo aparece el perfil Principal/);
      assert.deepEqual(plain(await page.win.getProfileList()), ['default']);
      await page.win.createProfile('Viajes');
      assert.deepEqual(JSON.parse(host.data.get('dj_profiles')), ['default', 'Viajes']);
      assert.equal(page.win.dreams[0].id, 'v', 'the profile\'s own dreams were still there');
      assert.equal(notices(page).length, 1, 'one notice, however often the list is read');
    }, { host: loggingHost({ dj_profiles: '{"Viajes":1}', dj_Viajes_dreams: '[{"id":"v"}]' }) }));

  test('an empty text holds nothing to copy: the user is told, the page goes on', () =>
    withPage(null, async (page, host) => {
      assert.equal(host.log.filter(([, k]) => isCopyKey(k)).length, 0);
      assert.equal(page.win.symbols.length, 16);
      const said = noticeText(page);
      assert.equal(said.length, 2);
      assert.match(said[0], /^La lista de sueños de «Principal» estaba vacía: no quedaba nada de lo que se guardó/);
      assert.match(said[1], /^La biblioteca de símbolos de «Principal» estaba vacía: .*Velune ha vuelto a poner los símbolos de partida/);
    }, { host: loggingHost({ dj_default_dreams: '', dj_default_symbols: '' }) }));

  test('a profile switched to later is treated the same, and its name is escaped', () =>
    withPage(null, async (page, host) => {
      const name = '<img src=x onerror="window.pwned=1">';
      host.data.set(`dj_${name}_dreams`, 'no es json');
      await page.win.switchProfile(name);
      assert.equal(page.doc.querySelector('#start-notices img'), null);
      assert.ok(noticeText(page)[0].startsWith(`La lista de sueños de «${name}» estaba dañada`));
      assert.equal(page.win.pwned, undefined);
    }, { host: loggingHost({}) }));
});

describe('inside the host, the copy is a file', () => {
  test('setAside is asked before any write, and the notice gives its path', () =>
    withPage(null, async (page, host) => {
      assert.deepEqual(host.asides, [['dj_default_dreams', '[{"id":'], ['dj_default_symbols', '{}']]);
      assert.ok(host.log.findIndex(([op, k]) => op === 'aside' && k === 'dj_default_symbols') < firstWrite(host, 'dj_default_symbols'));
      assert.equal(host.log.filter(([, k]) => isCopyKey(k)).length, 0, 'no copy key inside the host');
      assert.deepEqual(noticeText(page), [
        'La lista de sueños de «Principal» estaba dañada y no se pudo leer. Se guardó una copia intacta en «/home/ana/.local/share/velune/apartados/dj_default_dreams.txt». Empiezas con la lista de sueños vacía; puedes traer tus sueños de vuelta restaurando una copia automática o importando una copia de seguridad.',
        'La biblioteca de símbolos de «Principal» estaba dañada y no se pudo leer. Se guardó una copia intacta en «/home/ana/.local/share/velune/apartados/dj_default_symbols.txt». Velune ha vuelto a poner los símbolos de partida; tus propios símbolos y sus notas puedes recuperarlos restaurando una copia automática o importando una copia de seguridad.',
      ]);
      assert.equal(page.win.symbols.length, 16);
    }, { host: loggingHost({ dj_default_dreams: '[{"id":', dj_default_symbols: '{}' }, 'ok') }));

  for (const how of ['fail', 'nopath']) {
    test(`a copy that fails (${how}) leaves the key protected and says so`, () =>
      withPage(null, async (page, host) => {
        const w = page.win;
        assert.equal(firstWrite(host, 'dj_default_symbols'), Infinity, 'symbols are not seeded');
        assert.deepEqual(plain(w.symbols), []);
        w.dreams.push({ id: 'nuevo' });
        assert.equal(await w.saveDreams(), false);
        assert.equal(await w.saveSymbols(), false);
        assert.equal(host.data.get('dj_default_dreams'), 'nul');
        assert.equal(host.data.get('dj_default_symbols'), '7');
        assert.equal(w.memOnly, true);
        assert.equal(banner(page).hidden, false);
        const said = noticeText(page);
        assert.equal(said.length, 2);
        assert.match(said[0], /^La lista de sueños de «Principal» estaba dañada y no se pudo leer, y tampoco se pudo guardar una copia aparte \(.+\)\. Para no perderla, Velune no escribirá nada encima/);
        assert.equal(notices(page)[0].getAttribute('role'), 'alert');
        // People were fine and are written as usual.
        assert.equal(await w.savePeople(), true);
      }, { host: loggingHost({ dj_default_dreams: 'nul', dj_default_symbols: '7' }, how) }));
  }
});

describe('the host\'s word on the journal file', () => {
  const statusHost = (answer) => {
    const host = fakeHostStorage({});
    host.status = typeof answer === 'function' ? answer : async () => answer;
    return host;
  };
  const cases = [
    { name: 'ok', answer: { state: 'ok', journal: '/d/journal.sqlite3', aside: null, reason: '' }, count: 0 },
    { name: 'a rejection', answer: () => Promise.reject(new Error('Esta operación del diario aún no está disponible')), count: 0 },
    { name: 'an answer of the wrong shape', answer: 'setAside', count: 0 },
  ];
  for (const c of cases) {
    test(`${c.name}: nothing to say`, () =>
      withPage(null, async (page) => {
        assert.equal(notices(page).length, c.count);
        assert.equal(page.doc.getElementById('start-notices').hidden, true);
      }, { host: statusHost(c.answer) }));
  }

  test('set aside: what, where, a fresh journal, how back; to settings and closed', () =>
    withPage(null, async (page) => {
      const [n] = notices(page);
      assert.equal(n.querySelector('.sn-title').textContent, 'Tu diario se ha puesto a salvo y se ha abierto uno nuevo');
      assert.equal(n.querySelector('.sn-text').textContent,
        'El archivo del diario en «/home/ana/<b>x</b>/journal.sqlite3» no se podía usar: el archivo estaba <dañado>. ' +
        'Velune no lo ha modificado: lo ha apartado tal como estaba, con otro nombre, en «/home/ana/<b>x</b>/journal-dañado-2026-05-01.sqlite3», ' +
        'y ha abierto un diario nuevo y vacío. Para traer tu diario de vuelta, restaura una copia en Ajustes → «Copias automáticas» o importa una copia de seguridad.');
      assert.equal(page.doc.querySelector('#start-notices b'), null, 'paths enter as text');
      assert.equal(page.win.memOnly, false);
      n.querySelector('.sn-btn').click();
      assert.ok(page.doc.getElementById('ajustes').classList.contains('active'));
      n.querySelector('.sn-close').click();
      assert.equal(notices(page).length, 0);
      assert.equal(page.doc.getElementById('start-notices').hidden, true);
    }, { host: statusHost({ state: 'setAside', journal: '/home/ana/<b>x</b>/journal.sqlite3', aside: '/home/ana/<b>x</b>/journal-dañado-2026-05-01.sqlite3', reason: 'el archivo estaba <dañado>' }) }));

  test('unusable: said at start, and the banner stays up for the whole run', () =>
    withPage(null, async (page, host) => {
      const [n] = notices(page);
      assert.equal(n.querySelector('.sn-title').textContent, 'Velune no puede usar tu diario');
      assert.equal(n.querySelector('.sn-text').textContent,
        'No se pudo usar el archivo del diario en «/ro/journal.sqlite3»: la carpeta es de solo lectura. ' +
        'Tu archivo sigue como estaba: Velune no lo ha tocado. Velune funciona ahora solo en memoria y no escribirá nada en este equipo: lo que anotes se perderá al cerrar la ventana. ' +
        'Cuando lo hayas resuelto, cierra Velune y vuelve a abrirlo.');
      assert.equal(n.querySelector('.sn-btn'), null);
      assert.equal(banner(page).hidden, false);
      // Even a write the store accepts does not lift the warning.
      assert.equal(await page.win.saveCfg(), true);
      await settle();
      assert.equal(page.win.memOnly, true);
      assert.equal(banner(page).hidden, false);
      n.querySelector('.sn-close').click();
      assert.equal(banner(page).hidden, false, 'closing the notice leaves the banner');
      void host;
    }, { host: statusHost({ state: 'unusable', journal: '/ro/journal.sqlite3', aside: null, reason: 'la carpeta es de solo lectura' }) }));

  test('notices stack: the file\'s and a damaged list\'s', () => {
    const host = loggingHost({ dj_default_dreams: '{' }, 'ok');
    host.status = async () => ({ state: 'setAside', journal: '/j', aside: '/j.apartado', reason: 'el archivo no es un diario de Velune' });
    return withPage(null, async (page) => {
      assert.equal(notices(page).length, 2);
      const closers = page.doc.querySelectorAll('#start-notices .sn-close');
      closers[0].click();
      assert.equal(notices(page).length, 1);
      assert.match(noticeText(page)[0], /^El archivo del diario en «\/j» no se podía usar: el archivo no es un diario de Velune\./);
    }, { host });
  });
});

// A stand-in for the host's row store: a list key holds rows and their order,
// and reading it joins them as the host does.
function rowHost(initial) {
  const host = fakeHostStorage(initial);
  const lists = new Map();
  host.patches = [];
  const whole = (l) => '[' + l.order.map((r) => l.rows.get(r)).join(',') + ']';
  const get = host.get;
  host.get = (key) => lists.has(key) ? Promise.resolve({ key, value: whole(lists.get(key)) }) : get(key);
  host.getList = async (key) => {
    if (lists.has(key)) return { key, value: whole(lists.get(key)), rows: lists.get(key).order.slice() };
    const p = await get(key);
    return p && { key, value: p.value, rows: null };
  };
  host.setList = (key, put, order, placing) => {
    host.patches.push({ key, put: put.map((p) => p.slice()), order: order ? Array.from(order) : null });
    const prev = lists.get(key);
    const rows = new Map(prev ? prev.rows : []);
    for (const [r, t] of put) rows.set(r, t);
    const ord = order ? Array.from(order) : prev.order.slice();
    // Rows removed, then new rows each after the row named.
    for (const r of placing ? placing.drop : []) ord.splice(ord.indexOf(r), 1);
    for (const [r, after] of placing ? placing.place : []) ord.splice(after === '' ? 0 : ord.indexOf(after) + 1, 0, r);
    if (!ord.every((r) => rows.has(r))) return Promise.reject(new Error('no coincide'));
    lists.set(key, { order: ord, rows });
    host.data.delete(key);
    return Promise.resolve({ key });
  };
  return host;
}

describe('entries that are not records', () => {
  const STRAYS = '[{"id":"a","date":"2024-05-01","title":"Uno"},42,null,"x",[1],{"id":"b","date":"2024-05-02","title":"Dos","syms":["agua"]},true]';
  const PEOPLE = '[7,{"name":"abuela","source":"custom"},"suelto"]';
  const REF = '[{"termino":"Faro","texto":"guía"},[],{}]';
  const initial = () => ({
    dj_default_dreams: STRAYS,
    dj_default_symbols: '[null,{"name":"Río","evoc":"","source":"custom"}]',
    dj_default_people: PEOPLE,
    dj_default_reference: REF,
    dj_profiles: '["default",3,"Viajes",null]',
  });

  for (const rows of [false, true]) {
    test(`screens read records only; saves keep the rest in place (${rows ? 'rows' : 'whole text'})`, () =>
      withPage(null, async (page, host) => {
        const w = page.win;
        assert.deepEqual(Array.from(w.dreams, (d) => d.id), ['a', 'b']);
        assert.deepEqual(Array.from(w.symbols, (s) => s.name), ['Río']);
        assert.deepEqual(Array.from(w.people, (s) => s.name), ['abuela']);
        // An entry without a term is no entry the dictionary can show.
        assert.deepEqual(Array.from(w.reference, (e) => e.termino), ['Faro']);
        assert.deepEqual(plain(await w.getProfileList()), ['default', 'Viajes']);
        assert.equal(notices(page).length, 0, 'a list with strays is no damage');

        // Every screen draws.
        for (const screen of ['hoy', 'diario', 'diccionario', 'ajustes', 'ensenanzas', 'audios']) w.go(screen);
        w.renderSidebar();
        if (typeof w.toggleProfileDropdown === 'function') w.toggleProfileDropdown();
        await settle();
        assert.deepEqual(page.logs.filter((l) => l.level === 'error' || l.level === 'jsdomError'), []);

        const stored = async (k) => (await host.get(k)).value;
        // A table of changes to the dreams and the stored text that must follow.
        const steps = [
          ['an edit', () => { w.dreams[1].title = 'Dos bis'; },
            '[{"id":"a","date":"2024-05-01","title":"Uno"},42,null,"x",[1],{"id":"b","date":"2024-05-02","title":"Dos bis","syms":["agua"]},true]'],
          ['a new dream', () => { w.dreams.push({ id: 'c' }); },
            '[{"id":"a","date":"2024-05-01","title":"Uno"},42,null,"x",[1],{"id":"b","date":"2024-05-02","title":"Dos bis","syms":["agua"]},true,{"id":"c"}]'],
          ['the first dream deleted by a filter', () => { w.eval(`dreams = dreams.filter((d) => d.id !== 'a');`); },
            '[{"id":"b","date":"2024-05-02","title":"Dos bis","syms":["agua"]},42,null,"x",[1],{"id":"c"},true]'],
          ['all dreams deleted', () => { w.eval('dreams = [];'); },
            '[42,null,"x",[1],true]'],
        ];
        for (const [what, change, expected] of steps) {
          change();
          assert.equal(await w.saveDreams(), true, what);
          assert.equal(await stored('dj_default_dreams'), expected, what);
        }

        w.people.push({ name: 'tío', source: 'custom' });
        await w.savePeople();
        assert.equal(await stored('dj_default_people'), '[7,{"name":"abuela","source":"custom"},"suelto",{"name":"tío","source":"custom"}]');
        await w.createProfile('Nuevo');
        assert.equal(host.data.get('dj_profiles'), '["default",3,"Viajes",null,"Nuevo"]');

        // A backup carries the records only.
        await w.switchProfile('default');
        const backup = JSON.parse(w.backupText());
        assert.deepEqual(backup.people, [{ name: 'abuela', source: 'custom' }, { name: 'tío', source: 'custom' }]);
      }, { host: rows ? rowHost(initial()) : fakeHostStorage(initial()) }));
  }

  test('after a restart the same strays are found in the same places', async () => {
    const host = rowHost(initial());
    await withPage(null, async (page) => {
      page.win.dreams.push({ id: 'c' });
      await page.win.saveDreams();
    }, { host });
    await withPage(null, async (page) => {
      assert.deepEqual(Array.from(page.win.dreams, (d) => d.id), ['a', 'b', 'c']);
      page.win.dreams[0].title = 'Uno bis';
      await page.win.saveDreams();
      const last = host.patches.at(-1);
      assert.equal(last.put.length, 1, 'only the edited record is sent');
      assert.equal(last.order, null);
      assert.equal((await host.get('dj_default_dreams')).value,
        '[{"id":"a","date":"2024-05-01","title":"Uno bis"},42,null,"x",[1],{"id":"b","date":"2024-05-02","title":"Dos","syms":["agua"]},true,{"id":"c"}]');
    }, { host });
  });
});
