// The instant drop and the vibration by touch on each shape of screen a player has: a phone, a
// small phone, a phone on its side and a tablet. A touch-first device starts with vibration on
// and feels a landing; the instant drop starts off and lands a piece at once by a double tap of
// the fast fall, a flick down on the board and Space.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { frames, gameState, launch, shotDir, startServer, tap, waitForTurns, where } from './browser.mjs';
import { instantDropByTouch } from './engines.mjs';
import { placePiece, settledKey, waitForPiece } from './player.mjs';

let server;
let url;

before(async () => {
  ({ server, url } = await startServer());
  mkdirSync(shotDir, { recursive: true });
});

after(() => server?.close());

// A fresh browser each (the options live in its profile), with every vibration the page asks
// for written down.
async function open(viewport, errors) {
  const browser = await launch();
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: await browser.userAgent() });
  page.on('console', (m) => m.type() === 'error' && errors.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  await page.evaluateOnNewDocument(() => {
    window.__buzzes = [];
    const real = navigator.vibrate.bind(navigator);
    navigator.vibrate = (pattern) => {
      window.__buzzes.push(pattern);
      return real(pattern);
    };
  });
  await page.goto(`${url}?seed=3`, { waitUntil: 'load' });
  await waitForTurns(page, 1);
  return { browser, page };
}

const screens = [
  { name: 'phone', viewport: { width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true } },
  { name: 'small phone', viewport: { width: 360, height: 640, deviceScaleFactor: 1, isMobile: true, hasTouch: true } },
  { name: 'landscape', viewport: { width: 844, height: 390, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true } },
  { name: 'tablet', viewport: { width: 820, height: 1180, deviceScaleFactor: 1, isMobile: true, hasTouch: true } },
];

for (const { name, viewport } of screens) {
  test(`${name}: vibration on at first start, and the instant drop by touch and Space`, async () => {
    const errors = [];
    const { browser, page } = await open(viewport, errors);
    try {
      const shot = name.replace(/ /g, '-');
      await tap(page, 'options');
      writeFileSync(join(shotDir, `options-${shot}.png`), await page.screenshot());
      await tap(page, 'options-done');
      await instantDropByTouch(page, { canVibrate: true });
      writeFileSync(join(shotDir, `drop-${shot}.png`), await page.screenshot());
      const buzzes = await page.evaluate(() => window.__buzzes);
      assert.ok(buzzes.length >= 2 && buzzes.every((ms) => ms > 0 && ms <= 50), `felt: ${buzzes}`);

      const before = await waitForPiece(page);
      await page.keyboard.press('Space');
      await frames(page, 2);
      const after = await gameState(page);
      assert.notEqual(settledKey(after), settledKey(before), 'Space landed the piece');
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}

test('a mouse-first screen starts without vibration, and the game keeps its own fall', async () => {
  const errors = [];
  const { browser, page } = await open({ width: 1280, height: 800, deviceScaleFactor: 1 }, errors);
  try {
    // The browser can vibrate, so the switch is there, but off.
    await tap(page, 'options');
    assert.ok(await where(page, 'option-haptics'));
    await frames(page, 3);
    writeFileSync(join(shotDir, 'options-desktop.png'), await page.screenshot());
    await tap(page, 'options-done');
    await tap(page, 'mode-classic');
    await placePiece(page);
    assert.deepEqual(await page.evaluate(() => window.__buzzes), [], 'nothing felt');
    // Space with the instant drop off: no drop, the piece goes on falling.
    const before = await waitForPiece(page);
    await page.keyboard.press('Space');
    await frames(page, 2);
    assert.equal(settledKey(await gameState(page)), settledKey(before));
    assert.deepEqual(errors, []);
  } finally {
    await browser.close();
  }
});
