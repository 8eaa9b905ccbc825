// Two tabs of the game at once: each would play on its own copy of the store and write it back
// over the other's. The first tab keeps the game; a second says so, never starts, and takes
// over with the first tab's last saved state once that tab is closed, or at once by "Play
// here", which the tab it took the game from then offers in turn.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  frames, gameState, launch, openGame, phone, shotDir, startServer, tap, touch, waitForTurns,
} from './browser.mjs';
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

// A finger on a button of the page itself, which must be a finger wide.
async function tapElement(page, selector) {
  const at = await page.$eval(selector, (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2, w: r.width, h: r.height };
  });
  assert.ok(at.w >= 48 && at.h >= 48, `${selector} is ${at.w} x ${at.h} CSS px`);
  await touch(page, 'touchStart', [at]);
  await touch(page, 'touchEnd', []);
}

const statusText = (page) => page.evaluate(() => document.getElementById('status')?.textContent ?? null);

async function waitingTab(errors) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: await browser.userAgent() });
  page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => Module.stackfallPage.waiting, { timeout: 10000, polling: 20 });
  return page;
}

// The tab that plays goes on to another move; its write-back may still be on the way when the
// other tab asks for the game.
async function oneMoreMove(page) {
  await page.bringToFront();
  await frames(page, 3);
  if ((await gameState(page)).visible.pauseMenu) await tap(page, 'continue');
  return placePiece(page);
}

test('"Play here" takes the game from the other tab and back, each time with its last move', async () => {
  const errors = [];
  const first = await openGame(browser, `${url}?seed=9`, { errors });
  await tap(first, 'mode-classic');
  await waitForPiece(first);
  await placePiece(first);
  await savesSettled(first);
  const second = await waitingTab(errors);
  assert.match(await statusText(second), /already open in another tab.*Play here/);

  const last = await oneMoreMove(first);
  await second.bringToFront();
  await tapElement(second, '#play-here');
  await second.waitForFunction(() => Module.stackfallPage.ownsStore, { timeout: 10000, polling: 20 });
  await waitForTurns(second, 1);
  assert.equal(await first.evaluate(() => Module.stackfallPage.ownsStore), false);
  assert.match(await statusText(first), /Playing in another tab/);
  mkdirSync(shotDir, { recursive: true });
  writeFileSync(join(shotDir, 'playing-elsewhere.png'), await first.screenshot());
  // The tab that let go writes nothing back any more, not even on its way to the background.
  const written = await first.evaluate(() => Module.stackfallStorage.started);
  await first.bringToFront();
  await second.bringToFront();
  await tap(second, 'mode-classic');
  assert.equal(gameKey(await waitForPiece(second)), gameKey(last), 'the second tab goes on from the first\'s last move');
  assert.equal(await first.evaluate(() => Module.stackfallStorage.started), written);

  // And back: the first tab asks again (it reloads to start afresh), and the second lets go.
  const again = await oneMoreMove(second);
  await first.bringToFront();
  await tapElement(first, '#play-here');
  await first.waitForFunction(() => window.Module?.stackfallPage?.ownsStore, { timeout: 20000, polling: 20 });
  await waitForTurns(first, 1);
  assert.match(await statusText(second), /Playing in another tab/);
  await tap(first, 'mode-classic');
  assert.equal(gameKey(await waitForPiece(first)), gameKey(again), 'the first tab goes on from the second\'s last move');
  await first.close();
  await second.close();
  assert.deepEqual(errors, []);
});
