// The loading screen: the page draws the game's name and a bar over every byte it downloads
// before any of the game has arrived, and a first visit that cannot download says so plainly
// and offers a Retry that then starts the game.
import assert from 'node:assert/strict';
import { mkdirSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { launch, pageDir, phone, shotDir, startServer, waitForTurns } from './browser.mjs';

let server;
let url;

before(async () => {
  ({ server, url } = await startServer());
});

after(() => server?.close());

// A page in a fresh browser whose requests go through `route(request)`, which answers or
// passes each one on.
async function routed(browser, route) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: await browser.userAgent() });
  await page.setRequestInterception(true);
  page.on('request', (request) => route(request));
  return page;
}

const screen = (page) =>
  page.evaluate(() => {
    const loading = document.getElementById('loading');
    if (!loading) return null;
    const shown = (id) => getComputedStyle(document.getElementById(id)).display !== 'none';
    return {
      name: loading.querySelector('h1').textContent,
      status: document.getElementById('status').textContent,
      percent: Number(document.getElementById('bar').getAttribute('aria-valuenow')),
      bar: shown('bar'),
      retry: shown('retry'),
    };
  });

test('the name and a bar over every byte show before the wasm arrives', async () => {
  const browser = await launch();
  try {
    let held = null;
    const page = await routed(browser, (request) => {
      if (request.url().endsWith('/stackfall.wasm') && !held) held = request;
      else request.continue();
    });
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    // The script and the data come in; the wasm is held back.
    await page.waitForFunction(() => got['stackfall.js'] === sizes['stackfall.js'] && got['stackfall.data'] === sizes['stackfall.data'], { polling: 20 });
    const waiting = await screen(page);
    assert.equal(waiting.name, 'stackfall');
    assert.ok(waiting.bar && !waiting.retry, JSON.stringify(waiting));
    // Every byte counts, the wasm's too: without it the bar stands where the others put it.
    const size = (f) => statSync(join(pageDir, f)).size;
    const others = size('stackfall.js') + size('stackfall.data');
    assert.equal(waiting.percent, Math.floor((100 * others) / (others + size('stackfall.wasm'))));
    mkdirSync(shotDir, { recursive: true });
    await page.screenshot({ path: join(shotDir, 'loading.png') });
    held.continue();
    await waitForTurns(page, 1);
    assert.equal(await screen(page), null, 'the loading screen is gone once the game draws');
  } finally {
    await browser.close();
  }
});

// A first visit: the server fails one file, or the line drops while it comes.
const failures = [
  { name: 'a server error on the wasm', file: 'stackfall.wasm', fail: (r) => r.respond({ status: 503, body: 'busy' }) },
  { name: 'the line down while the data comes', file: 'stackfall.data', fail: (r) => r.abort('internetdisconnected') },
  { name: 'the script missing', file: 'stackfall.js', fail: (r) => r.respond({ status: 404, body: 'gone' }) },
];

for (const { name, file, fail } of failures) {
  test(`${name}: a plain message and a Retry that starts the game`, async () => {
    const browser = await launch();
    try {
      let failing = true;
      const errors = [];
      const page = await routed(browser, (request) => {
        if (failing && request.url().endsWith(`/${file}`)) fail(request);
        else request.continue();
      });
      page.on('pageerror', (e) => errors.push(e.message));
      await page.goto(url, { waitUntil: 'domcontentloaded' });
      await page.waitForSelector('#loading.failed', { timeout: 10000 });
      const failed = await screen(page);
      assert.match(failed.status, /could not be downloaded/);
      assert.ok(failed.retry && !failed.bar, JSON.stringify(failed));
      if (file === 'stackfall.wasm') {
        mkdirSync(shotDir, { recursive: true });
        await page.screenshot({ path: join(shotDir, 'loading-failed.png') });
      }
      failing = false;
      await page.tap('#retry');
      await waitForTurns(page, 1);
      assert.equal(await screen(page), null);
      assert.deepEqual(errors, []);
    } finally {
      await browser.close();
    }
  });
}
