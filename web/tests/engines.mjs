// The page in the other two engines players have: Firefox through puppeteer-core over WebDriver
// BiDi, and WebKit through WebKitWebDriver driving MiniBrowser. Both get a real display
// (Xvfb): a headless Firefox turns WebGL off and never meets a software GL.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import puppeteer from 'puppeteer-core';
import { decodePng, frames, gameState, pictureFacts, spot, tap, textOf, touch, where } from './browser.mjs';
import { placePiece, settledKey, waitForPiece } from './player.mjs';

function which(names) {
  for (const name of names) {
    try {
      return execFileSync('which', [name], { encoding: 'utf8' }).trim();
    } catch {
      // not this one
    }
  }
  return null;
}

// --- a display of our own ---

export async function startDisplay() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'pipe', 'pipe'],
  });
  let log = '';
  xvfb.stderr.on('data', (d) => (log += d));
  const number = await new Promise((ok, fail) => {
    let text = '';
    xvfb.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) ok(text.trim());
    });
    xvfb.on('exit', (code) => fail(new Error(`Xvfb stopped (${code}): ${log}`)));
  });
  return {
    display: `:${number}`,
    stop: () => new Promise((ok) => {
      if (xvfb.exitCode !== null) return ok();
      xvfb.once('exit', ok);
      xvfb.kill();
    }),
  };
}

// A sound server whose output goes nowhere: a browser without an audio device never starts
// its sound at all, gesture or not.
export async function startSound() {
  const dir = mkdtempSync(join(tmpdir(), 'stackfall-pulse-'));
  const socket = join(dir, 'native');
  const server = spawn('pulseaudio', [
    '--daemonize=no', '--exit-idle-time=-1', '-n', '--use-pid-file=no', '--disable-shm=yes',
    '--load=module-null-sink', `--load=module-native-protocol-unix socket=${socket} auth-anonymous=1`,
  ], { env: { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir }, stdio: ['ignore', 'ignore', 'pipe'] });
  let log = '';
  server.stderr.on('data', (d) => (log += d));
  const end = Date.now() + 10000;
  while (!existsSync(socket)) {
    if (server.exitCode !== null || Date.now() > end) throw new Error(`pulseaudio did not start: ${log}`);
    await new Promise((ok) => setTimeout(ok, 50));
  }
  return {
    server: `unix:${socket}`,
    stop: () => new Promise((ok) => {
      const done = () => {
        rmSync(dir, { recursive: true, force: true });
        ok();
      };
      if (server.exitCode !== null) return done();
      server.once('exit', done);
      server.kill();
    }),
  };
}

// --- Firefox ---

export function findFirefox() {
  const path = process.env.FIREFOX || which(['firefox-esr', 'firefox']);
  if (!path) throw new Error('no firefox on PATH; set FIREFOX to the browser to test with');
  return path;
}

// `profile` kept between launches holds the saves, as a player's own profile would.
// `soundAtOnce` false keeps the rule that sound waits for the player's first input.
export async function launchFirefox({ display, sound, profile, soundAtOnce = true }) {
  const env = { ...process.env, DISPLAY: display, ...(sound ? { PULSE_SERVER: sound.server } : {}) };
  delete env.MOZ_HEADLESS;
  const browser = await puppeteer.launch({
    browser: 'firefox',
    executablePath: findFirefox(),
    headless: false,
    userDataDir: profile,
    env,
    extraPrefsFirefox: {
      // A phone's touch events, though no touch screen is plugged into the display.
      'dom.w3c_touch_events.enabled': 1,
      'media.autoplay.default': soundAtOnce ? 0 : 1,
      'media.autoplay.block-webaudio': !soundAtOnce,
      'media.autoplay.blocking_policy': 0,
    },
  });
  return browser;
}

// Puppeteer's touch screen holds one handle per finger; the tests name fingers by id.
export function fingersOf(page) {
  const fingers = new Map();
  page.stackfallTouch = async (type, points) => {
    if (type === 'touchStart') {
      for (const p of points) {
        const id = p.id ?? 0;
        if (!fingers.has(id)) fingers.set(id, await page.touchscreen.touchStart(p.x, p.y));
      }
    } else if (type === 'touchMove') {
      for (const p of points) await fingers.get(p.id ?? 0)?.move(p.x, p.y);
    } else {
      const ids = points.length ? points.map((p) => p.id ?? 0) : [...fingers.keys()];
      for (const id of ids) {
        await fingers.get(id)?.end();
        fingers.delete(id);
      }
    }
  };
  return page;
}

// --- WebKit ---

export function findMiniBrowser() {
  if (process.env.MINIBROWSER) return process.env.MINIBROWSER;
  for (const dir of ['/usr/lib/x86_64-linux-gnu', '/usr/lib/aarch64-linux-gnu', '/usr/lib']) {
    for (const api of ['webkit2gtk-4.1', 'webkit2gtk-4.0', 'webkitgtk-6.0']) {
      const path = join(dir, api, 'MiniBrowser');
      if (existsSync(path)) return path;
    }
  }
  throw new Error('no MiniBrowser found; set MINIBROWSER to the browser to test with');
}

async function freePort() {
  const probe = createServer();
  await new Promise((ok) => probe.listen(0, '127.0.0.1', ok));
  const { port } = probe.address();
  await new Promise((ok) => probe.close(ok));
  return port;
}

// WebKitWebDriver on a port of its own, spoken to over its W3C HTTP interface.
export async function startWebKitDriver({ display, sound }) {
  const port = await freePort();
  const driver = spawn(which(['WebKitWebDriver']) || 'WebKitWebDriver', [`--port=${port}`], {
    env: { ...process.env, DISPLAY: display, ...(sound ? { PULSE_SERVER: sound.server } : {}) },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let log = '';
  driver.stderr.on('data', (d) => (log += d));
  const base = `http://127.0.0.1:${port}`;
  const end = Date.now() + 10000;
  for (;;) {
    try {
      const r = await fetch(`${base}/status`);
      if (r.ok) break;
    } catch {
      // not listening yet
    }
    if (driver.exitCode !== null || Date.now() > end) throw new Error(`WebKitWebDriver did not start: ${log}`);
    await new Promise((ok) => setTimeout(ok, 100));
  }
  return {
    base,
    stop: () => new Promise((ok) => {
      if (driver.exitCode !== null) return ok();
      driver.once('exit', ok);
      driver.kill();
    }),
  };
}

async function call(base, method, path, body) {
  const r = await fetch(`${base}${path}`, {
    method,
    headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const json = await r.json();
  if (json.value && json.value.error) throw new Error(`${method} ${path}: ${json.value.error}: ${json.value.message}`);
  return json.value;
}

// The dispatched touches WebKit can be given: it has no Touch constructor, so each event is a
// plain event carrying its lists, as the page's handlers read them. Runs in the page.
export function dispatchTouches(type, down, changed) {
  const canvas = document.getElementById('canvas');
  const point = (p) => ({
    identifier: p.id ?? 0, target: canvas, clientX: p.x, clientY: p.y, pageX: p.x, pageY: p.y,
    screenX: p.x, screenY: p.y, radiusX: 4, radiusY: 4, rotationAngle: 0, force: 1,
  });
  const event = new Event(type, { bubbles: true, cancelable: true });
  Object.defineProperties(event, {
    touches: { value: down.map(point) },
    targetTouches: { value: down.map(point) },
    changedTouches: { value: changed.map(point) },
  });
  canvas.dispatchEvent(event);
}

// Which fingers are down and which changed, from the tests' (type, points) form.
export function touchLists(fingers, type, points) {
  if (type === 'touchStart' || type === 'touchMove') {
    for (const p of points) fingers.set(p.id ?? 0, p);
    return { event: type.toLowerCase(), down: [...fingers.values()], changed: points };
  }
  const lifted = points.length ? points.map((p) => fingers.get(p.id ?? 0) ?? p) : [...fingers.values()];
  for (const p of lifted) fingers.delete(p.id ?? 0);
  return { event: 'touchend', down: [...fingers.values()], changed: lifted };
}

// A MiniBrowser window in a driver session, with the calls the shared helpers make of a page
// (evaluate, waitForFunction, screenshot, touches).
export async function openWebKit(driver, { args = [] } = {}) {
  const { sessionId } = await call(driver.base, 'POST', '/session', {
    capabilities: {
      alwaysMatch: {
        'webkitgtk:browserOptions': { binary: findMiniBrowser(), args: ['--automation', ...args] },
      },
    },
  });
  const s = (method, path, body) => call(driver.base, method, `/session/${sessionId}${path}`, body);
  const fingers = new Map();
  const page = {
    sessionId,
    command: s,
    async goto(url) {
      await s('POST', '/url', { url });
    },
    async reload() {
      await s('POST', '/refresh', {});
    },
    // Like puppeteer's: the function's source runs in the page, promises awaited.
    async evaluate(fn, ...args) {
      const script = `const done = arguments[arguments.length - 1];
        Promise.resolve().then(() => (${fn}).apply(null, Array.from(arguments).slice(0, -1)))
          .then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ error: String(e && e.stack || e) }));`;
      const r = await s('POST', '/execute/async', { script, args });
      if (r && r.error) throw new Error(r.error);
      return r ? r.ok : null;
    },
    async waitForFunction(fn, { timeout = 20000, polling = 20 } = {}, ...args) {
      const end = Date.now() + timeout;
      for (;;) {
        const v = await page.evaluate(fn, ...args).catch(() => null);
        if (v) return v;
        if (Date.now() > end) throw new Error(`waitForFunction timed out: ${String(fn).slice(0, 120)}`);
        await new Promise((ok) => setTimeout(ok, polling));
      }
    },
    async screenshot({ path } = {}) {
      const png = Buffer.from(await s('GET', '/screenshot'), 'base64');
      if (path) writeFileSync(path, png);
      return png;
    },
    async stackfallTouch(type, points) {
      const { event, down, changed } = touchLists(fingers, type, points);
      await page.evaluate(dispatchTouches, event, down, changed);
    },
    // A real click from the driver: WebKit makes it a mouse event, and a player's gesture.
    async click(at) {
      await s('POST', '/actions', {
        actions: [{
          type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', x: Math.round(at.x), y: Math.round(at.y), origin: 'viewport' },
            { type: 'pointerDown', button: 0 },
            { type: 'pause', duration: 50 },
            { type: 'pointerUp', button: 0 },
          ],
        }],
      });
      await s('DELETE', '/actions');
    },
    async setWindow(width, height) {
      await s('POST', '/window/rect', { width, height });
    },
    async close() {
      await s('DELETE', '').catch(() => {});
    },
  };
  return page;
}

export function scratchDir(prefix) {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}

// --- what each engine's checks share ---

// Until the page's write-backs are all done.
export async function savesSettled(page) {
  await page.waitForFunction(
    () => {
      const st = Module.stackfallStorage;
      return !st.running && !st.again && st.started === st.finished;
    },
    { timeout: 10000, polling: 20 },
  );
}

// Watches the page's write-backs (in the page): the game as each one started, and the last that
// finished. Until the first finishes, the store holds what the page read back at its start.
export function watchSyncs() {
  const snap = () => JSON.parse(Module.ccall('stackfall_probe_state', 'string', [], []));
  const watch = { durable: snap(), inflight: [] };
  const original = FS.syncfs;
  FS.syncfs = function (populate, callback) {
    if (populate) return original.call(FS, populate, callback);
    const state = snap();
    watch.inflight.push(state);
    return original.call(FS, false, (err) => {
      watch.inflight.splice(watch.inflight.indexOf(state), 1);
      if (!err) watch.durable = state;
      callback(err);
    });
  };
  window.__syncs = watch;
}

// The moment of the kill (in the page): nothing starts a write after it, so a kill a little
// later is as if it came here. Returns every game the store may hold after the kill.
export function freezeSyncs() {
  FS.syncfs = (populate, callback) => callback && callback(null);
  return [window.__syncs.durable, ...window.__syncs.inflight];
}

// A game as the store keeps it: its mode, score and settled cells.
export const gameKey = (s) => JSON.stringify([s.mode, s.score, settledKey(s)]);

// The store's integrity through the sqlite3 program, from its files as the browser kept them.
export function storeIntegrity(files) {
  const { dir, remove } = scratchDir('stackfall-store-');
  try {
    for (const [path, bytes] of Object.entries(files)) {
      writeFileSync(join(dir, path.replace('/data/', '')), Buffer.from(bytes));
    }
    if (!files['/data/settings.db']) return 'no store';
    return execFileSync('sqlite3', [join(dir, 'settings.db'), 'PRAGMA integrity_check'], { encoding: 'utf8' }).trim();
  } finally {
    remove();
  }
}

// A replay link of other rules, pasted into a tab that is playing (only the fragment changes):
// the game is left alone until the player is home, where the Replays panel says why, in the
// words its file would get. Returns those words.
export async function linkWaitsForHome(page) {
  await page.evaluate(() => {
    location.hash = 'replay=AQMAAAAA';
  });
  await frames(page, 30);
  if ((await textOf(page, 'replays-notice')) !== null) throw new Error('the link took the player out of the game');
  await tap(page, 'pause');
  await tap(page, 'home');
  let said = null;
  for (let i = 0; i < 100 && !said; i++) {
    await frames(page, 2);
    said = await textOf(page, 'replays-notice');
  }
  return said;
}

// --- a phone turned on its side mid-game, in any engine ---

// With a game in play: `turn()` makes the screen wider than high and `back()` restores the
// first shape. The game keeps its board and score, fills the turned screen edge
// to edge, puts the controls beside the board at a finger's width, and plays on by touch.
export async function turnMidGame(page, { turn, back, shot }) {
  assert.ok(await waitForPiece(page), 'a game in play');
  await tap(page, 'pause');
  await spot(page, 'continue');
  const before = await gameState(page);
  await turn();
  await frames(page, 5);
  const size = await page.evaluate(() => ({ width: innerWidth, height: innerHeight }));
  assert.ok(size.width > size.height, `turned: ${JSON.stringify(size)}`);
  const turned = await gameState(page);
  assert.equal(turned.score, before.score, 'the same score');
  assert.deepEqual(turned.board, before.board, 'the same board');
  await tap(page, 'continue');
  const playing = await waitForPiece(page);
  assert.ok(playing, 'the game goes on');
  await frames(page, 3);
  const png = decodePng(await page.screenshot({ path: shot }));
  const row = (y) => pictureFacts({ width: png.width, height: 1, data: png.data.subarray(y * png.width * 4, (y + 1) * png.width * 4) });
  assert.ok(row(1).drawn > 0.95 && row(png.height - 2).drawn > 0.95, 'edge to edge, no bars');
  const column = (x) => {
    const data = new Uint8Array(png.height * 4);
    for (let y = 0; y < png.height; y++) data.set(png.data.subarray((y * png.width + x) * 4, (y * png.width + x) * 4 + 4), y * 4);
    return pictureFacts({ width: 1, height: png.height, data });
  };
  assert.ok(column(1).drawn > 0.95 && column(png.width - 2).drawn > 0.95, 'no bars at the sides');
  for (const control of ['left', 'right', 'down', 'hold', 'rotate', 'pause']) {
    await spot(page, control);
    const r = await where(page, control);
    assert.ok(r.w >= 43.5 && r.h >= 43.5, `${control} is ${r.w} x ${r.h} CSS px`);
    const side = ['hold', 'rotate'].includes(control) ? r.x > (size.width * 2) / 3 : r.x + r.w < size.width / 3;
    if (control !== 'pause') assert.ok(side, `${control} under a thumb: ${JSON.stringify(r)}`);
  }
  const xs = (s) => s.current.map(([x]) => x).sort((a, b) => a - b);
  const was = await waitForPiece(page);
  await tap(page, 'right');
  await frames(page, 2);
  const now = await gameState(page);
  assert.deepEqual(xs(now), xs(was).map((x) => x + 1), 'right moved the piece, turned');
  await back();
  await frames(page, 5);
  assert.ok((await gameState(page)).current.length > 0, 'turned back, the game is still there');
}

// The shapes of screen the instant drop is tried on in every engine: a phone, a small phone, a
// phone on its side and a tablet.
export const dropScreens = [
  { name: 'phone', width: 390, height: 844 },
  { name: 'small-phone', width: 360, height: 640 },
  { name: 'landscape', width: 844, height: 390 },
  { name: 'tablet', width: 820, height: 1180 },
];

// A Classic game under way by touch: left held while rotate is tapped (two fingers at once), then
// three pieces placed. Returns the game after.
export async function twoFingerClassic(page) {
  const left = { ...(await spot(page, 'left')), id: 1 };
  const rotate = { ...(await spot(page, 'rotate')), id: 2 };
  const before = await gameState(page);
  await touch(page, 'touchStart', [left]);
  await frames(page, 2);
  await touch(page, 'touchStart', [rotate]);
  await frames(page, 1);
  await touch(page, 'touchEnd', [rotate]);
  await frames(page, 10);
  await touch(page, 'touchEnd', []);
  const minX = (s) => Math.min(...s.current.map(([x]) => x));
  assert.ok(minX(await gameState(page)) < minX(before), 'the held finger moved the piece');
  let state;
  for (let i = 0; i < 3; i++) state = await placePiece(page);
  assert.ok(state.board.some((row) => row !== '...........'), 'pieces landed');
  return state;
}

// The instant drop by touch, from the home screen, as a player turns it on: Options offers
// vibration only where the browser can vibrate, the touch gestures and the instant drop are
// switched on there (`switchOn`: they start off), and in a Classic game a double tap of the fast
// fall and then a quick flick down on the board each land the falling piece at once, as a
// landing scores. Returns the game as it stands after both.
export async function instantDropByTouch(page, { canVibrate, switchOn = true }) {
  await tap(page, 'options');
  assert.equal(Boolean(await where(page, 'option-haptics')), canVibrate, 'a vibration switch where the browser vibrates');
  if (switchOn) {
    await tap(page, 'option-gestures');
    await tap(page, 'option-drop');
  }
  await tap(page, 'options-done');
  await tap(page, 'mode-classic');
  const landsAtOnce = async (what, act) => {
    const before = await waitForPiece(page);
    assert.ok(before, `a piece to ${what}`);
    await act();
    await frames(page, 2);
    const after = await gameState(page);
    assert.notEqual(settledKey(after), settledKey(before), `${what}: the piece landed at once`);
    assert.ok(after.score - before.score >= 8, `${what}: scored as a landing`);
    return after;
  };
  await landsAtOnce('double tap', async () => {
    const down = await spot(page, 'down');
    for (let i = 0; i < 2; i++) {
      await touch(page, 'touchStart', [down]);
      await frames(page, 1);
      await touch(page, 'touchEnd', []);
      await frames(page, 1);
    }
  });
  return landsAtOnce('flick', async () => {
    const board = await where(page, 'board');
    const cell = board.h / 19;
    const from = { x: board.x + board.w / 2, y: board.y + board.h / 3 };
    // Quick as a thumb: a driver's round trips are slower than a frame.
    await touch(page, 'touchStart', [from]);
    await touch(page, 'touchMove', [{ x: from.x, y: from.y + 1.5 * cell }]);
    await touch(page, 'touchMove', [{ x: from.x, y: from.y + 3 * cell }]);
    await touch(page, 'touchEnd', []);
  });
}
