'use strict';
// Automatic copies in the real window: the copy made before an import and
// before a profile is deleted, listed on the settings screen with its reason
// and its dreams; a copy restored through its button and the native
// question; the restore undone by the copy made just before it; the profile
// in use kept by a restore, or the one now in use named.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { By, Key, until } = require('selenium-webdriver');
const { freshDirs, launchApp, waitFor } = require('./harness');

const dream = (id, title) => ({ id, created: 1, date: '2026-12-10', title, body: `<p>${title}</p>` });
const backup = (titles) => JSON.stringify({ version: 7, profile: 'default', dreams: titles.map((t, i) => dream(`d-${t}-${i}`, t)) });

async function dialog(app) {
  await app.driver.wait(until.alertIsPresent(), 15000);
  const box = await app.driver.switchTo().alert();
  return { box, text: await box.getText() };
}

// A query caught by a reload is asked again.
const ask = (app, body) => waitFor(() => app.page(body).catch(() => undefined), { what: body });

// The profile block is drawn again once the profile list is read, so an
// element found a moment earlier may be gone: it is found again.
function fresh(app, locator, act) {
  return waitFor(async () => {
    try {
      await act(await app.driver.findElement(locator));
      return true;
    } catch (e) {
      if (e.name === 'StaleElementReferenceError') return false;
      throw e;
    }
  }, { what: String(locator) });
}

async function openSettings(app) {
  await app.driver.findElement(By.css('[data-screen="ajustes"]')).click();
  await waitFor(() => app.page(`return document.getElementById('ajustes').classList.contains('active');`));
}

// The listed copies as the user reads them, once the list has been drawn.
async function listed(app) {
  await waitFor(() => app.page(`const box = document.getElementById('snapshots-list');
    return !box.hasAttribute('aria-busy') && box.querySelectorAll('.snap-row, .snap-empty').length > 0;`), { what: 'the list of copies' });
  return app.page(`return [...document.querySelectorAll('#snapshots-list .snap-row')].map((r) => ({
    date: r.querySelector('.snap-date').textContent,
    meta: r.querySelector('.snap-meta').textContent,
    label: r.querySelector('button').getAttribute('aria-label'),
  }));`);
}

const titles = (app) => app.page(`return sortedDreams().map((d) => d.title).sort();`);

// An import ends on the Today screen once everything it wrote is stored.
const imported = (app, n) => waitFor(() => app.page(`return dreams.length === args[0] && document.getElementById('hoy').classList.contains('active');`, n),
  { what: `the import of ${n} dreams` });

async function importFile(app, file) {
  await app.driver.findElement(By.id('restore-file')).sendKeys(file);
}

async function restoreCopy(app, label) {
  await app.page(`window.__beforeReload = true; return 1;`);
  await fresh(app, By.css(`#snapshots-list button[aria-label="${label}"]`), (el) => el.click());
  const q = await dialog(app);
  await q.box.accept();
  await waitFor(() => app.page('return window.__beforeReload === undefined && typeof symbols !== "undefined" && symbols.length > 0;').catch(() => false),
    { what: 'the reloaded page' });
  return q.text;
}

test('copies before an import and a profile deletion, restored from the settings screen and undone', async (t) => {
  const dirs = freshDirs();
  const files = path.join(dirs.root, 'archivos');
  fs.mkdirSync(files);
  const two = path.join(files, 'dos.json');
  const three = path.join(files, 'tres.json');
  fs.writeFileSync(two, backup(['Faro', 'Río']));
  fs.writeFileSync(three, backup(['Bosque', 'Nieve', 'Puente']));
  const app = await launchApp({ dirs, env: { VELUNE_TEST_NOW: '2026-12-16T09:30:00' } });
  const DAY = /^miércoles, 16 de diciembre de 2026, 09:[3-5]\d$/;
  try {
    await ask(app, 'return typeof symbols !== "undefined" && symbols.length > 0;');
    await openSettings(app);

    await t.test('an import over a journal with dreams is preceded by a copy of it', async () => {
      await importFile(app, two);
      await imported(app, 2);
      await openSettings(app);
      await importFile(app, three);
      const q = await dialog(app);
      assert.equal(q.text, 'Se sustituirán 2 sueños de «Principal» por 3 del archivo.');
      await q.box.accept();
      await imported(app, 3);
      await openSettings(app);
      const rows = await listed(app);
      assert.deepEqual(rows.slice(0, 2).map((r) => r.meta), ['Antes de importar · 2 sueños', 'Antes de importar · 0 sueños']);
      assert.match(rows[0].date, DAY);
      assert.equal(rows[0].label, `Restaurar la copia del ${rows[0].date} (Antes de importar, 2 sueños)`);
    });

    await t.test('deleting a profile is preceded by a copy of the whole journal', async () => {
      await fresh(app, By.id('new-profile-input'), (el) => el.sendKeys('Viajes', Key.ENTER));
      await waitFor(() => app.page(`return activeProfile === 'Viajes' && document.getElementById('hoy').classList.contains('active');`), { what: 'the new profile' });
      await openSettings(app);
      await fresh(app, By.css('#ajustes .profile-del'), (el) => el.click());
      let q = await dialog(app);
      await q.box.accept();
      q = await dialog(app);
      await q.box.sendKeys('Viajes');
      await q.box.accept();
      await waitFor(() => app.page(`return activeProfile === 'default' && document.getElementById('hoy').classList.contains('active');`), { what: 'the deletion' });
      await openSettings(app);
      const rows = await listed(app);
      assert.equal(rows[0].meta, 'Antes de eliminar un perfil · 3 sueños');
    });

    let undoLabel;
    await t.test('a copy restored through its button brings that journal back and says how to undo it', async () => {
      const rows = await listed(app);
      const target = rows.find((r) => r.meta === 'Antes de importar · 2 sueños');
      const question = await restoreCopy(app, target.label);
      assert.equal(question, `¿Restaurar la copia del ${target.date}, con 2 sueños?\n\n` +
        'Tu diario volverá a estar como en ese momento, en todos sus perfiles. Velune copiará primero tu diario tal como está ahora ' +
        '(aparecerá como «Antes de restaurar»), así que podrás volver atrás restaurando esa copia.');
      assert.deepEqual(await titles(app), ['Faro', 'Río']);
      const notice = await app.page(`return document.getElementById('start-notices').textContent;`);
      assert.ok(notice.includes(`Se restauró la copia del ${target.date}.`), notice);
      await openSettings(app);
      const after = await listed(app);
      assert.equal(after[0].meta, 'Antes de restaurar · 3 sueños');
      undoLabel = after[0].label;
      assert.equal(await app.page(`return document.getElementById('snapshots-note').textContent;`),
        `Se restauró la copia del ${target.date}. Si no era lo que buscabas, restaura la copia «Antes de restaurar» del ${after[0].date} para deshacer el cambio.`);
    });

    await t.test('restoring the copy made before the restore undoes it', async () => {
      await restoreCopy(app, undoLabel);
      assert.deepEqual(await titles(app), ['Bosque', 'Nieve', 'Puente']);
      assert.deepEqual(await app.page(`return JSON.parse((await storage.get('dj_default_dreams')).value).length;`), 3);
    });

    const shownProfile = () => app.page(`return document.getElementById('tp-name').textContent;`);
    const notice = () => app.page(`return document.getElementById('start-notices').textContent;`);

    await t.test('a restore that lacks the profile in use says which profile is now active', async () => {
      await openSettings(app);
      await fresh(app, By.id('new-profile-input'), (el) => el.sendKeys('Lucía', Key.ENTER));
      await waitFor(() => app.page(`return activeProfile === 'Lucía';`), { what: 'the new profile' });
      await waitFor(async () => (await shownProfile()) === 'Lucía', { what: 'the new profile in the top bar' });
      await openSettings(app);
      const rows = await listed(app);
      const older = rows.find((r) => r.meta === 'Antes de importar · 2 sueños');
      await restoreCopy(app, older.label);
      await waitFor(async () => (await shownProfile()) === 'Principal', { what: 'the profile of the restored journal' });
      assert.ok((await notice()).includes('El perfil «Lucía» no existía en esa copia: ahora usas «Principal».'), await notice());
    });

    await t.test('a restore keeps the profile in use when the copy has it', async () => {
      // The copy made just before the last restore holds «Lucía» as its
      // active profile; «Principal», in use now, is in it too and stays.
      await openSettings(app);
      const rows = await listed(app);
      assert.equal(rows[0].meta.startsWith('Antes de restaurar'), true);
      await restoreCopy(app, rows[0].label);
      await waitFor(() => app.page(`return document.getElementById('start-notices').textContent.includes('Se restauró');`), { what: 'the note' });
      assert.equal(await shownProfile(), 'Principal');
      assert.doesNotMatch(await notice(), /ahora usas/);
      assert.deepEqual(await titles(app), ['Bosque', 'Nieve', 'Puente'], 'Principal as it was in that copy');
      await fresh(app, By.id('topbar-profile-btn'), (el) => el.click());
      const offered = await app.page(`return [...document.querySelectorAll('#topbar-profile-dropdown .tpd-item')].map((b) => b.textContent);`);
      assert.ok(offered.some((t) => t.includes('Lucía')), 'the copy\'s other profile is back');
    });
  } finally {
    await app.quit();
    fs.rmSync(dirs.root, { recursive: true, force: true });
  }
});
