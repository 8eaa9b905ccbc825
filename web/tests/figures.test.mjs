// The figures the README gives for the browser build, measured in headless chromium on a
// phone-sized screen; each has its bound. Written to build/web-test/figures.json.
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { frames, gameState, launch, openGame, pageDir, phone, shotDir, spot, startServer, tap, touch } from './browser.mjs';
import { waitForPiece } from './player.mjs';

let browser;
let server;
let url;
const figures = {};

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
});

after(async () => {
  mkdirSync(shotDir, { recursive: true });
  writeFileSync(join(shotDir, 'figures.json'), JSON.stringify(figures, null, 2));
  console.log(`figures: ${JSON.stringify(figures)}`);
  await browser?.close();
  server?.close();
});

async function firstFrame(page) {
  await page.waitForFunction(() => Module.stackfallPage.firstFrameMs !== null, { polling: 20 });
  return Math.round(await page.evaluate(() => Module.stackfallPage.firstFrameMs));
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Each first frame is the median of a few loads, so that one load slowed by the machine's other
// work does not decide the figure.
const COLD_LOADS = 3;
const CACHED_LOADS = 5;

test('first frame, cold and from the service worker; bytes downloaded', async () => {
  const cold = await openGame(browser, url);
  const coldTimes = [await firstFrame(cold)];
  // What the page needs, raw and as the server sent it compressed.
  const files = await cold.evaluate(async () => {
    const names = ['index.html', 'stackfall.js', 'stackfall.wasm', 'stackfall.data', 'manifest.webmanifest', 'icon-192.png'];
    const out = {};
    for (const n of names) out[n] = (await (await fetch(n, { cache: 'no-store' })).arrayBuffer()).byteLength;
    return out;
  });
  figures.downloadBytes = Object.values(files).reduce((a, b) => a + b, 0);
  figures.downloadCompressedBytes = Object.keys(files)
    .map((n) => gzipSync(readFileSync(join(pageDir, n)), { level: 6 }).length)
    .reduce((a, b) => a + b, 0);
  // The service worker installs with every file; the next loads come from its cache.
  await cold.evaluate(() => navigator.serviceWorker.ready);
  await cold.close();
  // More cold loads, each in a browser of its own with nothing cached.
  for (let i = 1; i < COLD_LOADS; i++) {
    const fresh = await launch();
    try {
      coldTimes.push(await firstFrame(await openGame(fresh, url)));
    } finally {
      await fresh.close();
    }
  }
  const cachedTimes = [];
  for (let i = 0; i < CACHED_LOADS; i++) {
    const warm = await openGame(browser, url);
    assert.ok(await warm.evaluate(() => navigator.serviceWorker.controller !== null), 'served by the worker');
    cachedTimes.push(await firstFrame(warm));
    await warm.close();
  }
  figures.firstFrameColdMs = median(coldTimes);
  figures.firstFrameCachedMs = median(cachedTimes);
  figures.firstFrameColdLoadsMs = coldTimes;
  figures.firstFrameCachedLoadsMs = cachedTimes;
  // Offline: the server is gone and the page still opens.
  await new Promise((ok) => server.close(ok));
  const offline = await openGame(browser, url);
  assert.ok((await gameState(offline)).visible.homeMenu, 'opens offline');
  await offline.close();
  ({ server } = await startServer(Number(new URL(url).port)));

  assert.ok(figures.firstFrameColdMs <= 1500, `cold first frame ${figures.firstFrameColdMs} ms (${coldTimes})`);
  assert.ok(figures.firstFrameCachedMs <= 500, `cached first frame ${figures.firstFrameCachedMs} ms (${cachedTimes})`);
  assert.ok(figures.downloadBytes <= 4 * 1024 * 1024, `${figures.downloadBytes} bytes`);
  assert.ok(figures.downloadCompressedBytes <= 2 * 1024 * 1024, `${figures.downloadCompressedBytes} compressed`);
});

test('a busy frame of play, and the heap over idle frames', async () => {
  const page = await openGame(browser, `${url}?seed=3`);
  await tap(page, 'mode-classic');
  await waitForPiece(page);
  // Drop pieces straight down, shifted about, until the stack is high: a busy board.
  const down = await spot(page, 'down');
  const sides = [await spot(page, 'left'), await spot(page, 'right')];
  const turns = [];
  await page.exposeFunction('__turn', (ms) => turns.push(ms));
  await page.evaluate(() => {
    const on = Module.stackfallPage.onTurn;
    Module.stackfallPage.onTurn = function (n, ms) {
      on.call(this, n, ms);
      if (n > 0) window.__turn(ms);
    };
  });
  for (let i = 0; i < 30; i++) {
    const s = await gameState(page);
    if (!s.current.length || s.visible.lostMenu || s.visible.gameOverMenu) break;
    const filled = s.board.filter((r) => r !== '...........').length;
    if (filled >= 14) break;
    const side = sides[i % 2];
    for (let k = 0; k < (i % 5) + 1; k++) {
      await touch(page, 'touchStart', [side]);
      await frames(page, 1);
      await touch(page, 'touchEnd', []);
      await frames(page, 1);
    }
    await touch(page, 'touchStart', [down]);
    await frames(page, 40);
    await touch(page, 'touchEnd', []);
  }
  turns.sort((a, b) => a - b);
  figures.busyFrameMedianMs = Number(turns[Math.floor(turns.length / 2)].toFixed(2));
  figures.busyFrameP95Ms = Number(turns[Math.floor(turns.length * 0.95)].toFixed(2));
  figures.busyFrameMaxMs = Number(turns[turns.length - 1].toFixed(2));

  // Idle: the pause menu up, nothing changing. Not one allocation, and the heap stays put.
  // Past the first few hundred frames, whose caches fill once.
  await tap(page, 'pause');
  await frames(page, 300);
  const probe = (name) => page.evaluate((n) => Module.ccall(n, 'number', [], []), name);
  const heapBefore = await probe('stackfall_probe_heap');
  const allocationsBefore = await probe('stackfall_probe_allocations');
  const turnsBefore = await page.evaluate(() => Module.stackfallPage.turns);
  await frames(page, 600);
  figures.idleAllocations = (await probe('stackfall_probe_allocations')) - allocationsBefore;
  figures.idleFrames = (await page.evaluate(() => Module.stackfallPage.turns)) - turnsBefore;
  figures.idleHeapGrowthBytes = (await probe('stackfall_probe_heap')) - heapBefore;
  // The counter sees what the program allocates: reading the state builds a string.
  const seen = await probe('stackfall_probe_allocations');
  await gameState(page);
  assert.ok((await probe('stackfall_probe_allocations')) > seen, 'the allocation counter counts');
  assert.ok(figures.busyFrameP95Ms <= 4, `busy frame p95 ${figures.busyFrameP95Ms} ms`);
  assert.equal(figures.idleAllocations, 0, `${figures.idleAllocations} allocations in ${figures.idleFrames} idle frames`);
  assert.equal(figures.idleHeapGrowthBytes, 0);
  await page.close();
});

test('a phone at a pixel ratio of 3 is drawn at 2, and its touches land', async () => {
  const page = await openGame(browser, `${url}?seed=3`, { viewport: { ...phone, deviceScaleFactor: 3 } });
  figures.firstFrameCachedAtRatio3Ms = await firstFrame(page);
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { ratio: devicePixelRatio, width: c.width, height: c.height, cssWidth: c.clientWidth, cssHeight: c.clientHeight };
  });
  assert.equal(size.ratio, 3);
  assert.deepEqual([size.width, size.height], [size.cssWidth * 2, size.cssHeight * 2]);
  await tap(page, 'mode-classic');
  assert.ok(await waitForPiece(page), 'the tap on Classic started a game');
  await page.close();
});
