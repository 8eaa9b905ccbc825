// The browser build's speed figures, held to their targets: the first frame after a page load
// (cold, and from the service worker's cache) and a busy frame of play. A benchmark, run by
// `make web-bench` on a quiet machine, not by the tests: a loaded machine misses any target.
// Written to build/web-test/timings.json.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { firstFrame, launch, openGame, phone, shippedDir, shotDir, startServer } from '../tests/browser.mjs';
import { busyTurns } from '../tests/player.mjs';

// The shipped page's first frames; the busy frames on the page the tests load, whose probes
// the player reads the game through.
let browser;
let server;
let url;
let probed;
let probedUrl;
const figures = {};

before(async () => {
  ({ server, url } = await startServer(0, shippedDir));
  ({ server: probed, url: probedUrl } = await startServer());
  browser = await launch();
});

after(async () => {
  mkdirSync(shotDir, { recursive: true });
  writeFileSync(join(shotDir, 'timings.json'), JSON.stringify(figures, null, 2));
  console.log(`timings: ${JSON.stringify(figures)}`);
  await browser?.close();
  server?.close();
  probed?.close();
});

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Each first frame is the median of a few loads, so that one load slowed by the machine's
// other work does not decide it.
const COLD_LOADS = 3;
const CACHED_LOADS = 5;

test('first frame after a page load: 1.5 s cold, 0.5 s from the service worker', async () => {
  // Cold: a browser of its own each time, nothing cached and no worker yet.
  const cold = [];
  for (let i = 0; i < COLD_LOADS; i++) {
    const fresh = await launch();
    try {
      cold.push(await firstFrame(await openGame(fresh, url)));
    } finally {
      await fresh.close();
    }
  }
  const first = await openGame(browser, url);
  await first.evaluate(() => navigator.serviceWorker.ready);
  await first.close();
  const cached = [];
  for (let i = 0; i < CACHED_LOADS; i++) {
    const page = await openGame(browser, url);
    assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'served by the worker');
    cached.push(await firstFrame(page));
    await page.close();
  }
  // A phone at a pixel ratio of 3, drawn at 2: no target of its own, for the README. Cold, as
  // a first visit is (a browser of its own each time), and from the worker's cache.
  const ratio3 = { viewport: { ...phone, deviceScaleFactor: 3 } };
  const cold3 = [];
  for (let i = 0; i < COLD_LOADS; i++) {
    const fresh = await launch();
    try {
      cold3.push(await firstFrame(await openGame(fresh, url, ratio3)));
    } finally {
      await fresh.close();
    }
  }
  figures.firstFrameColdAtRatio3Ms = median(cold3);
  figures.firstFrameColdAtRatio3LoadsMs = cold3;
  const phone3 = await openGame(browser, url, ratio3);
  figures.firstFrameCachedAtRatio3Ms = await firstFrame(phone3);
  await phone3.close();

  Object.assign(figures, {
    firstFrameColdMs: median(cold),
    firstFrameCachedMs: median(cached),
    firstFrameColdLoadsMs: cold,
    firstFrameCachedLoadsMs: cached,
  });
  assert.ok(figures.firstFrameColdMs <= 1500, `cold first frame ${figures.firstFrameColdMs} ms (${cold})`);
  assert.ok(figures.firstFrameCachedMs <= 500, `cached first frame ${figures.firstFrameCachedMs} ms (${cached})`);
});

test('a busy frame of play: 4 ms of main-thread time', async () => {
  const page = await openGame(browser, `${probedUrl}?seed=3`);
  const turns = (await busyTurns(page)).sort((a, b) => a - b);
  await page.close();
  figures.busyFrameMedianMs = Number(turns[Math.floor(turns.length / 2)].toFixed(2));
  figures.busyFrameP95Ms = Number(turns[Math.floor(turns.length * 0.95)].toFixed(2));
  figures.busyFrameMaxMs = Number(turns[turns.length - 1].toFixed(2));
  assert.ok(figures.busyFrameP95Ms <= 4, `busy frame p95 ${figures.busyFrameP95Ms} ms`);
});
