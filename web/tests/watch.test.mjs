// Watch and Share in the page, by touch: a Classic game played to its end, its replay
// downloaded and watched in the page (pause, 4x, leave), back to the same game-over panel,
// then the best game watched from the Replays panel after a reload. Nothing of a replay
// reaches the player's store.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  decodePng, difference, frames, gameState, launch, openGame, shotDir, spot, startServer,
  storedFiles, tap, touch, where,
} from './browser.mjs';
import { settledKey, waitForPiece } from './player.mjs';

let browser;
let server;
let url;
let page;
const errors = [];
const scratch = mkdtempSync(join(tmpdir(), 'stackfall-watch-'));
const downloads = join(scratch, 'downloads');

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
  page = await openGame(browser, `${url}?seed=11`, { errors });
  mkdirSync(shotDir, { recursive: true });
  mkdirSync(downloads, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// Every key and value of the stored settings, once the page's write-back has settled.
let dumps = 0;
async function storedSettings() {
  let last = null;
  // A write-back may be on its way; two reads a few turns apart that agree are what is kept.
  for (let i = 0; i < 20; i++) {
    await frames(page, 10);
    const dir = join(scratch, `store-${dumps++}`);
    mkdirSync(dir, { recursive: true });
    const files = await storedFiles(browser, url);
    for (const [path, bytes] of Object.entries(files)) {
      writeFileSync(join(dir, path.replace('/data/', '')), Buffer.from(bytes));
    }
    assert.ok(existsSync(join(dir, 'settings.db')), 'the store was written back');
    const rows = execFileSync('sqlite3', ['-json', join(dir, 'settings.db'), 'SELECT key, value FROM settings ORDER BY key'], {
      encoding: 'utf8',
    });
    if (rows === last) return JSON.parse(rows || '[]');
    last = rows;
  }
  throw new Error('the stored settings never settled');
}

const screen = async () => decodePng(await page.screenshot());
const still = (s) => JSON.stringify([s.score, s.board, s.current]);

let over;
let overShot;
let storeAtOver;
let bannerAtOver;

test('a Classic game by touch to its end shows Watch and Share', async () => {
  await tap(page, 'mode-classic');
  assert.ok(await waitForPiece(page), 'a piece falls');
  // The down button held: every piece falls fast in the middle until the stack tops out.
  const down = await spot(page, 'down');
  const end = Date.now() + 60000;
  for (;;) {
    const s = await gameState(page);
    if (s.visible.gameOverMenu && (await where(page, 'watch'))) break;
    // The simulated network's full-screen ad may come first; a player closes it.
    if (await where(page, 'ad-close')) {
      await tap(page, 'ad-close');
      continue;
    }
    if (await where(page, 'give-up')) {
      await tap(page, 'give-up');
      continue;
    }
    const pressed = !s.visible.lostMenu && s.current.length > 0;
    if (pressed) await touch(page, 'touchStart', [down]);
    await frames(page, 10);
    if (pressed) await touch(page, 'touchEnd', []);
    if (Date.now() > end) await page.screenshot({ path: join(shotDir, 'watch-never-over.png') });
    assert.ok(Date.now() < end, `the game never ended: ${JSON.stringify(s.visible)}`);
  }
  over = await gameState(page);
  assert.ok(over.score > 0, 'the game scored');
  await frames(page, 3);
  overShot = await screen();
  bannerAtOver = await where(page, 'ad-banner');
  storeAtOver = await storedSettings();
});

test('Share downloads the replay of the game just over', async () => {
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await tap(page, 'share-replay');
  let files = [];
  for (let i = 0; i < 100 && !files.some((f) => f.endsWith('.replay')); i++) {
    await frames(page, 5);
    files = readdirSync(downloads);
  }
  const name = files.find((f) => f.endsWith('.replay'));
  assert.ok(name, `a replay file was downloaded: ${files}`);
  const text = readFileSync(join(downloads, name), 'utf8');
  assert.match(text, /^stackfall-replay 1\n/);
  assert.match(text, /\nmode Classic\n/);
  assert.match(text, new RegExp(`\\nscore ${over.score}\\n`));
  await cdp.detach();
});

test('Watch plays the game in the page: pause, 4x, its last frame, and Leave comes back', async () => {
  await tap(page, 'watch');
  await spot(page, 'replay-leave');
  assert.ok((await where(page, 'watch')) === null, 'the game-over panel is gone');
  await spot(page, 'replay-pause');
  const playing = await gameState(page);
  assert.ok(!playing.visible.gameOverMenu, 'the replay shows its game, not the panel');
  const playingShot = await screen();
  assert.ok(difference(playingShot, overShot) > 0.02, 'the replay is drawn in place of the panel');

  // Paused, nothing moves; unpaused at 4x, it runs to the game's own last board.
  await tap(page, 'replay-pause');
  const paused = await gameState(page);
  await frames(page, 30);
  assert.equal(still(await gameState(page)), still(paused), 'a paused replay stands still');
  await tap(page, 'replay-pause');
  await tap(page, 'replay-4x');
  let s = await gameState(page);
  for (let i = 0; i < 400 && !(s.score === over.score && settledKey(s) === settledKey(over)); i++) {
    await frames(page, 5);
    s = await gameState(page);
  }
  assert.equal(s.score, over.score, 'the replay reaches the game\'s score');
  assert.equal(settledKey(s), settledKey(over), 'and its last board');
  writeFileSync(join(shotDir, 'watch.png'), await page.screenshot());

  await tap(page, 'replay-leave');
  await spot(page, 'watch');
  const back = await gameState(page);
  assert.ok(back.visible.gameOverMenu, 'back on the game-over panel');
  assert.equal(back.score, over.score);
  assert.deepEqual(back.board, over.board);
  // Classic draws no missions; what the player sees is compared as a picture below.
  const shown = ({ mission1, mission2, ...rest }) => rest;
  assert.deepEqual(shown(back.texts), shown(over.texts));
  // The rebuilt game asks the network for its banner again; it comes back as before.
  if (bannerAtOver) await spot(page, 'ad-banner');
  await frames(page, 3);
  writeFileSync(join(shotDir, 'watch-back.png'), await page.screenshot());
  const backShot = await screen();
  assert.ok(difference(backShot, overShot) < 0.001, `the panel is drawn as before: ${difference(backShot, overShot)}`);
  assert.equal(await where(page, 'replay-leave'), null, 'the replay\'s controls are gone');
  assert.deepEqual(await storedSettings(), storeAtOver, 'the store is as the game left it');
});

test('after a reload the store is unchanged and the Replays panel watches the best game', async () => {
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.Module?.stackfallPage?.turns >= 1, { timeout: 20000 });
  await spot(page, 'replays');
  assert.deepEqual(await storedSettings(), storeAtOver, 'a reload finds the store as it was');

  await tap(page, 'replays');
  await tap(page, 'watch-classic');
  await spot(page, 'replay-leave');
  await tap(page, 'replay-4x');
  let s = await gameState(page);
  for (let i = 0; i < 400 && !(s.score === over.score && settledKey(s) === settledKey(over)); i++) {
    await frames(page, 5);
    s = await gameState(page);
  }
  assert.equal(s.score, over.score, 'the best Classic game is the one played');
  await tap(page, 'replay-leave');
  await spot(page, 'replays-back');
  assert.ok((await gameState(page)).visible.homeMenu, 'back on the home screen');
  assert.deepEqual(await storedSettings(), storeAtOver, 'and the store is still as it was');
});

test('no console error and no unhandled rejection', () => {
  assert.deepEqual(errors, []);
});
