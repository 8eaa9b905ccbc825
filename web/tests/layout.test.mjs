// The page on every shape of screen a player holds: a tall phone with a notch and a home
// indicator, a small phone, a phone turned on its side, a tablet either way. The game fills the
// screen, every control is a finger wide, and turning the phone mid-game keeps the game.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  decodePng, frames, gameState, launch, openGame, pictureFacts, shotDir, spot, startServer, tap,
  touch, where,
} from './browser.mjs';
import { waitForPiece } from './player.mjs';

const shapes = {
  tall: { width: 390, height: 844 },
  small: { width: 360, height: 640 },
  landscape: { width: 844, height: 390 },
  tablet: { width: 768, height: 1024 },
  'tablet landscape': { width: 1024, height: 768 },
};
const PLAY = ['left', 'right', 'down', 'hold', 'rotate', 'pause'];
// A finger's width, in CSS px.
const FINGER = 44;

let browser;
let server;
let url;

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
  mkdirSync(shotDir, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
});

const viewportOf = (shape) => ({ ...shape, deviceScaleFactor: 1, isMobile: true, hasTouch: true });

async function shoot(page, name) {
  await frames(page, 3);
  const buffer = await page.screenshot();
  writeFileSync(join(shotDir, `layout-${name.replace(/\W+/g, '-')}.png`), buffer);
  return decodePng(buffer);
}

// The share of drawn pixels in one row or one column of the picture.
function line(png, { row, column }) {
  const pixels = [];
  if (row !== undefined) {
    for (let x = 0; x < png.width; x++) pixels.push((row * png.width + x) * 4);
  } else {
    for (let y = 0; y < png.height; y++) pixels.push((y * png.width + column) * 4);
  }
  const data = new Uint8Array(pixels.length * 4);
  pixels.forEach((p, i) => data.set(png.data.subarray(p, p + 4), i * 4));
  return pictureFacts({ width: pixels.length, height: 1, data }).drawn;
}

function expectEdgeToEdge(png, name) {
  for (const [edge, at] of [
    ['top', { row: 1 }], ['bottom', { row: png.height - 2 }],
    ['left', { column: 1 }], ['right', { column: png.width - 2 }],
  ]) {
    assert.ok(line(png, at) > 0.95, `${name}: the ${edge} edge is a bar, not the game`);
  }
}

async function rects(page, names) {
  const out = {};
  for (const name of names) {
    await spot(page, name);
    out[name] = await where(page, name);
  }
  return out;
}

for (const [name, shape] of Object.entries(shapes)) {
  test(`${name} ${shape.width} x ${shape.height}: edge to edge, every control a finger wide, played by touch`, async () => {
    const errors = [];
    const page = await openGame(browser, `${url}?seed=7`, { viewport: viewportOf(shape), errors });
    try {
      expectEdgeToEdge(await shoot(page, `${name} home`), `${name} home`);
      await tap(page, 'mode-classic');
      const state = await waitForPiece(page);
      assert.ok(state, 'a piece falls');
      const png = await shoot(page, `${name} classic`);
      expectEdgeToEdge(png, `${name} classic`);
      const r = await rects(page, PLAY);
      for (const control of PLAY) {
        const c = r[control];
        assert.ok(c.w >= FINGER - 0.5 && c.h >= FINGER - 0.5, `${control} is ${c.w} x ${c.h} CSS px`);
        assert.ok(c.x >= 0 && c.y >= 0 && c.x + c.w <= shape.width && c.y + c.h <= shape.height,
          `${control} is on the screen: ${JSON.stringify(c)}`);
      }
      const landscape = shape.width * 4 >= shape.height * 5;
      if (landscape) {
        // Moving under the left thumb, turning and holding under the right.
        for (const control of ['left', 'right', 'down']) assert.ok(r[control].x + r[control].w < shape.width / 3, control);
        for (const control of ['hold', 'rotate']) assert.ok(r[control].x > (shape.width * 2) / 3, control);
      } else {
        // Down at the bottom, whatever the height.
        assert.ok(r.left.y + r.left.h > shape.height * 0.85, `left stands at ${r.left.y}`);
      }
      // A tap moves the piece where the control is drawn.
      const xs = (s) => s.current.map(([x]) => x).sort((a, b) => a - b);
      const before = await waitForPiece(page);
      await tap(page, 'right');
      await frames(page, 2);
      const moved = await gameState(page);
      assert.deepEqual(xs(moved), xs(before).map((x) => x + 1), 'right moved the piece');
      // Every menu's dim covers the screen to its edges.
      await tap(page, 'pause');
      await spot(page, 'continue');
      assert.ok((await gameState(page)).visible.pauseMenu, 'the pause menu opened');
      const paused = await shoot(page, `${name} pause`);
      const corner = (x, y) => paused.data.subarray((y * paused.width + x) * 4, (y * paused.width + x) * 4 + 3);
      const dimmed = [corner(2, 2), corner(paused.width - 3, paused.height - 3)];
      for (const [red, green, blue] of dimmed) assert.ok(red + green + blue < 60, 'dimmed to the corner');
      await tap(page, 'continue');
      assert.deepEqual(errors, []);
    } finally {
      await page.close();
    }
  });
}

test('a notch and a home indicator: the numbers, the pause button and the controls keep clear', async () => {
  const page = await openGame(browser, `${url}?seed=7`, { viewport: viewportOf(shapes.tall) });
  try {
    const cdp = await page.createCDPSession();
    const insets = { top: 120, bottom: 34, left: 0, right: 0 };
    await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
    await frames(page, 3);
    await tap(page, 'mode-classic');
    assert.ok(await waitForPiece(page), 'a piece falls');
    await shoot(page, 'notch');
    const r = await rects(page, PLAY);
    assert.ok(r.pause.y >= insets.top, `pause at ${r.pause.y} under a ${insets.top} px notch`);
    for (const control of ['left', 'right', 'down', 'hold']) {
      assert.ok(r[control].y + r[control].h <= shapes.tall.height - insets.bottom,
        `${control} clear of the home indicator`);
    }
  } finally {
    await page.close();
  }
});

test('turning the phone mid-game keeps the game and lays it out for the new shape', async () => {
  const page = await openGame(browser, `${url}?seed=7`, { viewport: viewportOf(shapes.tall) });
  try {
    await tap(page, 'mode-classic');
    assert.ok(await waitForPiece(page), 'a piece falls');
    const down = await spot(page, 'down');
    await touch(page, 'touchStart', [{ ...down, id: 1 }]);
    await frames(page, 40);
    await touch(page, 'touchEnd', []);
    const portrait = await where(page, 'left');
    await tap(page, 'pause');
    await spot(page, 'continue');
    const before = await gameState(page);

    await page.setViewport(viewportOf(shapes.landscape));
    await frames(page, 5);
    const turned = await gameState(page);
    assert.equal(turned.score, before.score, 'the same score');
    assert.deepEqual(turned.board, before.board, 'the same board');
    assert.ok(turned.visible.pauseMenu, 'still paused');
    await tap(page, 'continue');
    assert.ok(await waitForPiece(page), 'the game goes on');
    const landscape = await where(page, 'left');
    assert.ok(landscape.x < shapes.landscape.width / 3 && landscape.w >= FINGER, JSON.stringify(landscape));
    assert.notDeepEqual(landscape, portrait);
    await shoot(page, 'turned');

    await page.setViewport(viewportOf(shapes.tall));
    await frames(page, 5);
    assert.ok((await gameState(page)).current.length > 0, 'turned back, the piece is still there');
    assert.deepEqual(await where(page, 'left'), portrait, 'the controls are back where they were');
  } finally {
    await page.close();
  }
});
