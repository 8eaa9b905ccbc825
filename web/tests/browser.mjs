// What every browser test shares: the built page served on 127.0.0.1, the system's chromium
// driven by puppeteer-core, a phone-sized touch screen, and the page's errors collected.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
// The page the tests load: the shipped one with the probes they read the game through.
export const pageDir = join(here, '..', '..', 'build', 'web-probed');
// The page as it ships, without them.
export const shippedDir = join(here, '..', '..', 'build', 'web');
export const shotDir = join(here, '..', '..', 'build', 'web-test');

export const phone = {
  width: 390,
  height: 844,
  deviceScaleFactor: 1,
  isMobile: true,
  hasTouch: true,
};

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error('no chromium on PATH; set CHROMIUM to the browser to test with');
}

// A browser with its own profile folder: the saves live there, so a test that reopens the
// page in the same browser finds them, and a new browser starts with none. `soundAtOnce`
// lets the page start its sound before any gesture; false keeps a phone's rule.
export async function launch({ soundAtOnce = true } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'stackfall-chromium-'));
  const args = [
    '--enable-unsafe-swiftshader',
    '--use-angle=swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--no-first-run',
    `--autoplay-policy=${soundAtOnce ? 'no-user-gesture-required' : 'document-user-activation-required'}`,
  ];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    userDataDir: profile,
    args,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

export async function startServer(port = 0, dir = pageDir) {
  const server = await serve(dir, port);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Opens the page; resolves once the game drew its first frame.
// `warnings` gathers the game's own warnings from its log.
export async function openGame(browser, url, { viewport = phone, errors = [], warnings = [] } = {}) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: await browser.userAgent() });
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
    if (m.text().startsWith('[warning]')) warnings.push(m.text());
  });
  page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  await page.evaluateOnNewDocument(() => {
    window.addEventListener('unhandledrejection', (e) => console.error(`unhandled rejection: ${e.reason}`));
  });
  try {
    await page.goto(url, { waitUntil: 'load' });
    await waitForTurns(page, 1);
  } catch (e) {
    // Whether another page of the origin still held the store says which side was slow.
    const held = await page.evaluate(() => window.Module?.stackfallPage?.ownsStore === false).catch(() => null);
    // A page that never started must not stay behind: it may still take the store's lock and
    // hold back the next page of the same origin.
    await page.close().catch(() => {});
    if (held) e.message += ' (the page was waiting for another page to let go of the store)';
    throw e;
  }
  return page;
}

// Who holds the store's lock and who waits for it, read from another page of the same origin.
export async function storeLocks(browser, url) {
  const probe = await browser.newPage();
  try {
    await probe.goto(`${url}manifest.webmanifest`);
    return await probe.evaluate(async () => {
      const { held, pending } = await navigator.locks.query();
      return { held: held.length, pending: pending.length };
    });
  } finally {
    await probe.close().catch(() => {});
  }
}

// Closes every page of the game left open, then waits until nothing holds the store's lock:
// a next page then starts as a player's next visit would, on the last write-back.
export async function letGoOfTheStore(browser, url) {
  for (const p of await browser.pages()) {
    if (p.url().startsWith(url)) await p.close().catch(() => {});
  }
  const end = Date.now() + 30000;
  let locks = await storeLocks(browser, url);
  while (locks.held > 0 && Date.now() < end) {
    await new Promise((ok) => setTimeout(ok, 100));
    locks = await storeLocks(browser, url);
  }
  return locks;
}

// The store's files as the browser keeps them, read in a page of the game's origin.
export function readStore() {
  return new Promise((ok, fail) => {
    const req = indexedDB.open('/data');
    req.onerror = () => fail(String(req.error));
    req.onsuccess = () => {
      const db = req.result;
      if (!db.objectStoreNames.contains('FILE_DATA')) return ok({});
      const out = {};
      const tx = db.transaction('FILE_DATA', 'readonly');
      const cursor = tx.objectStore('FILE_DATA').openCursor();
      cursor.onsuccess = () => {
        const c = cursor.result;
        if (!c) return;
        if (c.value.contents) out[c.key] = Array.from(c.value.contents);
        c.continue();
      };
      tx.oncomplete = () => {
        db.close();
        ok(out);
      };
    };
  });
}

// The same from another page of the same origin (`at`: a file of the page that this browser
// shows rather than downloads).
export async function storedFiles(browser, url, at = 'manifest.webmanifest') {
  const page = await browser.newPage();
  await page.goto(`${url}${at}`);
  const files = await page.evaluate(readStore);
  await page.close();
  return files;
}

// Milliseconds from the start of the page load to its first drawn frame.
export async function firstFrame(page) {
  await page.waitForFunction(() => Module.stackfallPage.firstFrameMs !== null, { polling: 20 });
  return Math.round(await page.evaluate(() => Module.stackfallPage.firstFrameMs));
}

export async function waitForTurns(page, n, timeout = 20000) {
  await page.waitForFunction(
    (count) => window.Module?.stackfallPage?.turns >= count,
    { timeout, polling: 20 },
    n,
  );
}

// Waits `count` more turns of the page's loop (animation frames; a still game runs none of
// its own frames in them).
export async function frames(page, count) {
  const start = await page.evaluate(() => Module.stackfallPage.turns);
  await page.waitForFunction(
    (target) => Module.stackfallPage.turns >= target,
    { timeout: 20000, polling: 10 },
    start + count,
  );
}

// --- reading the screen (never acting through it) ---

export async function where(page, control) {
  return page.evaluate(
    (name) => JSON.parse(Module.ccall('stackfall_probe_where', 'string', ['string'], [name])),
    control,
  );
}

// The words of a named label while the player can see it, or null.
export async function textOf(page, name) {
  return page.evaluate(
    (n) => JSON.parse(Module.ccall('stackfall_probe_text', 'string', ['string'], [n])),
    name,
  );
}

export async function gameState(page) {
  return page.evaluate(() => JSON.parse(Module.ccall('stackfall_probe_state', 'string', [], [])));
}

// Waits until the control is on screen and standing still (a panel rises into place when the
// home screen first shows; a finger aims at where a control is, not where it was), and returns
// the centre of what a finger can reach.
export async function spot(page, control, timeout = 10000) {
  const end = Date.now() + timeout;
  let seen = null;
  for (;;) {
    const r = await where(page, control);
    if (r && r.w > 0 && r.h > 0) {
      const still = seen && JSON.stringify(seen) === JSON.stringify(r);
      if (still || Date.now() > end) return { x: r.x + r.w / 2, y: r.y + r.h / 2 };
      seen = r;
      await frames(page, 1);
      continue;
    }
    seen = null;
    // The simulated network's full-screen ads come and go as on a phone; a player closes them.
    if (control !== 'ad-close' && (await where(page, 'ad-close'))) {
      await tap(page, 'ad-close');
      continue;
    }
    if (Date.now() > end) {
      mkdirSync(shotDir, { recursive: true });
      const shot = join(shotDir, `missing-${control.replace(/\W+/g, '-')}.png`);
      await page.screenshot({ path: shot });
      const s = await gameState(page);
      throw new Error(`control '${control}' never came on screen (${shot}; ${JSON.stringify(s.visible)})`);
    }
    await frames(page, 2);
  }
}

// --- touch, as a finger on the glass: Chrome's own touch events ---

async function cdp(page) {
  if (!page._stackfallCdp) page._stackfallCdp = await page.createCDPSession();
  return page._stackfallCdp;
}

// `points` ([{x, y, id}]): for touchStart and touchMove every finger down after the event; for
// touchEnd the fingers that lift (none: all of them).
// A page of another engine brings its own way of touching (`stackfallTouch`).
export async function touch(page, type, points) {
  if (page.stackfallTouch) return page.stackfallTouch(type, points);
  const session = await cdp(page);
  await session.send('Input.dispatchTouchEvent', {
    type,
    touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id ?? 0, radiusX: 4, radiusY: 4, force: 1 })),
  });
}

// A tap on a control: finger down, one frame, finger up, then a few frames for the effect.
export async function tap(page, control, { settle = 3 } = {}) {
  const at = await spot(page, control);
  await touch(page, 'touchStart', [at]);
  await frames(page, 1);
  await touch(page, 'touchEnd', []);
  await frames(page, settle);
  return at;
}

// A finger held on a control while `during` runs.
export async function hold(page, control, during, id = 1) {
  const at = { ...(await spot(page, control)), id };
  await touch(page, 'touchStart', [at]);
  try {
    return await during(at);
  } finally {
    await touch(page, 'touchEnd', []);
  }
}

// A drag from one point to another in `steps` moves, one frame apart.
export async function drag(page, from, to, steps = 8) {
  await touch(page, 'touchStart', [from]);
  for (let i = 1; i <= steps; i++) {
    const p = { x: from.x + ((to.x - from.x) * i) / steps, y: from.y + ((to.y - from.y) * i) / steps };
    await touch(page, 'touchMove', [p]);
    await frames(page, 1);
  }
  await touch(page, 'touchEnd', []);
  await frames(page, 3);
}

// --- pictures ---

import { PNG } from 'pngjs';

export function decodePng(buffer) {
  return PNG.sync.read(buffer);
}

// How much of the picture is not the page's own background: the game drew there.
export function pictureFacts(png) {
  const colours = new Set();
  let drawn = 0;
  for (let i = 0; i < png.data.length; i += 4) {
    const [r, g, b] = [png.data[i], png.data[i + 1], png.data[i + 2]];
    colours.add((r << 16) | (g << 8) | b);
    if (r + g + b > 30) drawn++;
  }
  return { width: png.width, height: png.height, colours: colours.size, drawn: drawn / (png.width * png.height) };
}

// Share of pixels that differ clearly between two pictures of one size.
export function difference(a, b) {
  let differ = 0;
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.abs(a.data[i] - b.data[i]) + Math.abs(a.data[i + 1] - b.data[i + 1]) + Math.abs(a.data[i + 2] - b.data[i + 2]);
    if (d > 48) differ++;
  }
  return differ / (a.width * a.height);
}
