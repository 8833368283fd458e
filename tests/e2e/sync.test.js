'use strict';
// Two computers in one: two Velune windows with their own data, each syncing
// with its own folder, and two real Syncthing instances (their own homes,
// listening only on 127.0.0.1, no discovery, no relays) carrying the folder
// between them. A dream written in one appears in the other; the same dream
// edited in both at once ends with one version shown and the other in the
// conflict list, which can take it back; a dream open in the editor is not
// replaced when it changes elsewhere; tonight's intention chosen in one
// shows in the other.

const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const path = require('node:path');
const { By, until } = require('selenium-webdriver');
const { freshDirs, launchApp, waitFor } = require('./harness');

const SYNCTHING = '/usr/bin/syncthing';

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Keys and an empty configuration for one instance; gives its device id.
function generate(home) {
  const out = spawnSync(SYNCTHING, ['generate', `--home=${home}`, '--no-default-folder', '--skip-port-probing'],
    { encoding: 'utf8', env: { ...process.env, HOME: home } });
  const id = /Device ID: ([A-Z0-9-]+)/.exec(out.stdout + out.stderr);
  if (!id) throw new Error(`syncthing generate failed: ${out.stdout}${out.stderr}`);
  return id[1];
}

function configure(home, { self, other, port, otherPort, folder }) {
  fs.writeFileSync(path.join(home, 'config.xml'), `<configuration version="36">
  <folder id="velune" label="velune" path="${folder}" type="sendreceive" rescanIntervalS="3600" fsWatcherEnabled="true" fsWatcherDelayS="1">
    <device id="${self}"></device>
    <device id="${other}"></device>
    <minDiskFree unit="%">0</minDiskFree>
    <maxConflicts>10</maxConflicts>
  </folder>
  <device id="${self}" name="self"><address>dynamic</address></device>
  <device id="${other}" name="other"><address>tcp://127.0.0.1:${otherPort}</address></device>
  <gui enabled="false" tls="false"><address>127.0.0.1:0</address></gui>
  <options>
    <listenAddress>tcp://127.0.0.1:${port}</listenAddress>
    <globalAnnounceEnabled>false</globalAnnounceEnabled>
    <localAnnounceEnabled>false</localAnnounceEnabled>
    <relaysEnabled>false</relaysEnabled>
    <natEnabled>false</natEnabled>
    <startBrowser>false</startBrowser>
    <urAccepted>-1</urAccepted>
    <autoUpgradeIntervalH>0</autoUpgradeIntervalH>
    <crashReportingEnabled>false</crashReportingEnabled>
    <reconnectionIntervalS>1</reconnectionIntervalS>
    <minHomeDiskFree unit="%">0</minHomeDiskFree>
  </options>
</configuration>
`);
}

async function startPair(root) {
  const homes = ['a', 'b'].map((n) => path.join(root, `syncthing-${n}`));
  const folders = ['a', 'b'].map((n) => path.join(root, `Diario compartido ${n}`));
  for (const dir of [...homes, ...folders]) fs.mkdirSync(dir, { recursive: true });
  // The sync tool's own marker of a folder it may write into.
  for (const folder of folders) fs.mkdirSync(path.join(folder, '.stfolder'));
  const ids = homes.map(generate);
  const ports = [await freePort(), await freePort()];
  for (const i of [0, 1])
    configure(homes[i], { self: ids[i], other: ids[1 - i], port: ports[i], otherPort: ports[1 - i], folder: folders[i] });
  const processes = homes.map((home) => spawn(SYNCTHING, ['serve', `--home=${home}`, '--no-browser', '--no-restart',
    `--logfile=${path.join(home, 'log.txt')}`], { env: { ...process.env, HOME: home, STNOUPGRADE: '1' }, stdio: 'ignore' }));
  const log = (i) => {
    try {
      return fs.readFileSync(path.join(homes[i], 'log.txt'), 'utf8');
    } catch {
      return '';
    }
  };
  await waitFor(() => log(0).includes('Established secure connection') && log(1).includes('Established secure connection'),
    { timeout: 60000, interval: 200, what: 'the two Syncthing instances to connect' });
  return {
    folders,
    async stop() {
      for (const p of processes) {
        if (p.exitCode === null && p.signalCode === null) {
          p.kill('SIGTERM');
          await new Promise((resolve) => p.once('exit', resolve));
        }
      }
    },
  };
}

const press = async (app, element) => {
  await app.driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
  await element.click();
};

const titles = (app) => app.page('return dreams.map((d) => d.title);');

async function setTitle(app, title) {
  const field = app.driver.findElement(By.id('f-title'));
  await field.clear();
  await field.sendKeys(title);
}

async function openSettings(app) {
  await app.driver.findElement(By.css('[data-screen="ajustes"]')).click();
  await waitFor(() => app.page('return document.getElementById("ajustes").classList.contains("active");'), { what: 'the settings' });
}

const stat = (app) => app.page('return document.getElementById("sync-stat").textContent;');

test('two journals sync through a folder carried by Syncthing', {
  skip: !fs.existsSync(SYNCTHING) && 'Syncthing is not installed (the Debian package syncthing; scripts/setup.sh installs it)',
  timeout: 600000,
}, async (t) => {
  const root = freshDirs().root;
  const pair = await startPair(root);
  const apps = [];
  try {
    for (const n of ['a', 'b']) {
      const dirs = freshDirs();
      const dialogs = path.join(dirs.root, 'dialogs');
      fs.mkdirSync(dialogs);
      const app = await launchApp({ dirs, env: { VELUNE_TEST_DIALOG_DIR: dialogs } });
      app.answer = (...steps) => fs.writeFileSync(path.join(dialogs, 'chooser.answer'), steps.join('\n') + '\n');
      apps.push(app);
      await waitFor(() => app.page('return !!document.getElementById("f-body") && symbols.length > 0;'), { what: 'the editor' });
    }
    const [a, b] = apps;

    await t.test('each window joins its folder through the native folder chooser', async () => {
      for (const [i, app] of apps.entries()) {
        await openSettings(app);
        app.answer(`folder ${pair.folders[i]}`);
        await press(app, app.driver.findElement(By.css('[data-action="sync-choose"]')));
        await waitFor(async () => /^Sincronizado hace un momento · \d equipos?$/.test(await stat(app)), { what: 'the first pass', timeout: 30000 });
        assert.equal(await app.page('return document.getElementById("sync-folder").textContent;'), `Carpeta: ${pair.folders[i]}`);
      }
      await waitFor(async () => (await stat(a)) === 'Sincronizado hace un momento · 2 equipos', { what: 'both computers in the folder', timeout: 60000 });
      for (const folder of pair.folders) {
        assert.match(fs.readFileSync(path.join(folder, 'LEEME.md'), 'utf8'), /^# Carpeta de sincronización de Velune/);
        assert.deepEqual(JSON.parse(fs.readFileSync(path.join(folder, 'velune-sync.json'), 'utf8')), { format: 'velune-sync', version: 1 });
      }
    });

    let id;
    await t.test('a dream written in one window appears in the other', async () => {
      await a.driver.findElement(By.css('[data-screen="hoy"]')).click();
      await setTitle(a, 'El faro de sal');
      await a.driver.findElement(By.id('f-body')).sendKeys('Subía por una escalera de arena.');
      await press(a, a.driver.findElement(By.id('save-btn-main')));
      await waitFor(async () => (await titles(a)).includes('El faro de sal'), { what: 'the save' });
      id = await a.page('return dreams.find((d) => d.title === "El faro de sal").id;');
      await waitFor(async () => (await titles(b)).includes('El faro de sal'), { what: 'the dream to reach the other window', timeout: 60000 });
      await b.driver.findElement(By.css('[data-screen="diario"]')).click();
      await waitFor(async () => (await b.driver.findElement(By.id('diario-list')).getText()).includes('El faro de sal'), { what: 'the diary to show it' });
    });

    await t.test('the same dream edited in both at once: one shown, the other in the conflict list', async () => {
      for (const app of apps) {
        await app.driver.findElement(By.css('[data-screen="hoy"]')).click();
        await app.page('openEditor(args[0]); return true;', id);
      }
      await setTitle(a, 'Versión del portátil');
      await setTitle(b, 'Versión del escritorio');
      await Promise.all(apps.map((app) => press(app, app.driver.findElement(By.id('save-btn-main')))));
      const conflicts = (app) => app.page('return _sync.conflicts.map((c) => c.other.record && c.other.record.title);');
      let shown;
      await waitFor(async () => {
        const [ta, tb] = [await titles(a), await titles(b)];
        if (ta.length !== 1 || tb.length !== 1 || ta[0] !== tb[0]) return false;
        shown = ta[0];
        // The version that lost is listed (on the computer whose version it
        // was, and on the one that read the sync tool's conflict copy).
        const listed = [...await conflicts(a), ...await conflicts(b)];
        return listed.length > 0 && listed.every((title) => title !== shown);
      }, { what: 'both windows to agree and list the loser', timeout: 90000, interval: 300 }).catch(async (e) => {
        for (const app of apps) console.log(JSON.stringify({ titles: await titles(app), conflicts: await conflicts(app), state: await app.page('return _sync.state;') }));
        for (const folder of pair.folders) {
          const dreamsDir = fs.readdirSync(folder, { recursive: true }).filter((f) => f.includes('dreams/'));
          for (const f of dreamsDir) console.log(f, fs.readFileSync(path.join(folder, f), 'utf8'));
        }
        for (const i of [0, 1]) console.log(fs.readFileSync(path.join(root, `syncthing-${'ab'[i]}`, 'log.txt'), 'utf8').split('\n').filter((l) => /onflict|Puller|velune/.test(l)).join('\n'));
        throw e;
      });
      const other = shown === 'Versión del portátil' ? 'Versión del escritorio' : 'Versión del portátil';
      const loserSide = (await conflicts(a)).includes(other) ? a : b;
      await openSettings(loserSide);
      await waitFor(async () => (await loserSide.driver.findElement(By.id('sync-conflicts')).getText()).includes(other),
        { what: 'the conflict list to show the other version' });
      // The list is drawn again after every pass: each press finds its
      // button afresh. A click the driver reports as failed may still have
      // landed, so a press is made again only while its effect is missing:
      // the two versions shown, the conflict gone from the list.
      const pressUntil = (css, done, what) => waitFor(async () => {
        const result = await done();
        if (result) return result;
        try {
          const found = await loserSide.driver.findElements(By.css(css));
          if (found.length) await press(loserSide, found[0]);
        } catch {
          // Redrawn under the click: looked at again next time.
        }
        return false;
      }, { what, interval: 1000 });
      const both = await pressUntil('#sync-conflicts [data-action="sync-show"][aria-expanded="false"]', async () => {
        const found = await loserSide.driver.findElements(By.css('.sync-c-both'));
        return found.length ? found[0].getText().catch(() => false) : false;
      }, 'both versions');
      assert.ok(both.includes(shown) && both.includes(other), both);
      await pressUntil('#sync-conflicts [data-action="sync-keep"][data-keep="other"]',
        async () => !(await conflicts(loserSide)).includes(other), 'the other version kept');
      await waitFor(async () => (await titles(a))[0] === other && (await titles(b))[0] === other,
        { what: 'the kept version to reach both windows', timeout: 60000 });
      assert.equal(await loserSide.page('return document.getElementById("sync-conflicts").textContent;'), '');
      // Kept on one computer, it is no conflict on the other either.
      await waitFor(async () => (await conflicts(a)).length === 0 && (await conflicts(b)).length === 0,
        { what: 'both conflict lists to empty', timeout: 30000 });
    });

    await t.test('a dream open in the editor is not replaced when it changes elsewhere', async () => {
      for (const app of apps) {
        await app.driver.findElement(By.css('[data-screen="hoy"]')).click();
        await app.page('openEditor(args[0]); return true;', id);
      }
      await setTitle(a, 'La tercera noche');
      await press(a, a.driver.findElement(By.id('save-btn-main')));
      const bar = b.driver.findElement(By.id('sync-editor-bar'));
      await waitFor(() => bar.isDisplayed(), { what: 'the editor to say the dream changed', timeout: 60000 });
      assert.match(await bar.getText(), /Este sueño ha cambiado en otro equipo/);
      assert.notEqual(await b.driver.findElement(By.id('f-title')).getAttribute('value'), 'La tercera noche');
      await press(b, bar.findElement(By.css('[data-action="sync-editor-take"]')));
      assert.equal(await b.driver.findElement(By.id('f-title')).getAttribute('value'), 'La tercera noche');
      assert.equal(await bar.isDisplayed(), false);
    });

    await t.test("tonight's intention chosen in one window shows in the other's banner", async () => {
      await a.driver.findElement(By.css('[data-screen="aprender"]')).click();
      // The screen draws its tabs again once its quick reference is filled.
      await waitFor(() => a.page('return document.querySelectorAll("#ens-quickref > *").length > 0;'), { what: 'the teachings screen' });
      await press(a, a.driver.findElement(By.css('#ens-tabs button:nth-child(3)')));
      await a.driver.wait(until.elementLocated(By.css('.ens-lvl-card')), 10000);
      for (const tab of await a.driver.findElements(By.css('.ens-lvl-tab'))) {
        if ((await tab.getText()).trim() !== 'II · Lúcido') continue;
        await press(a, tab);
        break;
      }
      await press(a, a.driver.findElement(By.css('.ens-lvl-card[data-key="intencion-noche"]')));
      const exercise = a.driver.findElement(By.css('.ens-ex-btn:nth-of-type(2)'));
      const chosen = (await exercise.findElement(By.css('.ens-ex-text')).getText()).trim();
      await press(a, exercise);
      const alert = await a.driver.wait(until.alertIsPresent(), 10000);
      assert.equal(await alert.getText(), 'Intención guardada para esta noche: ' + chosen);
      await alert.accept();
      await b.driver.findElement(By.css('[data-screen="hoy"]')).click();
      await waitFor(async () => (await b.page('const t = document.querySelector("#intencion-banner-slot .int-texto"); return t ? t.textContent : null;')) === chosen,
        { what: "the intention to reach the other window's banner", timeout: 60000 });
      const night = await a.page('return nocheISO();');
      const file = JSON.parse(fs.readFileSync(path.join(pair.folders[1], 'intentions.json'), 'utf8'));
      assert.deepEqual(file.entries.map((e) => [e.key, e.record]), [[night, { fecha: night, texto: chosen, estado: null }]]);
    });
  } finally {
    for (const app of apps) await app.quit();
    await pair.stop();
  }
});
