'use strict';
// The dream editor and its palettes: the draft, saving, deleting, the kept
// draft, and the allow-list that stored and pasted markup passes through.

const { describe, test, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const { openPage, fakeHostStorage, settle } = require('./helpers');

const DREAMS = 'dj_default_dreams';

async function editorPage(initial = {}) {
  const storage = fakeHostStorage(initial);
  const page = await openPage({ storage });
  const { doc, win } = page;
  const el = (id) => doc.getElementById(id);
  const type = (id, text) => {
    const node = el(id);
    if (id === 'f-body') node.innerHTML = text;
    else node.value = text;
    node.dispatchEvent(new win.Event('input', { bubbles: true }));
  };
  const click = (node) => node.dispatchEvent(new win.MouseEvent('click', { bubbles: true }));
  const buttons = (id) => Array.from(el(id).querySelectorAll('button'));
  const pressed = (id) => buttons(id).filter((b) => b.getAttribute('aria-pressed') === 'true').map((b) => b.textContent);
  const stored = (key = DREAMS) => (storage.data.has(key) ? JSON.parse(storage.data.get(key)) : null);
  const saveLook = () => {
    const b = el('save-btn-main');
    return b.classList.contains('saved') ? 'saved' : b.classList.contains('unsaved') ? 'unsaved' : 'neutral';
  };
  return { ...page, storage, el, type, click, buttons, pressed, stored, saveLook, run: (code) => {
    // Objects made in the page's realm are compared by value.
    const v = win.eval(code);
    return v && typeof v === 'object' && typeof v.then !== 'function' ? JSON.parse(JSON.stringify(v)) : v;
  } };
}

describe('the allow-list for stored markup', () => {
  let p;
  beforeEach(async () => { p = await editorPage(); });
  afterEach(() => p.close());

  const cases = [
    ['what the format commands write stays as it is',
      '<div>uno <b>dos</b> <i>tres</i> <u>c</u> <strike>s</strike> <font size="4">g</font> <font size="2">p</font></div><h1>T</h1><h2>t</h2><p>p</p><ul><li>a<br></li></ul><ol><li>b</li></ol>',
      '<div>uno <b>dos</b> <i>tres</i> <u>c</u> <strike>s</strike> <font size="4">g</font> <font size="2">p</font></div><h1>T</h1><h2>t</h2><p>p</p><ul><li>a<br></li></ul><ol><li>b</li></ol>'],
    ['attributes go, the size of a font stays', '<b onclick="x()" style="color:red" class="k">b</b><font size="3" face="Arial" color="red">f</font>', '<b>b</b><font size="3">f</font>'],
    ['a size that is not 1 to 7 is dropped', '<font size="+9">f</font><font size="4 onmouseover=x">g</font>', '<font>f</font><font>g</font>'],
    ['unknown elements are unwrapped', '<span style="font-family: var(--read)">a</span><a href="javascript:x()">b</a><table><tr><td>c</td></tr></table>', 'abc'],
    ['script-bearing elements go with their content', '<script>alert(1)</script><style>*{}</style><iframe srcdoc="x"></iframe><svg><script>x</script></svg><math><mi>m</mi></math><template><b>t</b></template><form><input value="v"></form>ok', 'ok'],
    ['images and media go', '<img src=x onerror="alert(1)"><video src=x></video><audio src=x></audio>ok', 'ok'],
    ['text is kept as text', '&lt;script&gt;alert(1)&lt;/script&gt; &amp; "comillas"', '&lt;script&gt;alert(1)&lt;/script&gt; &amp; "comillas"'],
    ['comments go', 'a<!-- <img src=x onerror=alert(1)> -->b', 'ab'],
    ['nothing at all', '', '']
  ];
  for (const [name, input, clean] of cases) {
    test(name, () => {
      const html = p.run(`(() => { const h = document.createElement('div'); h.appendChild(sanitizeBody(${JSON.stringify(input)})); return h.innerHTML; })()`);
      assert.equal(html, clean);
    });
  }
});

describe('writing and saving a dream', () => {
  let p;
  beforeEach(async () => { p = await editorPage(); });
  afterEach(() => p.close());

  test('a fresh draft shows the layout, Difusa and Suave pressed, a neutral button and no delete', () => {
    assert.deepEqual(p.pressed('clar-row'), ['Difusa']);
    assert.deepEqual(p.pressed('imp-row'), ['Suave']);
    assert.equal(p.buttons('t5-row').length, 5);
    assert.equal(p.buttons('nat-row').length, 4);
    assert.equal(p.buttons('onirico-row').length, 6);
    assert.equal(p.saveLook(), 'neutral');
    assert.equal(p.el('del-btn').hidden, true);
    assert.equal(p.el('f-body').getAttribute('role'), 'textbox');
    assert.equal(p.el('f-body').getAttribute('aria-multiline'), 'true');
  });

  test('every field of the draft reaches the record', async () => {
    p.type('f-title', '  El río  ');
    p.type('f-body', '<div>Agua <b>clara</b></div>');
    p.el('f-date').value = '2026-03-02';
    p.click(p.buttons('clar-row')[3]);
    p.click(p.buttons('imp-row')[2]);
    p.run("setTipo5('ira'); setTipo5('paz'); toggleNat('pesadilla'); toggleOnirico('astral');");
    p.click(p.buttons('sym-palette').find((b) => b.textContent === 'agua'));
    p.type('f-person', 'Abuela');
    p.run('addPersonFromInput()');
    await p.run('saveEntry()');
    const [d] = p.stored();
    assert.match(d.id, /^[0-9a-f-]{36}$/);
    assert.equal(typeof d.created, 'number');
    assert.deepEqual(Object.keys(d).slice(0, 2), ['id', 'created']);
    assert.deepEqual(
      { date: d.date, title: d.title, body: d.body, syms: d.syms, personajes: d.personajes, claridad: d.claridad,
        impacto: d.impacto, tipo5: d.tipo5, tipo5mix: d.tipo5mix, polo: d.polo, pesadilla: d.pesadilla, astral: d.astral, karmico: d.karmico },
      { date: '2026-03-02', title: 'El río', body: '<div>Agua <b>clara</b></div>', syms: ['agua'], personajes: ['Abuela'], claridad: 3,
        impacto: 2, tipo5: 'ira', tipo5mix: ['ira', 'paz'], polo: null, pesadilla: true, astral: true, karmico: false });
  });

  test('after a save: a fresh draft, the date kept, "✓ Guardado" then neutral', async () => {
    p.el('f-date').value = '2026-05-09';
    p.type('f-title', 'Noche uno');
    assert.equal(p.saveLook(), 'unsaved');
    await p.run('saveEntry()');
    assert.equal(p.el('f-title').value, '');
    assert.equal(p.el('f-body').innerHTML, '');
    assert.equal(p.el('f-date').value, '2026-05-09');
    assert.equal(p.saveLook(), 'saved');
    assert.equal(p.el('save-btn-main').textContent, '✓ Guardado');
    assert.equal(p.run('editing'), null);
    await new Promise((r) => setTimeout(r, 2100));
    assert.equal(p.saveLook(), 'neutral');
    assert.equal(p.el('save-btn-main').textContent, 'Guardar sueño');
  });

  test('an empty date means today; a blank dream is not saved', async () => {
    await p.run('saveEntry()');
    p.type('f-body', '<div><br></div>');
    await p.run('saveEntry()');
    assert.equal(p.stored(), null, 'markup without visible text counts as empty');
    p.type('f-body', '<p>solo cuerpo</p>');
    await p.run('saveEntry()');
    assert.equal(p.stored()[0].date, p.run('todayISO()'));
    assert.equal(p.stored()[0].title, '');
  });

  test('a double activation saves one dream', async () => {
    p.type('f-title', 'Una sola vez');
    await p.run('Promise.all([saveEntry(), saveEntry(), saveEntry()])');
    assert.equal(p.stored().length, 1);
  });

  test('text typed while the save completes stays, as an edit of the saved dream', async () => {
    p.type('f-title', 'Primero');
    const pending = p.run('saveEntry()');
    p.type('f-body', '<div>y luego más</div>');
    await pending;
    assert.equal(p.stored().length, 1);
    assert.equal(p.el('f-body').innerHTML, '<div>y luego más</div>');
    assert.equal(p.run('editing'), p.stored()[0].id);
    assert.equal(p.saveLook(), 'unsaved');
    await p.run('saveEntry()');
    assert.equal(p.stored().length, 1);
    assert.equal(p.stored()[0].body, '<div>y luego más</div>');
  });

  test('a failed write keeps the draft, never looks saved and says so', async () => {
    p.type('f-title', 'No se pierde');
    p.run("toggleNat('karmico')");
    p.storage.failWrites = true;
    const ok = await p.run('saveEntry()');
    assert.equal(ok, false);
    assert.equal(p.el('f-title').value, 'No se pierde');
    assert.deepEqual(p.pressed('nat-row'), ['Kármico']);
    assert.equal(p.saveLook(), 'unsaved');
    assert.match(p.el('editor-status').textContent, /No se ha guardado el sueño/);
    assert.equal(p.run('dreams.length'), 0, 'the list matches what is on disk');
    p.storage.failWrites = false;
    await p.run('saveEntry()');
    assert.equal(p.stored().length, 1);
    assert.equal(p.el('editor-status').textContent, '');
  });
});

describe('opening, editing and deleting a stored dream', () => {
  const OLD = {
    id: 'old-1', created: 1600000000000, date: '2025-03-14', title: 'Antiguo', body: '<p>Un <b>sueño</b></p>',
    syms: ['agua', 'Olvidado'], personajes: ['madre'], claridad: 2, impacto: 1, tipo5: 'poder', polo: 'bloqueo',
    lucidez: 3, karmico: true, vision: true
  };
  let p;
  beforeEach(async () => { p = await editorPage({ [DREAMS]: JSON.stringify([OLD]) }); });
  afterEach(() => p.close());

  test('an older record without a mix opens as one element with its pole', () => {
    p.run("openEditor('old-1')");
    assert.equal(p.el('f-title').value, 'Antiguo');
    assert.equal(p.el('f-date').value, '2025-03-14');
    assert.equal(p.el('f-body').innerHTML, '<p>Un <b>sueño</b></p>');
    assert.deepEqual(p.pressed('t5-row').map((t) => t.trim()), ['♥Compasión']);
    assert.deepEqual(p.pressed('t5-polo'), ['↔ Bloqueo kármico']);
    assert.deepEqual(p.pressed('onirico-row'), ['Visión']);
    assert.deepEqual(p.pressed('nat-row'), ['Kármico']);
    assert.equal(p.saveLook(), 'saved');
    assert.equal(p.el('del-btn').hidden, false);
  });

  test('a selected symbol missing from the library shows pressed and survives a save', async () => {
    p.run("openEditor('old-1')");
    assert.deepEqual(p.pressed('sym-palette'), ['agua', 'Olvidado']);
    p.type('f-title', 'Antiguo, revisado');
    await p.run('saveEntry()');
    const [d] = p.stored();
    assert.deepEqual(d.syms, ['agua', 'Olvidado']);
    assert.equal(d.lucidez, 3, 'fields the editor does not know survive');
    assert.equal(d.created, 1600000000000);
    assert.equal(d.title, 'Antiguo, revisado');
    assert.equal(p.run('symbols.some((s) => s.name === "Olvidado")'), false, 'the library is not touched');
  });

  test('clicking a missing symbol deselects it', () => {
    p.run("openEditor('old-1')");
    p.click(p.buttons('sym-palette').find((b) => b.textContent === 'Olvidado'));
    assert.deepEqual(p.run('draftSyms'), ['agua']);
    assert.equal(p.buttons('sym-palette').some((b) => b.textContent === 'Olvidado'), false);
  });

  test('the date returns to what it was before the dream was opened', async () => {
    p.el('f-date').value = '2026-12-15';
    p.run("openEditor('old-1')");
    assert.equal(p.el('f-date').value, '2025-03-14');
    await p.run('saveEntry()');
    assert.equal(p.el('f-date').value, '2026-12-15');
    p.run("openEditor('old-1')");
    await p.run('deleteEntry()');
    assert.equal(p.el('f-date').value, '2026-12-15');
    assert.deepEqual(p.stored(), []);
  });

  test('opening another dream over a changed draft asks first; Cancel keeps everything', () => {
    p.type('f-title', 'A medio escribir');
    p.run("toggleOnirico('mensaje')");
    p.dialogs.confirmAnswers.push(false);
    p.run("openEditor('old-1')");
    assert.deepEqual(p.dialogs.confirms, ['Tienes un sueño sin guardar. ¿Descartarlo?']);
    assert.equal(p.el('f-title').value, 'A medio escribir');
    assert.deepEqual(p.pressed('onirico-row'), ['Mensaje']);
    assert.equal(p.run('editing'), null);
    p.dialogs.confirmAnswers.push(true);
    p.run("openEditor('old-1')");
    assert.equal(p.el('f-title').value, 'Antiguo');
  });

  test('a change of rating alone also counts as a change', () => {
    p.run("openEditor('old-1')");
    p.click(p.buttons('clar-row')[0]);
    p.run("openEditor('old-1')");
    assert.equal(p.dialogs.confirms.length, 1);
  });

  test('an unchanged draft opens without a question', () => {
    p.run("openEditor('old-1')");
    p.run("openEditor('old-1')");
    assert.deepEqual(p.dialogs.confirms, []);
  });

  test('a failed delete keeps the dream and the editor', async () => {
    p.run("openEditor('old-1')");
    p.storage.failWrites = true;
    await p.run('deleteEntry()');
    assert.equal(p.run('dreams.length'), 1);
    assert.equal(p.run('editing'), 'old-1');
    assert.match(p.el('editor-status').textContent, /No se ha borrado el sueño/);
  });

  test('a detached editor saves a new dream instead of writing into another record', async () => {
    p.run("openEditor('old-1')");
    p.type('f-title', 'Copia');
    p.run('detachEditor()');
    assert.equal(p.el('del-btn').hidden, true);
    await p.run('saveEntry()');
    assert.equal(p.stored().length, 2);
    assert.equal(p.stored()[0].title, 'Antiguo');
  });

  test('a save for a dream that vanished keeps the draft and says so', async () => {
    p.run("openEditor('old-1')");
    p.type('f-title', 'Sigo aquí');
    p.run('dreams.length = 0');
    assert.equal(await p.run('saveEntry()'), false);
    assert.equal(p.el('f-title').value, 'Sigo aquí');
    assert.match(p.el('editor-status').textContent, /ya no está en el diario/);
    assert.equal(p.run('editing'), null);
  });
});

describe('the five elements', () => {
  let p;
  beforeEach(async () => { p = await editorPage(); });
  afterEach(() => p.close());

  test('the pole lives only while one element is chosen', () => {
    p.run("setTipo5('paz'); setPolo('pura')");
    assert.equal(p.run('draftPolo'), 'pura');
    assert.equal(p.el('t5-info').querySelectorAll('.t5-info').length, 1);
    p.run("setTipo5('expansion')");
    assert.equal(p.run('draftPolo'), null);
    assert.match(p.el('t5-info').textContent, /Mezcla de 2 elementos/);
    assert.deepEqual(Array.from(p.el('t5-polo').querySelectorAll('button'), (b) => b.disabled), [true, true],
      'the pole buttons rest in their place');
    assert.equal(p.el('t5-info').querySelectorAll('.t5-info').length, 2);
    p.run("setTipo5('expansion')");
    assert.equal(p.run('draftPolo'), null, 'removing the second does not bring the pole back');
    p.run("setTipo5('ira'); setTipo5('paz')");
    assert.equal(p.run('draftTipo5'), 'ira', 'removing the first makes the next primary');
    p.run("setTipo5('ira')");
    assert.equal(p.run('draftTipo5'), null);
    assert.deepEqual(Array.from(p.el('t5-polo').querySelectorAll('button'), (b) => b.disabled), [true, true]);
    assert.equal(p.el('t5-info').querySelectorAll('.t5-info').length, 0);
    assert.match(p.el('t5-info').textContent, /^Elige el elemento/);
  });

  test('the card shows the quality and the opposite by pole', () => {
    p.run("setTipo5('paz')");
    const text = () => p.el('t5-info').textContent;
    assert.match(text(), /AGUA · CHAKRA GARGANTA/);
    assert.match(text(), /Paz, claridad.*↔ Ansiedad/);
    p.run("setPolo('bloqueo')");
    assert.doesNotMatch(text(), /Paz, claridad/);
    assert.match(text(), /Ansiedad/);
    assert.doesNotMatch(text(), /↔/);
  });
});

describe('the palettes', () => {
  let p;
  beforeEach(async () => { p = await editorPage(); });
  afterEach(() => p.close());

  const chips = (id) => p.buttons(id).map((b) => b.textContent);

  test('a chosen chip keeps its place; typing filters and chosen chips stay', () => {
    const before = chips('sym-palette');
    p.click(p.buttons('sym-palette').find((b) => b.textContent === 'luz'));
    assert.deepEqual(chips('sym-palette'), before);
    p.type('f-sym', 'OS');
    assert.deepEqual(chips('sym-palette'), ['bosque', 'luz', 'oscuridad']);
    p.type('f-sym', 'zzz');
    assert.deepEqual(chips('sym-palette'), ['luz']);
  });

  test('a name in another case selects the typed form and adds nothing', () => {
    p.type('f-sym', 'Bosque');
    p.run('addSymFromInput()');
    assert.equal(p.run('symbols.length'), 16);
    assert.deepEqual(p.run('draftSyms'), ['Bosque']);
    assert.deepEqual(p.pressed('sym-palette'), ['bosque']);
    assert.equal(p.el('f-sym').value, '');
    p.type('f-sym', 'BOSQUE');
    p.run('addSymFromInput()');
    assert.deepEqual(p.run('draftSyms'), ['Bosque']);
  });

  test('a new name joins the library at once with its source, and Enter adds it', async () => {
    const input = p.el('f-person');
    input.value = 'La vecina';
    input.dispatchEvent(new p.win.KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    await settle();
    assert.deepEqual(p.run('people[people.length - 1]'), { name: 'La vecina', source: 'custom' });
    assert.equal(JSON.parse(p.storage.data.get('dj_default_people')).length, 9);
    p.type('f-sym', 'Escalera');
    p.run('addSymFromInput()');
    await settle();
    assert.deepEqual(JSON.parse(p.storage.data.get('dj_default_symbols')).pop(), { name: 'Escalera', evoc: '', source: 'custom' });
    assert.deepEqual(p.pressed('sym-palette'), ['Escalera']);
  });

  test('a chosen symbol leads to its meaning, the personal one first', async () => {
    assert.equal(p.el('sym-dict').innerHTML, '');
    p.run("reference.push({ termino: 'Agua', texto: 'Mi agua.' })");
    p.click(p.buttons('sym-palette').find((b) => b.textContent === 'agua'));
    const link = p.el('sym-dict').querySelector('button');
    assert.equal(link.getAttribute('aria-label'), 'Abrir «agua» en el diccionario');
    p.click(link);
    const modal = p.doc.getElementById('dict-modal');
    assert.equal(modal.hidden, false);
    const sections = Array.from(modal.querySelectorAll('.dm-sec p'), (x) => x.textContent);
    assert.equal(sections[0], 'Mi agua.');
    assert.equal(sections.length, 2, 'the base entry follows');
    assert.deepEqual(p.run('draftSyms'), ['agua'], 'the draft is untouched');
  });

  test('a symbol with a note carries the star', () => {
    p.run("symbols[0].evoc = 'lo que fluye'; renderPalette()");
    assert.ok(p.buttons('sym-palette')[0].querySelector('.star'));
  });

  test('typed names are escaped where they enter markup', () => {
    const evil = '"><img src=x onerror="window.__pwned=1">\'';
    p.type('f-sym', evil);
    p.run('addSymFromInput()');
    const chip = p.buttons('sym-palette').at(-1);
    assert.equal(chip.textContent, evil);
    assert.equal(p.el('sym-palette').querySelector('img'), null);
    p.click(chip);
    assert.deepEqual(p.run('draftSyms'), []);
  });
});

describe('the kept draft', () => {
  test('a draft is written a moment after a change, and restored at the next start', async () => {
    const p = await editorPage();
    p.type('f-title', 'Lo que soñé');
    p.type('f-body', '<div>una <b>puerta</b></div>');
    p.run("toggleNat('luminoso')");
    await new Promise((r) => setTimeout(r, 450));
    const kept = JSON.parse(p.storage.data.get('dj_draft'));
    assert.equal(kept.draft.title, 'Lo que soñé');
    const data = Object.fromEntries(p.storage.data);
    await p.close();

    const q = await editorPage(data);
    assert.equal(q.el('f-title').value, 'Lo que soñé');
    assert.equal(q.el('f-body').innerHTML, '<div>una <b>puerta</b></div>');
    assert.deepEqual(q.pressed('nat-row'), ['Luminoso']);
    assert.equal(q.saveLook(), 'unsaved');
    await q.run('saveEntry()');
    await q.run('_draftWrite');
    assert.equal(q.storage.data.has('dj_draft'), false, 'a save removes the kept draft');
    await q.close();
  });

  test('a kept body is sanitised before it enters the editor', async () => {
    const draft = { profile: 'default', draft: { editing: null, date: '', title: 't', body: '<img src=x onerror="window.__pwned=1"><b>ok</b>', syms: [], people: [], clar: 0, imp: 0, mix: [], polo: null, nat: [], onirico: [] } };
    const p = await editorPage({ dj_draft: JSON.stringify(draft) });
    assert.equal(p.el('f-body').innerHTML, '<b>ok</b>');
    assert.equal(p.run('window.__pwned'), undefined);
    await p.close();
  });

  test('a kept edit of a dream that is gone becomes a new draft', async () => {
    const draft = { profile: 'default', draft: { editing: 'gone', date: '2026-01-01', title: 'huérfano', body: '', syms: [], people: [], clar: 1, imp: 0, mix: ['paz'], polo: 'pura', nat: [], onirico: [] } };
    const p = await editorPage({ dj_draft: JSON.stringify(draft) });
    assert.equal(p.run('editing'), null);
    assert.equal(p.el('f-title').value, 'huérfano');
    assert.equal(p.run('draftPolo'), 'pura');
    assert.equal(p.el('del-btn').hidden, true);
    await p.close();
  });

  test('a kept draft that does not parse is ignored', async () => {
    const p = await editorPage({ dj_draft: '{nope' });
    assert.equal(p.el('f-title').value, '');
    await p.close();
  });
});
