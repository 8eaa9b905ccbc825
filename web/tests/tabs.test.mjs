// Two tabs of the game at once: each would play on its own copy of the store and write it back
// over the other's. The first tab keeps the game; a second says so, never starts, and takes
// over with the first tab's last saved state once that tab is closed.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { frames, gameState, launch, openGame, phone, shotDir, startServer, tap, waitForTurns } from './browser.mjs';
import { placePiece, settledKey, waitForPiece } from './player.mjs';

let browser;
let server;
let url;

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Until the page's write-backs are all done.
async function savesSettled(page) {
  await frames(page, 2);
  await page.waitForFunction(
    () => {
      const st = Module.stackfallStorage;
      return !st.running && !st.again && st.started === st.finished;
    },
    { timeout: 10000, polling: 20 },
  );
}

const gameKey = (s) => JSON.stringify([s.mode, s.score, settledKey(s)]);

test('a second tab waits for the first and then goes on from its last save', async () => {
  const errors = [];
  const first = await openGame(browser, `${url}?seed=5`, { errors });
  await tap(first, 'mode-classic');
  await waitForPiece(first);
  await placePiece(first);
  await savesSettled(first);

  const second = await browser.newPage();
  await second.emulate({ viewport: phone, userAgent: await browser.userAgent() });
  second.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  await second.goto(url, { waitUntil: 'load' });
  await second.waitForFunction(() => Module.stackfallPage.waiting, { timeout: 10000, polling: 20 });
  const message = await second.evaluate(() => document.getElementById('status').textContent);
  assert.match(message, /already open in another tab/);
  mkdirSync(shotDir, { recursive: true });
  writeFileSync(join(shotDir, 'second-tab.png'), await second.screenshot());

  // The first tab plays on and saves; the second has not started and writes nothing.
  await first.bringToFront();
  await frames(first, 3);
  if ((await gameState(first)).visible.pauseMenu) await tap(first, 'continue');
  await placePiece(first);
  await savesSettled(first);
  const last = await gameState(first);
  assert.equal(await second.evaluate(() => Module.stackfallPage.turns), 0, 'the second tab ran');
  assert.equal(await second.evaluate(() => Module.stackfallPage.ownsStore), false);

  await first.close();
  await second.bringToFront();
  await waitForTurns(second, 1);
  assert.equal(await second.evaluate(() => document.getElementById('status')), null, 'the message is gone');
  await tap(second, 'mode-classic');
  const resumed = await waitForPiece(second);
  assert.ok(resumed, 'a game in the second tab');
  assert.equal(gameKey(resumed), gameKey(last), 'the second tab goes on from the first tab\'s last save');
  await second.close();
  assert.deepEqual(errors, []);
});
