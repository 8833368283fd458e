'use strict';
// Automatic copies on the settings screen, and the copies the journal store
// asks for before an import and before a profile is deleted: what is listed
// and how, the restore with its question and its note after the reload, and
// every failure leaving the journal as it was.

const { describe, test } = require('node:test');
const assert = require('node:assert/strict');
const { fakeHostStorage, settle, withPage } = require('./helpers');

const plain = (v) => JSON.parse(JSON.stringify(v));

// The host's store with its copies: `calls` records every operation in order,
// `fail` names operations that reject with the host's own kind of text.
function hostWithCopies(initial = {}, copies = []) {
  const host = fakeHostStorage(initial);
  host.copies = copies.slice();
  host.calls = [];
  host.fail = {};
  const set = host.set;
  host.set = (key, value) => {
    host.calls.push(['set', key]);
    return set(key, value);
  };
  const del = host.delete;
  host.delete = (key) => {
    host.calls.push(['delete', key]);
    return del(key);
  };
  const answer = (op, value) => {
    if (host.fail[op]) return Promise.reject(new Error(host.fail[op]));
    return Promise.resolve(value());
  };
  host.snapshot = (reason) => {
    host.calls.push(['snapshot', reason]);
    return answer('snapshot', () => ({ name: 'nueva-' + reason, date: '2026-12-16T10:00:00', reason, dreams: 0 }));
  };
  host.listSnapshots = () => answer('listSnapshots', () => plain(host.copies));
  host.restoreSnapshot = (name) => {
    host.calls.push(['restoreSnapshot', name]);
    return answer('restoreSnapshot', () => ({ undo: { name: 'deshacer', date: '2026-12-16T11:05:00', reason: 'restauracion', dreams: 3 } }));
  };
  return host;
}

const COPIES = [
  { name: 'b-2026-12-16-0930.sqlite3', date: '2026-12-16T09:30:00', reason: 'diaria', dreams: 12 },
  { name: "c'rara\"</p><img src=x onerror=alert(1)>", date: '2026-12-01T23:05:41', reason: 'importacion', dreams: 1 },
  { name: 'p.sqlite3', date: '2026-11-30T00:00:00', reason: 'perfil', dreams: 0 },
  { name: 'r.sqlite3', date: '2025-02-28T07:01:00', reason: 'restauracion', dreams: 2 },
];

async function openSettings(page) {
  page.win.go('ajustes');
  await settle();
}

const rows = (page) => [...page.doc.querySelectorAll('#snapshots-list .snap-row')].map((r) => ({
  date: r.querySelector('.snap-date').textContent,
  meta: r.querySelector('.snap-meta').textContent,
  label: r.querySelector('button').getAttribute('aria-label'),
}));
const listText = (page) => page.doc.getElementById('snapshots-list').textContent;
const text = (page, id) => page.doc.getElementById(id).textContent;

describe('the list of automatic copies', () => {
  test('each copy shows its date in Spanish, its reason and its dreams, newest first as the host gives them', async () => {
    await withPage(null, async (page) => {
      await openSettings(page);
      assert.deepEqual(rows(page), [
        { date: 'miércoles, 16 de diciembre de 2026, 09:30', meta: 'Copia diaria · 12 sueños',
          label: 'Restaurar la copia del miércoles, 16 de diciembre de 2026, 09:30 (Copia diaria, 12 sueños)' },
        { date: 'martes, 1 de diciembre de 2026, 23:05', meta: 'Antes de importar · 1 sueño',
          label: 'Restaurar la copia del martes, 1 de diciembre de 2026, 23:05 (Antes de importar, 1 sueño)' },
        { date: 'lunes, 30 de noviembre de 2026, 00:00', meta: 'Antes de eliminar un perfil · 0 sueños',
          label: 'Restaurar la copia del lunes, 30 de noviembre de 2026, 00:00 (Antes de eliminar un perfil, 0 sueños)' },
        { date: 'viernes, 28 de febrero de 2025, 07:01', meta: 'Antes de restaurar · 2 sueños',
          label: 'Restaurar la copia del viernes, 28 de febrero de 2025, 07:01 (Antes de restaurar, 2 sueños)' },
      ]);
      assert.equal(page.doc.querySelector('#snapshots-list img'), null, 'a hostile name stays text');
    }, { host: hostWithCopies({}, COPIES) });
  });

  test('no copies, no host, a failing list, and answers that are not copies', async () => {
    const cases = [
      ['an empty list', hostWithCopies({}, []), 'Aún no hay ninguna copia automática guardada en este equipo.'],
      ['outside the desktop app', fakeHostStorage(), 'Las copias automáticas solo las hace la aplicación de escritorio de Velune. Aquí, guarda tu diario con «Descargar copia».'],
      ['a failing list', Object.assign(hostWithCopies({}, COPIES), { fail: { listSnapshots: 'El diario no se puede usar: la carpeta es de solo lectura' } }),
        'No se pudo leer la lista de copias: El diario no se puede usar: la carpeta es de solo lectura'],
      ['entries without a name', hostWithCopies({}, [null, 7, { date: '2026-01-01T00:00:00' }]), 'Aún no hay ninguna copia automática guardada en este equipo.'],
    ];
    for (const [what, host, expected] of cases) {
      await withPage(null, async (page) => {
        await openSettings(page);
        assert.equal(listText(page), expected, what);
        assert.equal(page.doc.querySelectorAll('#snapshots-list button').length, 0, what);
      }, { host });
    }
  });

  test('an odd date or count is shown as it came, never as a wrong day', async () => {
    const host = hostWithCopies({}, [
      { name: 'x', date: '2026-02-30T10:00:00', reason: 'otra', dreams: 'muchos' },
      { name: 'y', date: 'ayer', reason: 'diaria', dreams: 5 },
    ]);
    await withPage(null, async (page) => {
      await openSettings(page);
      assert.deepEqual(rows(page).map((r) => [r.date, r.meta]), [
        ['2026-02-30T10:00:00', 'Copia · 0 sueños'],
        ['ayer', 'Copia diaria · 5 sueños'],
      ]);
    }, { host });
  });

  test('a slow answer does not overwrite a later one', async () => {
    const host = hostWithCopies({}, []);
    const answers = [];
    host.listSnapshots = () => new Promise((resolve) => answers.push(resolve));
    await withPage(null, async (page) => {
      await openSettings(page);
      await openSettings(page);
      const box = page.doc.getElementById('snapshots-list');
      assert.equal(box.getAttribute('aria-busy'), 'true', 'the list says it is being read');
      answers[1]([COPIES[0]]);
      await settle();
      answers[0]([]);
      await settle();
      assert.equal(rows(page).length, 1);
      assert.equal(box.hasAttribute('aria-busy'), false);
    }, { host });
  });
});

describe('restoring a copy', () => {
  const restoreButton = (page, i) => page.doc.querySelectorAll('#snapshots-list .snap-restore')[i];

  test('the question names the copy; declining asks nothing of the host', async () => {
    const host = hostWithCopies({}, COPIES);
    await withPage(null, async (page) => {
      await openSettings(page);
      restoreButton(page, 0).click();
      await settle();
      assert.deepEqual(page.dialogs.confirms, [
        '¿Restaurar la copia del miércoles, 16 de diciembre de 2026, 09:30, con 12 sueños?\n\n' +
        'Tu diario volverá a estar como en ese momento, en todos sus perfiles. Velune copiará primero tu diario tal como está ahora ' +
        '(aparecerá como «Antes de restaurar»), así que podrás volver atrás restaurando esa copia.',
      ]);
      assert.deepEqual(host.calls.filter((c) => c[0] === 'restoreSnapshot'), []);
      assert.deepEqual(page.navigations, []);
    }, { host });
  });

  test('an accepted restore asks for the exact copy, reloads, and says after the reload how to undo it', async () => {
    const host = hostWithCopies({}, COPIES);
    let note;
    await withPage(null, async (page) => {
      await openSettings(page);
      page.dialogs.confirmAnswers.push(true);
      restoreButton(page, 1).click();
      await settle();
      assert.deepEqual(host.calls.filter((c) => c[0] === 'restoreSnapshot'), [['restoreSnapshot', COPIES[1].name]]);
      assert.equal(page.navigations.length, 1, 'the page reloads');
      note = page.win.sessionStorage.getItem('velune_copia_restaurada');
      assert.ok(note);
    }, { host });

    // The reloaded page.
    await withPage(null, async (page) => {
      const expected = 'Se restauró la copia del martes, 1 de diciembre de 2026, 23:05. Si no era lo que buscabas, ' +
        'restaura la copia «Antes de restaurar» del miércoles, 16 de diciembre de 2026, 11:05 para deshacer el cambio.';
      await openSettings(page);
      assert.equal(text(page, 'snapshots-note'), expected);
      assert.equal(page.win.sessionStorage.getItem('velune_copia_restaurada'), null, 'told once');
      assert.ok(page.doc.getElementById('start-notices').textContent.includes(expected), 'told above every screen too');
    }, { host: hostWithCopies({}, COPIES), before: (win) => win.sessionStorage.setItem('velune_copia_restaurada', note) });
  });

  test('a failed restore says why, does not reload, and leaves the list usable', async () => {
    const host = hostWithCopies({}, COPIES);
    host.fail.restoreSnapshot = 'No se pudo restaurar la copia: está dañada';
    await withPage(null, async (page) => {
      await openSettings(page);
      page.dialogs.confirmAnswers.push(true);
      restoreButton(page, 0).click();
      await settle();
      assert.equal(text(page, 'snapshots-stat'), 'No se pudo restaurar la copia: está dañada', 'the host\'s text, said once');
      assert.deepEqual(page.navigations, []);
      assert.equal(page.win.sessionStorage.getItem('velune_copia_restaurada'), null);
      assert.equal(restoreButton(page, 0).disabled, false);
    }, { host });
  });

  test('a save asked for while the copy is put back never lands on the restored journal', async () => {
    const host = hostWithCopies({}, COPIES);
    let finish;
    host.restoreSnapshot = (name) => {
      host.calls.push(['restoreSnapshot', name]);
      return new Promise((resolve) => { finish = () => resolve({ undo: { date: '2026-12-16T11:05:00' } }); });
    };
    await withPage(null, async (page) => {
      await openSettings(page);
      page.dialogs.confirmAnswers.push(true);
      restoreButton(page, 0).click();
      await settle();
      assert.equal(text(page, 'snapshots-stat'), 'Restaurando la copia…');
      assert.ok([...page.doc.querySelectorAll('#snapshots-list .snap-restore')].every((b) => b.disabled));
      page.win.dreams.push({ id: 'tarde', date: '2026-12-16', title: 'Escrito durante la restauración' });
      page.win.saveDreams();
      await settle();
      finish();
      await settle();
      assert.equal(page.navigations.length, 1);
      const restoredAt = host.calls.findIndex((c) => c[0] === 'restoreSnapshot');
      assert.deepEqual(host.calls.slice(restoredAt + 1).filter((c) => c[1] === 'dj_default_dreams'), []);
    }, { host });
  });
});

describe('copies made before an import and before a profile deletion', () => {
  const file = (value) => {
    const t = JSON.stringify(value);
    return { target: { value: 'copia.json', files: [{ name: 'copia.json', size: Buffer.byteLength(t), text: async () => t }] } };
  };
  const BACKUP = { version: 7, profile: 'default', dreams: [{ id: 'n', date: '2026-01-02', title: 'Nuevo' }], symbols: [], people: [], reference: [], cfg: {} };
  const OLD = [{ id: 'o', date: '2026-01-01', title: 'Antiguo' }];

  test('an import copies the journal after the questions and before the first write', async () => {
    const host = hostWithCopies({ dj_default_dreams: JSON.stringify(OLD) });
    await withPage(null, async (page) => {
      host.calls.length = 0;
      page.dialogs.confirmAnswers.push(false);
      await page.win.restoreData(file(BACKUP));
      assert.deepEqual(host.calls, [], 'a declined import copies nothing');

      page.dialogs.confirmAnswers.push(true);
      await page.win.restoreData(file(BACKUP));
      assert.deepEqual(host.calls[0], ['snapshot', 'importacion']);
      assert.ok(host.calls.length > 1 && host.calls.slice(1).every((c) => c[0] === 'set'));
      assert.deepEqual(plain(page.win.dreams).map((d) => d.title), ['Nuevo']);
    }, { host });
  });

  test('an import whose copy fails stops with nothing written', async () => {
    const host = hostWithCopies({ dj_default_dreams: JSON.stringify(OLD) });
    host.fail.snapshot = 'No se pudo hacer la copia automática del diario: el disco está lleno';
    await withPage(null, async (page) => {
      host.calls.length = 0;
      page.dialogs.confirmAnswers.push(true);
      await page.win.restoreData(file(BACKUP));
      assert.deepEqual(host.calls, [['snapshot', 'importacion']]);
      assert.equal(text(page, 'data-stat'),
        'No se importó la copia de seguridad. No se pudo hacer la copia automática del diario: el disco está lleno. Tu diario no ha cambiado.');
      assert.deepEqual(plain(page.win.dreams), OLD);
      assert.equal(host.data.get('dj_default_dreams'), JSON.stringify(OLD));
    }, { host });
  });

  test('a profile deletion copies the journal after the typed name and before anything is deleted', async () => {
    const initial = { dj_profiles: '["default","Viajes"]', dj_active_profile: 'Viajes', dj_Viajes_dreams: JSON.stringify(OLD) };
    const cases = [
      ['a wrong name', 'viajes', {}, [], 'Acción cancelada. El nombre introducido no coincide.'],
      ['a failed copy', 'Viajes', { snapshot: 'No se pudo hacer la copia automática del diario: está dañada' }, [['snapshot', 'perfil']],
        'No se ha eliminado el perfil «Viajes». No se pudo hacer la copia automática del diario: está dañada. Tus sueños siguen como estaban.'],
    ];
    for (const [what, typed, fail, calls, alert] of cases) {
      const host = hostWithCopies(initial);
      host.fail = fail;
      await withPage(null, async (page) => {
        host.calls.length = 0;
        page.dialogs.confirmAnswers.push(true);
        page.dialogs.promptAnswers.push(typed);
        await page.win.deleteProfile('Viajes');
        assert.deepEqual(host.calls, calls, what);
        assert.deepEqual(page.dialogs.alerts, [alert], what);
        assert.equal(host.data.get('dj_Viajes_dreams'), JSON.stringify(OLD), what);
        assert.equal(host.data.get('dj_profiles'), '["default","Viajes"]', what);
        assert.equal(page.win.activeProfile, 'Viajes', what);
      }, { host });
    }

    const host = hostWithCopies(initial);
    await withPage(null, async (page) => {
      host.calls.length = 0;
      page.dialogs.confirmAnswers.push(true);
      page.dialogs.promptAnswers.push('Viajes');
      await page.win.deleteProfile('Viajes');
      assert.deepEqual(host.calls[0], ['snapshot', 'perfil']);
      assert.equal(host.data.has('dj_Viajes_dreams'), false);
      assert.equal(page.win.activeProfile, 'default');
    }, { host });
  });
});
