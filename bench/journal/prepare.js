'use strict';
// Makes a journal of generated dreams (bench/journal/dreams.js) for the
// start-up benchmark: the real application saves them through the page, is
// closed as the desktop closes it, and its whole data folder is copied to
// OUT_DIR (which must not exist yet). A later start with that folder as its
// data folder opens on the journal. Prints "chars N", the length of the
// list's JSON text.
//
//   VELUNE_BUILD_DIR=$PWD/build xvfb-run -a node bench/journal/prepare.js COUNT OUT_DIR

const fs = require('node:fs');
const path = require('node:path');
const { launchApp, waitFor } = require('../../tests/e2e/harness');

const COUNT = Number(process.argv[2]);
const OUT = process.argv[3];
const GENERATOR = fs.readFileSync(path.join(__dirname, 'dreams.js'), 'utf8');

async function main() {
  if (!Number.isInteger(COUNT) || COUNT < 0 || !OUT) {
    throw new Error('usage: node bench/journal/prepare.js COUNT OUT_DIR');
  }
  const app = await launchApp();
  try {
    await app.driver.manage().setTimeouts({ script: 900000 });
    await waitFor(() => app.page('return typeof symbols !== "undefined" && symbols.length > 0;'), {
      what: 'the journal to open', timeout: 120000, interval: 200,
    });
    await app.driver.executeScript(`${GENERATOR}; window.makeDreams = makeDreams;`);
    const saved = await app.page(
      `dreams = makeDreams(${COUNT}); const ok = await saveDreams(); return { ok, chars: JSON.stringify(dreams).length };`);
    if (!saved.ok) throw new Error('the journal did not save the generated dreams');
    // Read by bench/startup.sh.
    console.log(`chars ${saved.chars}`);
    await app.closeWindow();
  } catch (error) {
    await app.quit();
    throw error;
  }
  fs.cpSync(app.dirs.data, OUT, { recursive: true, errorOnExist: true, force: false });
  // A lock left by the closed application means nothing to the next start.
  for (const entry of fs.readdirSync(OUT, { recursive: true })) {
    if (path.basename(String(entry)) === 'velune.lock') fs.rmSync(path.join(OUT, String(entry)));
  }
  fs.rmSync(app.dirs.root, { recursive: true, force: true });
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
