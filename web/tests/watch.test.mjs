// Watch and Share in the page, by touch: a Classic game played to its end, its replay
// watched in the page (pause, 4x, leave), back to the same game-over panel, shared as a link
// that opens the page on the game (one of other rules refused), then the best game watched
// from the Replays panel after a reload. Nothing of a replay reaches the player's store.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  decodePng, difference, frames, gameState, launch, openGame, shotDir, spot, startServer,
  storedFiles, tap, textOf, touch, where,
} from './browser.mjs';
import { settledKey, waitForPiece } from './player.mjs';

let browser;
let server;
let url;
let page;
const errors = [];
const scratch = mkdtempSync(join(tmpdir(), 'stackfall-watch-'));

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
  page = await openGame(browser, `${url}?seed=11`, { errors });
  mkdirSync(shotDir, { recursive: true });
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

// A replay played to its game's own last board at 4x, then left.
async function watchToTheEnd() {
  await spot(page, 'replay-leave');
  await tap(page, 'replay-4x');
  let s = await gameState(page);
  for (let i = 0; i < 400 && !(s.score === over.score && settledKey(s) === settledKey(over)); i++) {
    await frames(page, 5);
    s = await gameState(page);
  }
  assert.equal(s.score, over.score, 'the replay reaches the game\'s score');
  assert.equal(settledKey(s), settledKey(over), 'and its last board');
  await tap(page, 'replay-leave');
}

let link;

test('Share copies a link to the page that carries the game', async () => {
  // What the page puts on the clipboard, as the copy is made.
  await page.evaluate(() => {
    const copy = document.execCommand.bind(document);
    document.execCommand = (command) => {
      const areas = document.querySelectorAll('textarea');
      window.copiedText = areas.length ? areas[areas.length - 1].value : null;
      return copy(command);
    };
  });
  await tap(page, 'share-replay');
  link = await page.evaluate(() => window.copiedText);
  assert.ok(link, 'a link was copied');
  assert.ok(link.startsWith(`${new URL(url).origin}/#replay=`), link);
  assert.ok(link.length < 4000, `a game of a minute is a short link: ${link.length} characters`);
  assert.equal(await textOf(page, 'over-notice'), 'Link copied');
  writeFileSync(join(shotDir, 'share-link.png'), await page.screenshot());
});

test('the link opens the page on the game, and one of other rules is refused', async () => {
  // What the server is asked for, as it arrives.
  const requested = [];
  const seen = (req) => requested.push(req.url);
  server.on('request', seen);
  await page.goto(link, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module?.stackfallPage?.turns >= 1, { timeout: 20000 });
  await watchToTheEnd();
  await spot(page, 'mode-classic');
  assert.ok((await gameState(page)).visible.homeMenu, 'back on the home screen');
  assert.ok(!(await page.evaluate(() => location.hash)), 'the address no longer holds the replay');
  assert.deepEqual(await storedSettings(), storeAtOver, 'the store is as the game left it');
  server.off('request', seen);
  assert.ok(requested.every((r) => !r.includes('replay')), `the replay was sent nowhere: ${requested}`);

  // A game of other rules: the page's address changes to it, and the Replays panel says why.
  await page.goto(`${url}#replay=AQMAAAAA`);
  let said = null;
  for (let i = 0; i < 100 && !said; i++) {
    await frames(page, 2);
    said = await textOf(page, 'replays-notice');
  }
  assert.match(said ?? '', /replay line 2: this replay was recorded on rules version 3/);
  writeFileSync(join(shotDir, 'share-link-refused.png'), await page.screenshot());
  await tap(page, 'replays-back');
});

test('after a reload the store is unchanged and the Replays panel watches the best game', async () => {
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.Module?.stackfallPage?.turns >= 1, { timeout: 20000 });
  await spot(page, 'replays');
  assert.deepEqual(await storedSettings(), storeAtOver, 'a reload finds the store as it was');

  await tap(page, 'replays');
  await tap(page, 'watch-classic');
  // The best Classic game is the one played.
  await watchToTheEnd();
  await spot(page, 'replays-back');
  assert.ok((await gameState(page)).visible.homeMenu, 'back on the home screen');
  assert.deepEqual(await storedSettings(), storeAtOver, 'and the store is still as it was');
});

test('no console error and no unhandled rejection', () => {
  assert.deepEqual(errors, []);
});
