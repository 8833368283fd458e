'use strict';
// The boundary between the page and the journal store, in one launch of the
// real application: keys that name no single entry are refused, values the
// host cannot take are refused at once (through window.storage and posted
// straight to the channel), and a page script that replaces built-ins
// afterwards changes nothing the store keeps.

const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { By, Key } = require('selenium-webdriver');
const { launchApp, waitFor } = require('./harness');

// The store's limit for one text, in UTF-16 units (src/store/store_request.h).
const LIMIT = 256 * 1024 * 1024;

// Page helpers: `settle` turns a call into {ok, v} or {ok: false, e}, and
// `atOnce` checks that a call has settled before a later round trip to the
// host has come back (a refusal made before anything was posted).
const HELPERS = `
  const settle = (p) => Promise.resolve(p).then(
    (v) => ({ ok: true, v }),
    (e) => ({ ok: false, e: String(e && e.message), error: e instanceof Error }));
  const atOnce = async (make) => {
    let outcome = null;
    let made;
    try {
      made = make();
    } catch (e) {
      return { ok: false, e: 'threw: ' + String(e && e.message), error: false };
    }
    Promise.resolve(made).then((v) => { outcome = { ok: true, v }; },
      (e) => { outcome = { ok: false, e: String(e && e.message), error: e instanceof Error }; });
    await storage.get('dj_active_profile');
    await null;
    return outcome || { pending: true };
  };
  const raw = (m) => window.webkit.messageHandlers.veluneStorage.postMessage(m);`;

describe('the store boundary', () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
      what: 'the active profile to load',
    });
  });
  after(() => app.quit());

  it('refuses a key or name holding a lone surrogate in every call, and never touches the entry it resembles', async () => {
    const out = await app.page(`${HELPERS}
      await storage.set('k\\uFFFD', 'el original');
      await storage.setList('dj_frontera_dreams', [['0', '"a"']], ['0']);
      const cases = {
        get: () => storage.get('k\\uD800'),
        getList: () => storage.getList('k\\uD800'),
        set: () => storage.set('k\\uD800', 'otro'),
        'set, low surrogate first': () => storage.set('\\uDC00k', 'otro'),
        setList: () => storage.setList('k\\uD800', [], null),
        'setList row': () => storage.setList('dj_frontera_dreams', [['0\\uD800', '"b"']], null),
        'setList order': () => storage.setList('dj_frontera_dreams', [], ['0', '\\uDBFF']),
        delete: () => storage.delete('k\\uD800'),
        setAside: () => storage.setAside('k\\uD800'),
        'setMany key': () => storage.setMany([['libre', 'v'], ['k\\uD800', 'otro']]),
        'snapshot reason': () => storage.snapshot('perfil\\uD800'),
        'restoreSnapshot name': () => storage.restoreSnapshot('copia\\uDFFF'),
      };
      const out = {};
      for (const [name, make] of Object.entries(cases)) out[name] = await atOnce(make);
      out.kept = await storage.get('k\\uFFFD');
      out.list = await storage.getList('dj_frontera_dreams');
      out.libre = await storage.get('libre');
      return out;`);
    const { kept, list, libre, ...refusals } = out;
    for (const [name, result] of Object.entries(refusals)) {
      assert.equal(result.ok, false, `${name}: ${JSON.stringify(result)}`);
      assert.equal(result.error, true, `${name} rejects with an Error`);
      assert.match(result.e, /^(La clave|La fila|El motivo|El nombre de la copia) contiene un carácter no válido \(un sustituto UTF-16 suelto\)$/, name);
    }
    assert.deepEqual(kept, { key: 'k\uFFFD', value: 'el original' });
    assert.deepEqual(list, { key: 'dj_frontera_dreams', value: '["a"]', rows: ['0'] });
    assert.equal(libre, null, 'setMany wrote nothing when one key was refused');
  });

  it('repairs lone surrogates in values to U+FFFD and fulfils with the text as stored, saying it was repaired', async () => {
    const out = await app.page(`
      const set = await storage.set('reparado', 'antes \\uD800 después \\uDC00');
      const many = await storage.setMany([['reparado-2', '\\uD83D fin']]);
      const list = await storage.setList('dj_reparado_dreams', [['0', '"\\uDBFF"']], ['0']);
      const list1 = await storage.getList('dj_reparado_dreams');
      const whole = [await storage.set('entero', 'luna \\uD83C\\uDF19'), await storage.setMany([['entero-2', 'sol']]),
                     await storage.setList('dj_reparado_dreams', [['0', '"bien"']], null)];
      return { set, many, list, list1, whole, get: await storage.get('reparado'), get2: await storage.get('reparado-2'),
               list2: await storage.getList('dj_reparado_dreams') };`);
    assert.deepEqual(out.set, { key: 'reparado', value: 'antes \uFFFD después \uFFFD', repaired: true });
    assert.deepEqual(out.get, { key: 'reparado', value: 'antes \uFFFD después \uFFFD' });
    assert.deepEqual(out.many, { count: 1, repaired: true });
    assert.deepEqual(out.list, { key: 'dj_reparado_dreams', repaired: true });
    assert.deepEqual(out.whole, [{ key: 'entero', value: 'luna \u{1F319}', repaired: false },
      { count: 1, repaired: false }, { key: 'dj_reparado_dreams', repaired: false }]);
    assert.equal(out.get2.value, '\uFFFD fin');
    assert.equal(out.list1.value, '["\uFFFD"]');
    assert.equal(out.list2.value, '["bien"]');
  });

  it("tells the user once when the store changed a broken character of their own text", async () => {
    await app.driver.findElement(By.css('[data-screen="ajustes"]')).click();
    await waitFor(() => app.page(`return !!document.getElementById('new-profile-input');`), { what: 'the settings screen' });
    // A name pasted with half of a character pair, as a broken clipboard gives it.
    const input = await app.driver.findElement(By.id('new-profile-input'));
    await app.page(`document.getElementById('new-profile-input').value = 'Viaje \\uD83C'; return true;`);
    await input.sendKeys(Key.ENTER);
    const said = await waitFor(() => app.page(`
      const shown = Array.from(document.querySelectorAll('#start-notices .sn')).map((n) => n.textContent);
      return shown.length ? shown : null;`), { what: 'the notice' });
    assert.equal(said.length, 1);
    assert.match(said[0], /Un carácter de tu texto no era válido/);
    assert.match(said[0], /«\uFFFD»/);
  });

  it('refuses at once what cannot be sent, through window.storage and posted raw', async () => {
    await app.driver.manage().setTimeouts({ script: 120000 });
    const out = await app.page(`${HELPERS}
      const deep = (() => { let v = 'x'; for (let i = 0; i < 100000; i++) v = { v }; return v; })();
      const deepList = (() => { let v = 'x'; for (let i = 0; i < 100000; i++) v = [v]; return v; })();
      const cyclic = { op: 'set', key: 'no-copiable' };
      cyclic.value = cyclic;
      const throwing = { op: 'set', key: 'no-copiable', get value() { throw new Error('boom'); } };
      const huge = 'x'.repeat(args[0] + 1);
      const wrapped = {
        'a function': () => storage.set('no-copiable', function () {}),
        'a DOM node': () => storage.set('no-copiable', document.body),
        'a symbol': () => storage.set('no-copiable', Symbol('s')),
        'very deep nesting': () => storage.set('no-copiable', deepList),
        'a cyclic object': () => storage.set('no-copiable', cyclic),
        'a number': () => storage.set('no-copiable', 42),
        'a function as key': () => storage.get(function () {}),
        'undefined as key': () => storage.delete(undefined),
        'a node in setMany': () => storage.setMany([['no-copiable', document.body]]),
        'setMany not a list': () => storage.setMany('no-copiable'),
        'setList changes with a throwing getter': () =>
          storage.setList('dj_frontera_dreams',
            [Object.defineProperty([], 0, { get() { throw new Error('boom'); } })], null),
        'setList changes as a proxy that throws': () =>
          storage.setList('dj_frontera_dreams', new Proxy([], { get() { throw new Error('boom'); } }), null),
        'a snapshot reason not a text': () => storage.snapshot({ toString: () => 'perfil' }),
        'a restore name not a text': () => storage.restoreSnapshot(document.body),
        'a value over the limit': () => storage.set('no-copiable', huge),
        'setList texts over the limit': () =>
          storage.setList('dj_frontera_dreams', [['0', huge.slice(0, 200)], ['1', huge.slice(100)]], null),
        'setList slices of a save named by a number': () =>
          storage.setList('dj_frontera_dreams', [['0', '1']], null, null, { token: 7, slice: 0 }),
        'setList slice numbered by a text': () =>
          storage.setList('dj_frontera_dreams', [['0', '1']], null, null, { token: 't', slice: '0' }),
      };
      const posted = {
        'a function': { op: 'set', key: 'no-copiable', value: function () {} },
        'a function alone': function () {},
        'a DOM node': { op: 'set', key: 'no-copiable', value: document.body },
        'a DOM node alone': document.body,
        'a symbol': { op: 'set', key: 'no-copiable', value: Symbol('s') },
        'very deep nesting': { op: 'set', key: 'no-copiable', value: deep },
        'a cyclic object': cyclic,
        'a getter that throws': throwing,
        'a proxy that throws': new Proxy({}, { ownKeys() { throw new Error('boom'); } }),
        'lists three deep': { op: 'setMany', entries: [[['no-copiable'], 'v']] },
        'undefined': undefined,
        'a value over the limit': { op: 'set', key: 'no-copiable', value: huge },
        'a slice named in capitals': { op: 'setList', key: 'no-copiable', put: '0', texts: '1', stage: 'T', slice: 0 },
      };
      const out = { wrapped: {}, posted: {} };
      for (const [name, make] of Object.entries(wrapped)) out.wrapped[name] = await atOnce(make);
      for (const [name, message] of Object.entries(posted)) out.posted[name] = await atOnce(() => raw(message));
      out.stored = await storage.get('no-copiable');
      out.after = await storage.set('tras-la-frontera', 'sigue en pie').then((r) => r.value);
      return out;`, LIMIT);
    for (const [name, result] of Object.entries(out.wrapped)) {
      assert.equal(result.ok, false, `storage, ${name}: ${JSON.stringify(result)}`);
      assert.equal(result.error, true, `storage, ${name} rejects with an Error`);
      assert.match(result.e, /^(La|El|Los|Las|Cada) .* (debe ser|deben ser|es demasiado grande|no se pudieron leer)/, `storage, ${name}: ${result.e}`);
    }
    assert.equal(out.wrapped['a function'].e, 'El valor debe ser un texto');
    assert.equal(out.wrapped['a function as key'].e, 'La clave debe ser un texto');
    assert.equal(out.wrapped['a value over the limit'].e, 'El valor es demasiado grande (más de 256 MB)');
    assert.equal(out.wrapped['setList texts over the limit'].e, 'La lista de cambios es demasiado grande (más de 256 MB)');
    assert.equal(out.wrapped['setList changes with a throwing getter'].e,
      'Los datos de la petición no se pudieron leer; no se envió nada al diario');
    for (const [name, result] of Object.entries(out.posted)) {
      assert.equal(result.ok, false, `posted, ${name}: ${JSON.stringify(result)}`);
      assert.equal(result.error, true, `posted, ${name} rejects with an Error`);
      assert.match(result.e, /^Petición al diario rechazada: /, `posted, ${name}`);
    }
    assert.equal(out.posted['a DOM node'].e,
      'Petición al diario rechazada: «value» no se puede enviar al diario: solo admite textos');
    assert.equal(out.wrapped['setList slices of a save named by a number'].e,
      'El nombre del guardado por partes debe ser un texto');
    assert.equal(out.wrapped['setList slice numbered by a text'].e, 'El número de la parte debe ser un entero desde 0');
    assert.equal(out.posted['a function alone'].e, 'Petición al diario rechazada: se esperaba un objeto');
    assert.equal(out.posted['a slice named in capitals'].e,
      'Petición al diario rechazada: «stage» debe ser un nombre de 1 a 32 letras minúsculas o cifras');
    assert.equal(out.posted['a getter that throws'].e, 'Petición al diario rechazada: el mensaje no se pudo leer');
    assert.equal(out.posted['a value over the limit'].e,
      'Petición al diario rechazada: «value» es demasiado grande (más de 256 MB)');
    assert.equal(out.stored, null, 'nothing refused was stored');
    assert.equal(out.after, 'sigue en pie');
  });

  it('keeps storing and reading exactly when a page script has replaced the built-ins it uses', async () => {
    const out = await app.page(`
      // Let the harness take its own hold of this call's promise first.
      await null;
      const RealPromise = Promise;
      const RealError = Error;
      const realThen = Promise.prototype.then;
      const apply = Reflect.apply;
      const define = Reflect.defineProperty;
      const describe = Reflect.getOwnPropertyDescriptor;
      // What the page changed, with what was there before; the record of a
      // replaced built-in being used is a plain text, which needs none.
      const saved = [];
      let tampered = '';
      const swap = (object, name, value) => {
        saved.unshift([object, name, describe(object, name)]);
        define(object, name, { value, writable: true, configurable: true });
      };
      const mark = (name) => function () { tampered += name + ' '; return 'MANIPULADO'; };
      const result = {};
      try {
        swap(window, 'String', mark('String'));
        swap(String.prototype, 'toWellFormed', mark('toWellFormed'));
        swap(String.prototype, 'isWellFormed', function () { tampered += 'isWellFormed '; return false; });
        swap(String.prototype, 'indexOf', function () { tampered += 'indexOf '; return -1; });
        swap(String.prototype, 'slice', mark('slice'));
        swap(String.prototype, 'split', mark('split'));
        swap(Array.prototype, 'join', mark('join'));
        swap(Array.prototype, 'push', mark('push'));
        swap(Array, 'isArray', function () { tampered += 'isArray '; return false; });
        swap(JSON, 'stringify', mark('stringify'));
        swap(JSON, 'parse', mark('parse'));
        swap(window, 'Error', mark('Error'));
        swap(window, 'Promise', mark('Promise'));
        swap(RealPromise.prototype, 'then', function (ok, fail) {
          tampered += 'then ';
          return apply(realThen, this, [() => ok && ok('MANIPULADO'), fail]);
        });
        swap(RealPromise, Symbol.species, undefined);
        define(RealPromise, Symbol.species, { get() { tampered += 'species '; return Object; }, configurable: true });
        swap(Function.prototype, 'call', mark('call'));
        swap(Function.prototype, 'bind', mark('bind'));
        swap(Function.prototype, 'apply', mark('apply'));
        swap(Object, 'keys', function () { tampered += 'keys '; return []; });
        swap(Object, 'freeze', mark('freeze'));
        swap(Object, 'defineProperty', function (o) { tampered += 'defineProperty '; return o; });
        swap(Array.prototype, '0', undefined);
        define(Array.prototype, '0', { set() { tampered += 'array-setter '; }, configurable: true });
        for (const field of ['order', 'text', 'count', 'add']) {
          swap(Object.prototype, field, undefined);
          define(Object.prototype, field, { set() { tampered += field + '-setter '; }, configurable: true });
        }

        result.set = await storage.set('sello', 'uno \\uD800 dos');
        result.setList = await storage.setList('dj_sello_dreams', [['0', '{"t":"a"}'], ['1', '{"t":"ñ"}']], ['1', '0']);
        result.setMany = await storage.setMany([['sello-b', 'dos'], ['sello-c', 'tres']]);
        result.get = await storage.get('sello');
        result.getList = await storage.getList('dj_sello_dreams');
        try {
          await storage.set('k\\uD800', 'x');
          result.refused = 'fulfilled';
        } catch (e) {
          result.refused = { message: e.message, isError: e instanceof RealError };
        }
        try {
          await window.webkit.messageHandlers.veluneStorage.postMessage({ op: 'set', key: 'k', value: document.body });
          result.raw = 'fulfilled';
        } catch (e) {
          result.raw = { message: e.message, isError: e instanceof RealError };
        }
      } finally {
        for (const [object, name, descriptor] of saved) {
          if (descriptor) define(object, name, descriptor);
          else Reflect.deleteProperty(object, name);
        }
      }
      result.tampered = tampered;
      result.after = {
        sello: await storage.get('sello'),
        list: await storage.getList('dj_sello_dreams'),
        b: await storage.get('sello-b'),
        c: await storage.get('sello-c'),
      };
      return result;`);
    assert.equal(out.tampered, '', 'the wrapper used a replaced built-in');
    assert.deepEqual(out.set, { key: 'sello', value: 'uno \uFFFD dos', repaired: true });
    assert.deepEqual(out.setList, { key: 'dj_sello_dreams', repaired: false });
    assert.deepEqual(out.setMany, { count: 2, repaired: false });
    assert.deepEqual(out.get, { key: 'sello', value: 'uno \uFFFD dos' });
    assert.deepEqual(out.getList, { key: 'dj_sello_dreams', value: '[{"t":"ñ"},{"t":"a"}]', rows: ['1', '0'] });
    assert.deepEqual(out.refused, {
      message: 'La clave contiene un carácter no válido (un sustituto UTF-16 suelto)', isError: true,
    });
    assert.deepEqual(out.raw, {
      message: 'Petición al diario rechazada: «value» no se puede enviar al diario: solo admite textos',
      isError: true,
    });
    assert.deepEqual(out.after, {
      sello: out.get,
      list: out.getList,
      b: { key: 'sello-b', value: 'dos' },
      c: { key: 'sello-c', value: 'tres' },
    });
  });

  // Last, as it loads the page again.
  it('lets go of a save in slices when the page loads again, so its last slice cannot land', async () => {
    await app.page(`
      await storage.setList('dj_recarga_dreams', [['0', '"antes"']], ['0']);
      await storage.setList('dj_recarga_dreams', [['0', '"a medias"']], null, null, { token: 'recarga', slice: 0 });
      return true;`);
    await app.driver.navigate().refresh();
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
      what: 'the page to load again',
    });
    const out = await app.page(`${HELPERS}
      const commit = await settle(storage.setList('dj_recarga_dreams', [['1', '"al final"']], ['0', '1'], null,
        { token: 'recarga', slice: 1, commit: true }));
      return { commit, stored: await storage.getList('dj_recarga_dreams') };`);
    assert.equal(out.commit.ok, false);
    assert.match(out.commit.e, /no hay en curso un guardado «recarga»/);
    assert.deepEqual(out.stored, { key: 'dj_recarga_dreams', value: '["antes"]', rows: ['0'] });
  });
});
