// The page on a phone-sized touch screen: every screen reached by touch, a Classic game and a
// Level game played by touch, the pause menu on the way back from the background.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  decodePng, difference, drag, frames, gameState, launch, openGame, phone, pictureFacts,
  shotDir, spot, startServer, tap, touch, where,
} from './browser.mjs';
import { placePiece, waitForPiece } from './player.mjs';

let browser;
let server;
let url;
let page;
const errors = [];
const warnings = [];
const shots = {};

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
  page = await openGame(browser, `${url}?seed=7`, { errors, warnings });
  mkdirSync(shotDir, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A screenshot of the screen, kept for the README and compared with the screens before it.
async function shoot(name) {
  await frames(page, 3);
  const buffer = await page.screenshot();
  writeFileSync(join(shotDir, `${name}.png`), buffer);
  const png = decodePng(buffer);
  const facts = pictureFacts(png);
  assert.equal(facts.width, phone.width, `${name}: width`);
  assert.equal(facts.height, phone.height, `${name}: height`);
  assert.ok(facts.colours > 40, `${name}: only ${facts.colours} colours; is the game drawn?`);
  // Each screen is a new picture, not the one the touch came from.
  if (shots.last) assert.ok(difference(png, shots.last.png) > 0.02, `${name} looks the same as ${shots.last.name}`);
  shots.last = { name, png };
  return png;
}

const visible = async () => (await gameState(page)).visible;

test('the game fills the portrait viewport edge to edge', async () => {
  const png = await shoot('home');
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { css: [c.clientWidth, c.clientHeight], scroll: [scrollX, scrollY, document.documentElement.scrollHeight] };
  });
  assert.deepEqual(size.css, [phone.width, phone.height]);
  assert.deepEqual(size.scroll, [0, 0, phone.height]);
  // 390 x 844 is taller than 9:16: the backdrop reaches the top and the bottom all the same.
  const row = (y) => pictureFacts({ width: png.width, height: 1, data: png.data.subarray(y * png.width * 4, (y + 1) * png.width * 4) });
  assert.ok(row(2).drawn > 0.95, 'no bar at the top');
  assert.ok(row(phone.height - 3).drawn > 0.95, 'no bar at the bottom');
  assert.ok((await visible()).homeMenu);
  // A tab is closed by the browser; a Quit of the game's own would only leave a dead page.
  assert.equal(await where(page, 'quit'), null, 'the page offers no Quit');
});

test('a Classic game by touch: the move shows in the next frame, two fingers at once', async () => {
  await tap(page, 'mode-classic');
  let state = await waitForPiece(page);
  assert.ok(state, 'a piece falls');
  await shoot('classic');

  // One finger on right: the piece is one column over in the very next frame.
  const right = await spot(page, 'right');
  const xs = (s) => s.current.map(([x]) => x).sort((a, b) => a - b);
  const was = xs(state);
  await touch(page, 'touchStart', [{ ...right, id: 1 }]);
  await frames(page, 1);
  state = await gameState(page);
  assert.deepEqual(xs(state), was.map((x) => x + 1), 'moved in the next frame');
  await touch(page, 'touchEnd', []);
  await frames(page, 2);

  // Left held with one thumb while the other taps rotate.
  const left = { ...(await spot(page, 'left')), id: 1 };
  const rotate = { ...(await spot(page, 'rotate')), id: 2 };
  const shape = (s) => {
    const x0 = Math.min(...s.current.map(([x]) => x));
    const y0 = Math.min(...s.current.map(([, y]) => y));
    return JSON.stringify(s.current.map(([x, y]) => [x - x0, y - y0]).sort());
  };
  await touch(page, 'touchStart', [left]);
  await frames(page, 2);
  const held = await gameState(page);
  // A button acts when its finger lifts on it; left stays held meanwhile.
  await touch(page, 'touchStart', [left, rotate]);
  await frames(page, 1);
  await touch(page, 'touchEnd', [rotate]);
  await frames(page, 1);
  const turned = await gameState(page);
  await frames(page, 20);
  state = await gameState(page);
  await touch(page, 'touchEnd', []);
  assert.ok(Math.min(...xs(held)) < was[0] + 1, 'the first finger moved the piece left');
  assert.ok(Math.min(...xs(state)) < Math.min(...xs(held)) || Math.min(...xs(state)) === 0,
    `and kept it going: ${xs(held)} then ${xs(turned)} then ${xs(state)}`);
  if (shape(turned) === shape(held)) {
    // A piece that looks the same turned: one finger alone must not turn it either.
    await tap(page, 'rotate');
    assert.equal(shape(await gameState(page)), shape(held), 'the second finger was lost');
  }

  for (let i = 0; i < 3; i++) state = await placePiece(page);
  assert.ok(state.board.some((row) => row !== '...........'), 'pieces landed');
});

test('pause and continue by touch; the pause menu after the background', async () => {
  await tap(page, 'pause');
  assert.ok((await visible()).pauseMenu);
  await shoot('pause');
  await tap(page, 'continue');
  assert.ok(!(await visible()).pauseMenu);

  // Another tab in front hides this one; coming back shows the pause menu.
  const audio = () => page.evaluate(() => Module.SDL2?.audioContext?.state ?? 'none');
  const audioBefore = await audio();
  const other = await browser.newPage();
  await other.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'hidden', { timeout: 5000 });
  // The browser's audio stops with the game, not only the game's mixer.
  if (audioBefore === 'running') {
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'suspended',
      { timeout: 5000 });
  }
  await page.bringToFront();
  await page.waitForFunction(() => document.visibilityState === 'visible', { timeout: 5000 });
  await other.close();
  await frames(page, 3);
  assert.ok((await visible()).pauseMenu, 'paused on the way back');
  if (audioBefore === 'running') {
    await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running',
      { timeout: 5000 });
  }
  await tap(page, 'home');
  assert.ok((await visible()).homeMenu);
});

test('Hard Mode by touch', async () => {
  await tap(page, 'mode-hard');
  assert.ok(await waitForPiece(page), 'a piece falls');
  assert.equal((await gameState(page)).mode, 'HardMode');
  await shoot('hard');
  await tap(page, 'pause');
  assert.ok((await visible()).pauseMenu);
  await tap(page, 'home');
  assert.ok((await visible()).homeMenu);
});

test('the level list scrolls by dragging, and a Level game is won by touch', async () => {
  await tap(page, 'mode-level');
  assert.ok((await visible()).levelList);
  await shoot('levels');
  const first = await where(page, 'level 1');
  assert.ok(first, 'level 1 is on screen');
  // Drag the list up by a finger: the first cell goes up with it, then back.
  const from = { x: first.x + first.w / 2, y: first.y + first.h * 3 };
  await drag(page, from, { x: from.x, y: from.y - 120 });
  const moved = await where(page, 'level 1');
  assert.ok(!moved || moved.y < first.y - 40, 'the list followed the finger');
  await drag(page, { x: from.x, y: from.y - 120 }, { x: from.x, y: from.y + 200 });
  assert.deepEqual(await where(page, 'level 1'), first);

  await tap(page, 'level 1');
  let state = await waitForPiece(page);
  for (let i = 0; i < 20 && state && !state.visible.winMenu; i++) state = await placePiece(page);
  assert.ok(state?.visible.winMenu, 'level 1 won');
  // The network's full-screen ad may come first; it closes by touch like everything else.
  if (await where(page, 'ad-close').catch(() => null)) await tap(page, 'ad-close');
  for (let i = 0; i < 200 && !(await where(page, 'next-level')); i++) {
    if (await where(page, 'ad-close')) await tap(page, 'ad-close');
    await frames(page, 5);
  }
  await shoot('won');
});

test('no console error and no unhandled rejection', () => {
  assert.deepEqual(errors, []);
  // A game played through, as the page plays it, has nothing to warn of.
  assert.deepEqual(warnings, []);
});
