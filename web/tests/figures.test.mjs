// What the page costs to download and keep running, checked exactly: the bytes it downloads,
// raw and compressed, offline play from the service worker's cache, no allocation in an idle
// frame, and the render scale at a high pixel ratio. Written to build/web-test/figures.json;
// the timings are a benchmark (web/bench, `make web-bench`).
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { gzipSync } from 'node:zlib';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { frames, gameState, launch, openGame, pageDir, phone, shotDir, startServer, tap } from './browser.mjs';
import { busyTurns, waitForPiece } from './player.mjs';

let browser;
let server;
let url;
const figures = {};
const pageFiles = () => readdirSync(pageDir).filter((n) => !/\.(br|gz)$/.test(n));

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

test('bytes downloaded, and the page opens offline from the service worker', async () => {
  const sentBefore = server.bytesSent;
  const cold = await openGame(browser, url);
  // What a first visit costs over the network, the worker's install included: it fetches the
  // files the page has just fetched, and must not be sent them again.
  await cold.evaluate(() => navigator.serviceWorker.ready);
  figures.firstVisitBytesSent = server.bytesSent - sentBefore;
  assert.ok(figures.firstVisitBytesSent <= 2 * 1024 * 1024, `a first visit: ${figures.firstVisitBytesSent} bytes sent`);
  // Every file the page and its worker fetch, raw and as the server sent it compressed.
  const files = await cold.evaluate(async (names) => {
    const out = {};
    for (const n of names) out[n] = (await (await fetch(n, { cache: 'no-store' })).arrayBuffer()).byteLength;
    return out;
  }, pageFiles());
  figures.downloadBytes = Object.values(files).reduce((a, b) => a + b, 0);
  // What the page fetches, without the copies the build precompressed for the server.
  figures.downloadCompressedBytes = Object.keys(files)
    .map((n) => gzipSync(readFileSync(join(pageDir, n)), { level: 6 }).length)
    .reduce((a, b) => a + b, 0);
  assert.ok(figures.downloadBytes <= 4 * 1024 * 1024, `${figures.downloadBytes} bytes`);
  assert.ok(figures.downloadCompressedBytes <= 2 * 1024 * 1024, `${figures.downloadCompressedBytes} compressed`);
  // The service worker installs with every file; the next load comes from its cache.
  await cold.evaluate(() => navigator.serviceWorker.ready);
  await cold.close();
  const warm = await openGame(browser, url);
  assert.ok(await warm.evaluate(() => navigator.serviceWorker.controller !== null), 'served by the worker');
  await warm.close();
  // Offline: the server is gone and the page still opens.
  await new Promise((ok) => server.close(ok));
  const offline = await openGame(browser, url);
  assert.ok((await gameState(offline)).visible.homeMenu, 'opens offline');
  await offline.close();
  ({ server } = await startServer(Number(new URL(url).port)));
});

test('idle frames allocate nothing: the home screen, and the pause menu over a stacked board', async () => {
  const page = await openGame(browser, `${url}?seed=3`);
  const probe = (name) => page.evaluate((n) => Module.ccall(n, 'number', [], []), name);
  const loop = () => page.evaluate(() => ({ turns: Module.stackfallPage.turns, frames: Module.stackfallPage.frames }));
  // Over 600 turns of the page, past the first few hundred, whose caches fill once.
  const idle = async () => {
    await frames(page, 300);
    const heap = await probe('stackfall_probe_heap');
    const allocations = await probe('stackfall_probe_allocations');
    const before = await loop();
    await frames(page, 600);
    const after = await loop();
    return {
      allocations: (await probe('stackfall_probe_allocations')) - allocations,
      heapGrowthBytes: (await probe('stackfall_probe_heap')) - heap,
      turns: after.turns - before.turns,
      frames: after.frames - before.frames,
    };
  };
  // The home screen runs the game's frames with nothing changing.
  figures.idleHome = await idle();
  // The pause menu stands still over a full board: no game frame runs, each turn draws it.
  await busyTurns(page);
  await tap(page, 'pause');
  figures.idlePause = await idle();
  // The counter sees what the program allocates: reading the state builds a string.
  const seen = await probe('stackfall_probe_allocations');
  await gameState(page);
  assert.ok((await probe('stackfall_probe_allocations')) > seen, 'the allocation counter counts');
  assert.ok(figures.idleHome.frames >= 500, `only ${figures.idleHome.frames} frames ran on the home screen`);
  for (const [name, f] of Object.entries({ home: figures.idleHome, pause: figures.idlePause })) {
    assert.equal(f.allocations, 0, `${name}: ${f.allocations} allocations in ${f.turns} idle turns`);
    assert.equal(f.heapGrowthBytes, 0, `${name}: the heap grew`);
  }
  await page.close();
});

test('a phone at a pixel ratio of 3 is drawn at 2, and its touches land', async () => {
  const page = await openGame(browser, `${url}?seed=3`, { viewport: { ...phone, deviceScaleFactor: 3 } });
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
