// A first visit on a phone: what it downloads, how soon it draws at a pixel ratio of 3 (here,
// and on a mid-range phone's profile, fresh and from the service worker), and what frames
// cost once it runs. Each figure is printed beside its goal and written to
// build/web-test/phone.json. A benchmark (`make web-bench`), for a quiet machine.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launch, shippedDir, shotDir, spot, startServer, tap, touch } from '../tests/browser.mjs';
import { waitForPiece } from '../tests/player.mjs';
import { coreShare, median, midRangePhone, openTimed, reporter } from './measure.mjs';

// The shipped page, whose download and start are timed; the frames are counted on the page
// the tests load, which has the probe that counts them.
let server;
let url;
let probed;
let probedUrl;
const { figures, misses, report, note } = reporter();

before(async () => {
  ({ server, url } = await startServer(0, shippedDir));
  ({ server: probed, url: probedUrl } = await startServer());
});

after(async () => {
  mkdirSync(shotDir, { recursive: true });
  writeFileSync(join(shotDir, 'phone.json'), JSON.stringify(figures, null, 2));
  server?.close();
  probed?.close();
});

const sleep = (ms) => new Promise((ok) => setTimeout(ok, ms));

// A browser of its own for `run`: a fresh profile, nothing cached, no worker.
async function fresh(run) {
  const browser = await launch();
  try {
    return await run(browser);
  } finally {
    await browser.close();
  }
}

test('a first visit moves at most 800 KB, the worker install included', async () => {
  await fresh(async (browser) => {
    const before = server.bytesSent;
    const { page } = await openTimed(browser, url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    report('firstVisitBytes', server.bytesSent - before, 800000, { unit: ' B' });
  });
});

test('the first frame at a pixel ratio of 3: 0.5 s here, 5 s on a mid-range phone, 1.2 s warm there', async () => {
  const here = [];
  for (let i = 0; i < 5; i++) here.push(await fresh(async (b) => (await openTimed(b, url)).ms));
  report('firstFrameFreshAt3Ms', median(here), 500, { unit: ' ms', detail: `(loads: ${here.join(', ')})` });

  const slow = [];
  for (let i = 0; i < 3; i++) {
    slow.push(await fresh(async (b) => (await openTimed(b, url, { profile: midRangePhone })).ms));
  }
  report('firstFrameMidRangePhoneMs', median(slow), 5000, { unit: ' ms', detail: `(loads: ${slow.join(', ')})` });

  const warm = await fresh(async (browser) => {
    const first = await openTimed(browser, url);
    await first.page.evaluate(() => navigator.serviceWorker.ready);
    await first.page.close();
    const loads = [];
    for (let i = 0; i < 5; i++) {
      const { page, ms } = await openTimed(browser, url, { profile: midRangePhone });
      assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'served by the worker');
      loads.push(ms);
      await page.close();
    }
    return loads;
  });
  report('firstFrameMidRangePhoneWarmMs', median(warm), 1200, { unit: ' ms', detail: `(loads: ${warm.join(', ')})` });
});

test('only changed frames are presented: a game left alone, and play with input', async () => {
  await fresh(async (browser) => {
    const { page } = await openTimed(browser, `${probedUrl}?seed=3`);
    const presented = () => page.evaluate(() => Module.ccall('stackfall_probe_presented', 'number', [], []));
    const seconds = 10;
    // The home screen's panel rises into place first.
    await sleep(2000);
    const home = await coreShare(browser, () => sleep(seconds * 1000));
    await tap(page, 'mode-classic');
    await waitForPiece(page);
    let shown = await presented();
    const alone = await coreShare(browser, () => sleep(seconds * 1000));
    const aloneFrames = (await presented()) - shown;
    // A player's pace: a tap every quarter second, sideways and turning, and now and then a
    // fast fall held for half a second.
    const controls = {};
    for (const c of ['left', 'right', 'rotate', 'down']) controls[c] = await spot(page, c);
    const plan = ['left', 'left', 'rotate', 'right', 'right', 'rotate', 'down'];
    shown = await presented();
    const play = await coreShare(browser, async () => {
      const end = performance.now() + seconds * 1000;
      for (let i = 0; performance.now() < end; i++) {
        const control = plan[i % plan.length];
        await touch(page, 'touchStart', [controls[control]]);
        await sleep(control === 'down' ? 500 : 80);
        await touch(page, 'touchEnd', []);
        await sleep(170);
      }
    });
    const playFrames = (await presented()) - shown;
    note('homeScreenCore', home, '(share of a core, left alone)');
    report('untouchedGameOverHome', alone / home, 2, {
      unit: 'x',
      detail: `(${(alone * 100).toFixed(1)}% of a core against ${(home * 100).toFixed(1)}%; ${aloneFrames} frames presented in ${seconds} s)`,
    });
    report('playWithInputCore', play, 0.25, { detail: `(${playFrames} frames presented in ${seconds} s)` });
  });
});

test('every goal is met', () => {
  assert.deepEqual(misses, []);
});
