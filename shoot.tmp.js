const { launchApp, waitFor } = require('/work/wt/book/tests/e2e/harness');
const { execSync } = require('child_process');
const { By } = require('/work/wt/book/node_modules/selenium-webdriver');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
(async () => {
  const app = await launchApp();
  try {
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'));
    const shot = async (name) => { await sleep(700); execSync(`import -window root /tmp/bookshots/${name}.png`); };
    const only = process.argv[2];
    for (const theme of ['dark', 'light']) {
      await app.page(`setAppTheme('${theme}'); go('ensenanzas'); setEnsTab('nubaria');`);
      await app.page(`const t = document.querySelectorAll('#ens-tabs button')[2]; t.click(); document.querySelectorAll('.ens-lvl-tab')[0].click();`);
      console.log(await app.page(`const m = document.getElementById('ensenanzas-main'); m.scrollTop = 10000; const r = m.scrollTop; m.scrollTop = 0; return r;`));
      await shot(`levels-${theme}`);
      await app.page(`document.querySelectorAll('.ens-lvl-tab')[1].click();`);
      await shot(`levels2-${theme}`);
      await app.page(`document.querySelectorAll('.ens-lvl-tab')[2].click();`);
      await shot(`levels3-${theme}`);
      await app.page(`document.querySelectorAll('.ens-lvl-tab')[0].click(); document.querySelector('.ens-lvl-card').click();`);
      await shot(`chapter-${theme}`);
      await app.page(`document.getElementById('ensenanzas-main').scrollTop = 1400;`);
      await shot(`chapter-mid-${theme}`);
      await app.page(`document.querySelectorAll('.ens-lvl-tab').length; openNubariaTrabajando();`);
      await shot(`picker-${theme}`);
      await app.page(`localStorage.setItem('velune_intencion_' + todayISO(), JSON.stringify({fecha: todayISO(), texto: 'Pide claridad: al volverte lúcido, toca el suelo con las dos palmas y di en voz alta «más claridad, ahora»; observa cómo se afinan los colores.', estado: null})); go('hoy'); if (typeof renderEditor === 'function') renderEditor(); else renderIntencionBanner();`);
      await shot(`banner-${theme}`);
      await app.page(`marcarIntencion('ok');`);
      await shot(`banner-ok-${theme}`);
      await app.page(`localStorage.clear();`);
    }
  } finally { await app.quit(); }
})();
