'use strict';
// Backups, the settings screen and profiles: the exported text byte for
// byte, every path of an import, the notes parser, the libraries, the
// statistics line, and profile operations that never mix two profiles.

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { openPage, fakeHostStorage, settle, withPage } = require('./helpers');

const FIXTURE = fs.readFileSync(path.join(__dirname, 'fixtures', 'copia-v7.json'), 'utf8');
const BACKUP = JSON.parse(FIXTURE);
const NOW = Date.parse(BACKUP.exported);

const plain = (v) => JSON.parse(JSON.stringify(v));

// The page's clock stops at the fixture's moment of export.
function fixedClock(win) {
  const RealDate = win.Date;
  win.Date = class extends RealDate {
    constructor(...args) {
      if (args.length) super(...args);
      else super(NOW);
    }
    static now() { return NOW; }
  };
}

// A stand-in for the desktop bridge that records its calls.
function fakeBridge({ path: chosen = '/home/ana/copia.json', writeError = null, chooseError = null } = {}) {
  const bridge = {
    chosen: [],
    written: [],
    opened: [],
    chooseSavePath: async (options) => {
      bridge.chosen.push(options);
      if (chooseError) throw chooseError;
      return chosen;
    },
    writeText: async (p, text) => {
      if (writeError) throw writeError;
      bridge.written.push([p, text]);
    },
    openExternal: async (url) => { bridge.opened.push(url); }
  };
  return bridge;
}

// Catches the download fallback: the blob offered and the name it is offered under.
function catchDownloads(win) {
  const downloads = [];
  win.URL.createObjectURL = (blob) => {
    downloads.push({ blob });
    return 'blob:velune://localhost/x';
  };
  win.URL.revokeObjectURL = () => {};
  win.HTMLAnchorElement.prototype.click = function () { downloads[downloads.length - 1].name = this.download; };
  return downloads;
}

// A chosen file as the change event of a file input gives it.
function fileEvent(text, name = 'copia.json') {
  const target = { value: 'C:\\fakepath\\' + name, files: [{ name, size: Buffer.byteLength(text), text: async () => text }] };
  return { target };
}

const journalOf = (backup, profile = backup.profile) => ({
  [`dj_${profile}_dreams`]: JSON.stringify(backup.dreams),
  [`dj_${profile}_symbols`]: JSON.stringify(backup.symbols),
  [`dj_${profile}_people`]: JSON.stringify(backup.people),
  [`dj_${profile}_reference`]: JSON.stringify(backup.reference),
  [`dj_${profile}_cfg`]: JSON.stringify(backup.cfg)
});

describe('export', () => {
  test('the text is the fixture byte for byte and goes where the dialog pointed', () =>
    withPage(journalOf(BACKUP), async (page) => {
      const bridge = page.win.__HOST__;
      await page.win.exportData();
      assert.deepEqual(plain(bridge.chosen), [{ defaultPath: 'daruru-2024-05-01.json', filters: [{ name: 'JSON', extensions: ['json'] }] }]);
      assert.deepEqual(bridge.written, [['/home/ana/copia.json', FIXTURE]]);
      assert.equal(page.doc.getElementById('backup-stat').textContent, 'Copia guardada en /home/ana/copia.json.');
    }, { before: (win) => { fixedClock(win); win.__HOST__ = fakeBridge(); } }));

  test('the proposed name never points outside the folder', () =>
    withPage({}, async (page) => {
      const cases = [
        ['default', 'daruru-2024-05-01.json'],
        ['Viajes', 'Viajes-2024-05-01.json'],
        ['Sueños de Ana', 'Sueños de Ana-2024-05-01.json'],
        ['../x', '_._x-2024-05-01.json'],
        ['a/b\\c', 'a_b_c-2024-05-01.json'],
        ['.oculto', '_oculto-2024-05-01.json'],
        ['línea\nnueva\u0000', 'línea_nueva_-2024-05-01.json']
      ];
      for (const [profile, expected] of cases) assert.equal(page.win._backupName(profile), expected, profile);
    }, { before: fixedClock }));

  const fallbacks = [
    { name: 'cancelling the dialog writes nothing and downloads nothing', bridge: { path: null }, downloads: 0, written: 0, stat: '' },
    { name: 'a failed write falls back to a download', bridge: { writeError: 'failed to open file at path: /x with error: Permission denied' }, downloads: 1, written: 0, stat: 'Copia enviada a tu carpeta de descargas como daruru-2024-05-01.json.', logged: true },
    { name: 'a failed dialog falls back to a download', bridge: { chooseError: 'save-file dialog is not allowed' }, downloads: 1, written: 0, stat: 'Copia enviada a tu carpeta de descargas como daruru-2024-05-01.json.', logged: true },
    { name: 'without the bridge the copy is a download', bridge: null, downloads: 1, written: 0, stat: 'Copia enviada a tu carpeta de descargas como daruru-2024-05-01.json.' }
  ];
  for (const c of fallbacks) {
    test(c.name, async () => {
      let downloads;
      await withPage(journalOf(BACKUP), async (page) => {
        await page.win.exportData();
        assert.equal(downloads.length, c.downloads);
        if (c.downloads) {
          assert.equal(downloads[0].name, 'daruru-2024-05-01.json');
          assert.equal(downloads[0].blob.type, 'application/json');
          const text = await new Promise((resolve) => {
            const reader = new page.win.FileReader();
            reader.onload = () => resolve(reader.result);
            reader.readAsText(downloads[0].blob);
          });
          assert.equal(text, FIXTURE);
        }
        if (c.bridge) assert.equal(page.win.__HOST__.written.length, c.written);
        assert.equal(page.doc.getElementById('backup-stat').textContent, c.stat);
        assert.equal(page.logs.some((l) => l.text.startsWith('Error al guardar con el diálogo nativo:')), !!c.logged);
      }, {
        before: (win) => {
          fixedClock(win);
          downloads = catchDownloads(win);
          if (c.bridge) win.__HOST__ = fakeBridge(c.bridge);
        }
      });
    });
  }
});

describe('import', () => {
  // A host store that also commits several keys at once, and counts how.
  function transactionalHost(initial) {
    const host = fakeHostStorage(initial);
    host.batches = [];
    host.failBatch = false;
    host.setMany = async (entries) => {
      if (host.failBatch) throw new Error('disco lleno');
      host.batches.push(entries.map(([k]) => k));
      for (const [k, v] of entries) host.data.set(k, v);
      return { count: entries.length };
    };
    return host;
  }

  test('a file of the active profile replaces its lists in one transaction, without a question', async () => {
    const host = transactionalHost({});
    await withPage(null, async (page) => {
      await page.win.restoreData(fileEvent(FIXTURE));
      assert.deepEqual(page.dialogs.confirms, []);
      assert.deepEqual(plain(host.batches), [['dj_default_dreams', 'dj_default_symbols', 'dj_default_people', 'dj_default_reference',
        'dj_default_cfg', 'dj_active_profile']]);
      assert.deepEqual(plain(page.win.dreams), BACKUP.dreams);
      assert.deepEqual(plain(page.win.cfg), BACKUP.cfg);
      assert.equal(page.doc.querySelector('.screen.active').id, 'hoy');
    }, { host });
  });

  const questions = [
    { name: 'accepting the profile question imports into the file\'s profile', answers: [true], target: 'Viajes', profiles: ['default', 'Viajes'] },
    { name: 'cancelling it imports into the active profile', answers: [false], target: 'default', profiles: null }
  ];
  for (const c of questions) {
    test(c.name, async () => {
      const host = transactionalHost({});
      await withPage(null, async (page) => {
        page.dialogs.confirmAnswers.push(...c.answers);
        await page.win.restoreData(fileEvent(JSON.stringify({ ...BACKUP, profile: '  Viajes ' })));
        assert.deepEqual(page.dialogs.confirms, ['Este archivo es del perfil «Viajes».\n¿Importarlo a ese perfil?\n(Cancelar para importar al perfil activo «default»)']);
        assert.equal(page.win.activeProfile, c.target);
        assert.equal(host.data.get('dj_active_profile'), c.target);
        assert.equal(host.data.get(`dj_${c.target}_dreams`), JSON.stringify(BACKUP.dreams));
        assert.equal(host.data.get('dj_profiles') ?? null, c.profiles && JSON.stringify(c.profiles));
        assert.equal(host.batches.length, 1);
      }, { host });
    });
  }

  test('into another profile, what the file lacks keeps the target\'s stored value', async () => {
    const kept = JSON.stringify([{ termino: 'mar', texto: 'propio' }]);
    const host = transactionalHost({ dj_profiles: '["default","Viajes"]', dj_Viajes_reference: kept });
    await withPage(null, async (page) => {
      page.dialogs.confirmAnswers.push(true);
      const { reference, ...rest } = BACKUP;
      await page.win.restoreData(fileEvent(JSON.stringify({ ...rest, profile: 'Viajes' })));
      assert.equal(host.data.get('dj_Viajes_reference'), kept);
      assert.equal(JSON.parse(host.data.get('dj_Viajes_symbols')).length, 1);
      assert.equal(host.data.get('dj_profiles'), '["default","Viajes"]');
    }, { host });
  });

  test('replacing a journal that has dreams asks first; cancelling changes nothing', async () => {
    const stored = [{ id: 'a' }, { id: 'b' }];
    const host = transactionalHost({ dj_default_dreams: JSON.stringify(stored) });
    await withPage(null, async (page) => {
      page.dialogs.confirmAnswers.push(false);
      await page.win.restoreData(fileEvent(FIXTURE));
      assert.deepEqual(page.dialogs.confirms, ['Se sustituirán 2 sueños de «Principal» por 1 del archivo.']);
      assert.deepEqual(host.batches, []);
      assert.deepEqual(plain(page.win.dreams), stored);

      page.dialogs.confirmAnswers.push(true);
      host.data.set('dj_default_dreams', '[{"id":"a"}]');
      await page.win.load();
      await page.win.restoreData(fileEvent(FIXTURE));
      assert.equal(page.dialogs.confirms[1], 'Se sustituirán 1 sueño de «Principal» por 1 del archivo.');
      assert.equal(host.batches.length, 1);
    }, { host });
  });

  test('a failed commit leaves the journal and the page as they were, and says so', async () => {
    const host = transactionalHost({ dj_profiles: '["default"]' });
    await withPage(null, async (page) => {
      host.failBatch = true;
      const before = JSON.stringify([page.win.dreams, page.win.symbols, page.win.cfg]);
      page.dialogs.confirmAnswers.push(true);
      await page.win.restoreData(fileEvent(JSON.stringify({ ...BACKUP, profile: 'Viajes' })));
      assert.equal(page.win.activeProfile, 'default');
      assert.equal(JSON.stringify([page.win.dreams, page.win.symbols, page.win.cfg]), before);
      assert.equal(host.data.get('dj_profiles'), '["default"]');
      assert.equal(host.data.has('dj_Viajes_dreams'), false);
      assert.equal(page.doc.getElementById('data-stat').textContent, 'No se pudo importar la copia (disco lleno). Tu diario no ha cambiado.');
    }, { host });
  });

  test('files that are not backups say so and change nothing', () =>
    withPage({}, async (page, host) => {
      const cases = [
        ['no es JSON', 'No se pudo leer el archivo.'],
        ['null', 'No se pudo leer el archivo.'],
        ['[{"id":"a"}]', 'El archivo no es una copia de Velune.'],
        ['7', 'El archivo no es una copia de Velune.'],
        ['"texto"', 'El archivo no es una copia de Velune.'],
        ['{"version":7}', 'El archivo no es una copia de Velune.']
      ];
      for (const [text, expected] of cases) {
        const writes = host.sets.length;
        const ev = fileEvent(text);
        await page.win.restoreData(ev);
        assert.equal(page.doc.getElementById('data-stat').textContent, expected, text);
        assert.equal(host.sets.length, writes, text);
        assert.equal(ev.target.value, '', 'the same file can be chosen again');
      }
    }));

  test('prototype members, non-records and bad identifiers are mended, nothing else', () =>
    withPage({}, async (page) => {
      const text = '{"profile":"default","dreams":[{"id":"x","title":"uno","__proto__":{"polluted":1},"extra":{"constructor":1,"ok":2}},' +
        '{"id":"x","title":"repetido"},{"title":"sin id"},{"id":""},{"id":7},5,"texto",null,[1]],' +
        '"people":[{"name":"madre","source":"default"},false],' +
        '"cfg":{"__proto__":{"polluted":1},"constructor":{"prototype":{"polluted":1}},"prototype":1,"sound":true,"trackUrls":{"delta":""}}}';
      await page.win.restoreData(fileEvent(text));
      const w = page.win;
      assert.equal(w.dreams.length, 5);
      assert.equal(w.dreams[0].id, 'x');
      assert.deepEqual(plain(Object.keys(w.dreams[0])), ['id', 'title', 'extra']);
      assert.deepEqual(plain(w.dreams[0].extra), { ok: 2 });
      const ids = w.dreams.map((d) => d.id);
      assert.equal(new Set(ids).size, 5);
      assert.ok(ids.slice(1).every((id) => typeof id === 'string' && id.length >= 30), ids.join());
      assert.deepEqual(plain(w.dreams.map((d) => d.title ?? null)), ['uno', 'repetido', 'sin id', null, null]);
      assert.equal(w.people.length, 1);
      assert.equal(Object.getPrototypeOf(w.cfg), w.Object.prototype);
      assert.equal(w.eval('({}).polluted'), undefined);
      assert.deepEqual(plain(w.cfg), { sound: true, trackUrls: { delta: '' }, links: {} });
    }));

  test('a file too large for any journal is refused before it is read', () =>
    withPage({}, async (page) => {
      let read = false;
      await page.win.restoreData({ target: { value: 'x', files: [{ name: 'x.json', size: 100 * 1024 * 1024, text: async () => { read = true; return '{}'; } }] } });
      assert.equal(read, false);
      assert.equal(page.doc.getElementById('data-stat').textContent, 'El archivo es demasiado grande para ser una copia de Velune.');
    }));
});

describe('settings screen', () => {
  test('the statistics line and the profile block count in Spanish', () =>
    withPage({}, async (page) => {
      const w = page.win;
      const cases = [
        [0, 0, 0, '0 sueños · 0 símbolos · 0 personajes', '0 sueños'],
        [1, 1, 1, '1 sueño · 1 símbolo · 1 personaje', '1 sueño'],
        [2, 16, 8, '2 sueños · 16 símbolos · 8 personajes', '2 sueños']
      ];
      for (const [d, s, p, stat, line] of cases) {
        w.dreams = Array.from({ length: d }, (_, i) => ({ id: 'd' + i }));
        w.symbols = Array.from({ length: s }, (_, i) => ({ name: 's' + i, source: 'custom' }));
        w.people = Array.from({ length: p }, (_, i) => ({ name: 'p' + i, source: 'custom' }));
        await w.renderAjustes();
        assert.equal(page.doc.getElementById('data-stat').textContent, stat);
        assert.equal(page.doc.querySelector('.profile-line').textContent, 'Perfil activo: Principal · ' + line);
      }
    }));

  test('the libraries sort in Spanish, tag their sources and name each remove button', () =>
    withPage({}, async (page) => {
      const w = page.win;
      w.symbols = [{ name: 'Ñu', source: 'custom' }, { name: 'agua', source: 'default' }, { name: 'nube', source: 'dict' }, { name: 'Agua', source: 'custom' }];
      w.renderLib();
      const rows = [...page.doc.querySelectorAll('#lib-list .libitem')];
      assert.deepEqual(rows.map((r) => r.querySelector('.n').textContent + ':' + r.querySelector('.src').textContent),
        ['agua:base', 'Agua:tuyo', 'nube:nota', 'Ñu:tuyo']);
      assert.deepEqual(rows.map((r) => r.querySelector('button').getAttribute('aria-label')), ['Borrar agua', 'Borrar Agua', 'Borrar nube', 'Borrar Ñu']);
      rows[0].querySelector('button').click();
      assert.deepEqual(w.symbols.map((s) => s.name), ['Ñu', 'nube'], 'every spelling of the name goes');

      const input = page.doc.getElementById('people-input');
      for (const typed of ['  Abuela  ', 'abuela', '   ']) {
        input.value = typed;
        w.addPeopleLib();
      }
      assert.equal(w.people.filter((p) => p.name.toLowerCase() === 'abuela').length, 1);
      assert.equal(input.value, '   ', 'a blank field is left alone');
    }));

  test('the maker\'s links show only when the build gives an address, and open in the browser', async () => {
    await withPage({}, async (page) => {
      await page.win.renderAjustes();
      assert.deepEqual(['maker-web-row', 'school-link', 'support-card'].map((id) => page.doc.getElementById(id).hidden), [true, true, true]);
    });
    const bridge = fakeBridge();
    await withPage({}, async (page) => {
      await page.win.renderAjustes();
      const doc = page.doc;
      assert.equal(doc.getElementById('maker-web').textContent, 'Escuela de ejemplo');
      assert.equal(doc.getElementById('school-link').hidden, false);
      assert.equal(doc.getElementById('donate-card').hidden, false);
      assert.equal(doc.getElementById('donate-paypal').hidden, true, 'a link without an address is not shown');
      assert.equal(doc.getElementById('support-card').hidden, false);
      doc.getElementById('donate-card').click();
      assert.deepEqual(bridge.opened, ['https://example.org/donar']);
    }, {
      before: (win) => {
        win.__HOST__ = bridge;
        win.VELUNE_LINKS = { web: 'https://example.org/', webName: 'Escuela de ejemplo', school: 'https://example.org/escuela', card: 'https://example.org/donar', paypal: 'javascript:alert(1)' };
      }
    });
  });
});

describe('symbol notes', () => {
  test('a line splits at its first comma, and only there', () =>
    withPage({}, async (page) => {
      const cases = [
        ['agua, fuente de vida, y de calma', ['agua', ' fuente de vida, y de calma']],
        ['espejo', null],
        [' , nota', [' ', ' nota']],
        ['luz,', ['luz', '']],
        ['"a,b",c', ['"a', 'b",c']]
      ];
      for (const [line, expected] of cases) assert.deepEqual(plain(page.win.parseCSVline(line)), expected, line);
    }));

  const files = [
    { name: 'CSV lines', file: 'notas.csv', text: 'agua, fuente de vida, y de calma\r\nespejo\n , nota\nluz,\nNube, lo que pasa', stat: '2 notas añadidas.',
      expect: { agua: ['fuente de vida, y de calma', 'default'], Nube: ['lo que pasa', 'dict'] } },
    { name: 'a JSON record updates an existing name in any case', file: 'n.json', text: '{"Agua":"lo que fluye","__proto__":"x","constructor":"y"}', stat: '1 nota añadida.',
      expect: { agua: ['lo que fluye', 'default'] } },
    { name: 'JSON list elements, under any of their member names', file: 'n.json',
      text: '[{"simbolo":"bosque","evocacion":"lo salvaje"},{"name":"Mar","significado":"lo hondo"},{"symbol":"","name":"luz","nota":"claridad"},{"name":"nada"},5,null]',
      stat: '3 notas añadidas.', expect: { bosque: ['lo salvaje', 'default'], Mar: ['lo hondo', 'dict'], luz: ['claridad', 'default'] } },
    { name: 'a broken .json file is not read as lines', file: 'n.json', text: 'agua, no', stat: 'No se pudo leer el archivo.', expect: {} },
    { name: 'broken JSON in a .csv file is not read as lines either', file: 'n.csv', text: '{"agua": "x", ', stat: 'No se pudo leer el archivo.', expect: {} },
    { name: 'JSON that is neither list nor record gives nothing', file: 'n.txt', text: '42', stat: '0 notas añadidas.', expect: {} }
  ];
  for (const c of files) {
    test(c.name, () =>
      withPage({}, async (page, host) => {
        const before = page.win.symbols.length;
        const ev = fileEvent(c.text, c.file);
        await page.win.importDict(ev);
        assert.equal(page.doc.getElementById('dict-stat').textContent, c.stat);
        assert.equal(ev.target.value, '');
        const stored = JSON.parse(host.data.get('dj_default_symbols'));
        for (const [name, [evoc, source]] of Object.entries(c.expect)) {
          assert.deepEqual(stored.filter((s) => s.name === name).map((s) => [s.evoc, s.source]), [[evoc, source]], name);
        }
        const added = Object.keys(c.expect).filter((n) => !page.global('DEFAULT_SYMS').includes(n.toLowerCase())).length;
        assert.equal(stored.length, before + added);
      }));
  }

  test('pasted lines: success empties the box, a failed save keeps it and says so', () =>
    withPage({}, async (page, host) => {
      const box = page.doc.getElementById('dict-paste');
      box.value = 'bosque, lo salvaje\nsin coma';
      await page.win.importDictPaste();
      assert.equal(page.doc.getElementById('dict-stat').textContent, '1 nota añadida.');
      assert.equal(box.value, '');

      host.failWrites = true;
      box.value = 'agua, lo que fluye';
      await page.win.importDictPaste();
      assert.equal(page.doc.getElementById('dict-stat').textContent, 'No se pudieron guardar las notas: siguen solo en esta sesión. Inténtalo de nuevo.');
      assert.equal(box.value, 'agua, lo que fluye');
    }));
});

describe('profile operations', () => {
  // A store whose reads of one key wait until the test lets them through.
  function gatedHost(initial, gatedKey) {
    const host = fakeHostStorage(initial);
    const get = host.get;
    host.gate = null;
    host.get = (key) => {
      if (key !== gatedKey) return get(key);
      return new Promise((resolve) => { host.gate = () => resolve(get(key)); });
    };
    return host;
  }
  const journal = {
    dj_profiles: '["default","Viajes"]',
    dj_default_dreams: '[{"id":"casa-1"}]',
    dj_Viajes_dreams: '[{"id":"viaje-1"},{"id":"viaje-2"}]'
  };

  test('a switch asked for while another runs waits for it; no list is mixed or emptied', async () => {
    const host = gatedHost(journal, 'dj_Viajes_dreams');
    await withPage(null, async (page) => {
      const w = page.win;
      const first = w.switchProfile('Viajes');
      await settle();
      const save = w.saveDreams();
      const second = w.switchProfile('default');
      await settle();
      assert.equal(w.activeProfile, 'Viajes', 'the second switch has not started');
      host.gate();
      await Promise.all([first, second, save]);
      await settle();
      assert.equal(w.activeProfile, 'default');
      assert.deepEqual(plain(w.dreams.map((d) => d.id)), ['casa-1']);
      // The save waited for the whole profile: it wrote Viajes's full list.
      const dreamWrites = host.sets.filter(([k]) => k.endsWith('_dreams'));
      assert.deepEqual(dreamWrites, [['dj_Viajes_dreams', journal.dj_Viajes_dreams]]);
    }, { host });
  });

  test('a load superseded by a switch drops what it read', async () => {
    const host = gatedHost({ ...journal, dj_active_profile: 'Viajes' }, 'dj_Viajes_dreams');
    await withPage(null, async (page) => {
      // The start routine's load of Viajes is held at its dreams.
      const w = page.win;
      assert.equal(typeof host.gate, 'function');
      await w.switchProfile('default');
      host.gate();
      await settle(12);
      assert.equal(w.activeProfile, 'default');
      assert.deepEqual(plain(w.dreams.map((d) => d.id)), ['casa-1']);
    }, { host });
  });

  test('the active chip does nothing; another chip switches and detaches the editor', () =>
    withPage(journal, async (page, host) => {
      const w = page.win;
      await w.renderProfilesUI();
      const chips = () => [...page.doc.querySelectorAll('.profile-chip')];
      assert.deepEqual(chips().map((c) => [c.textContent, c.getAttribute('aria-pressed')]), [['Principal· activo', 'true'], ['Viajes', 'false']]);
      w.openEditor('casa-1');
      assert.equal(w.editing, 'casa-1');
      const writes = host.sets.length;
      chips()[0].click();
      await settle();
      assert.equal(host.sets.filter(([k]) => k !== 'dj_draft').length, writes, 'the active chip writes nothing');
      assert.equal(w.editing, 'casa-1');
      chips()[1].click();
      await settle(12);
      assert.equal(w.activeProfile, 'Viajes');
      assert.equal(w.editing, null, 'the editor no longer points at the other profile\'s dream');
      assert.equal(page.doc.getElementById('del-btn').hidden, true);
      assert.deepEqual(chips().map((c) => c.getAttribute('aria-pressed')), ['false', 'true']);
      assert.equal(page.doc.querySelector('.profile-del').textContent, 'Borrar perfil «Viajes»');
    }));
});
