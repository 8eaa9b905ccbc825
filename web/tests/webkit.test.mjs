// The page in WebKit (the engine of every browser on an iPhone): MiniBrowser driven by
// WebKitWebDriver plays by touch, goes on after a reload, takes a replay link once the player
// is home, starts its sound with the first input and opens offline. A driver session's storage
// dies with it, so the kill is tried on a MiniBrowser of its own, on a kept data folder, which
// plays through a small script of the test's and reports back to the test's server.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  decodePng, frames, gameState, pageDir, pictureFacts, readStore, shotDir, spot, startServer, tap,
  waitForTurns, where,
} from './browser.mjs';
import {
  dispatchTouches, dropScreens, findMiniBrowser, freezeSyncs, gameKey, instantDropByTouch,
  linkWaitsForHome, openWebKit, savesSettled, scratchDir, startDisplay, startSound,
  startWebKitDriver, storeIntegrity, touchLists, turnMidGame, twoFingerClassic, watchSyncs,
} from './engines.mjs';
import { waitForPiece } from './player.mjs';

let display;
let sound;
let driver;
let server;
let url;
let page;
const errors = [];

before(async () => {
  display = await startDisplay();
  sound = await startSound();
  driver = await startWebKitDriver({ display: display.display, sound });
  ({ server, url } = await startServer());
  page = await openWebKit(driver);
  await page.setWindow(390, 900);
  mkdirSync(shotDir, { recursive: true });
});

after(async () => {
  await page?.close();
  await driver?.stop();
  server?.close();
  await sound?.stop();
  await display?.stop();
});

// The page's errors, kept by the page itself: the driver has no console to listen to.
async function open(target) {
  await page.goto(target);
  await page.evaluate(() => {
    window.__errors = [];
    window.addEventListener('error', (e) => window.__errors.push(String(e.message)));
    window.addEventListener('unhandledrejection', (e) => window.__errors.push(`unhandled rejection: ${e.reason}`));
  });
  await waitForTurns(page, 1, 30000);
}

async function pageErrors() {
  errors.push(...(await page.evaluate(() => window.__errors.splice(0))));
}

async function shoot(name) {
  await frames(page, 3);
  const png = decodePng(await page.screenshot({ path: join(shotDir, `webkit-${name}.png`) }));
  const facts = pictureFacts(png);
  // The game is 9:16, letterboxed in whatever shape the screen has.
  const cover = Math.min((png.height * 9) / 16 / png.width, (png.width * 16) / 9 / png.height, 1);
  assert.ok(facts.colours > 40 && facts.drawn > 0.6 * cover, `${name}: is the game drawn? ${JSON.stringify(facts)}`);
}

let played;

test('plays a Classic game by touch', async () => {
  await open(`${url}?seed=7`);
  await shoot('home');
  await tap(page, 'mode-classic');
  assert.ok(await waitForPiece(page), 'a piece falls');
  await twoFingerClassic(page);
  await shoot('classic');
  await savesSettled(page);
  played = gameKey(await gameState(page));
  await pageErrors();
});

test('goes on after a reload', async () => {
  await page.reload();
  await waitForTurns(page, 1, 30000);
  await tap(page, 'mode-classic');
  assert.equal(gameKey(await waitForPiece(page)), played);
});

test('turned on its side mid-game: edge to edge, the controls under the thumbs, the same game', async () => {
  await turnMidGame(page, {
    shot: join(shotDir, 'webkit-turned.png'),
    turn: () => page.setWindow(900, 390),
    back: () => page.setWindow(390, 900),
  });
});

test('a replay link opened during a game waits for the home screen', async () => {
  assert.match((await linkWaitsForHome(page)) ?? '', /replay line 2: this replay was recorded on rules version 3/);
  await shoot('link-refused');
  await tap(page, 'replays-back');
});

test('the sound starts with the first input', async () => {
  // A new document: no input yet. The driver's scripts lend no gesture; its click is a real one.
  await open(url);
  await frames(page, 40);
  const audio = () => page.evaluate(() => window.Module?.SDL2?.audioContext?.state ?? 'none');
  assert.deepEqual([await page.evaluate(() => navigator.userActivation.hasBeenActive), await audio()],
    [false, 'suspended'], 'before any input the browser holds the sound back');
  await page.click(await spot(page, 'mode-classic'));
  await page.waitForFunction(() => Module.SDL2.audioContext.state === 'running', { timeout: 5000 });
  assert.ok(await waitForPiece(page), 'the click also started the game');
  await pageErrors();
});

test('the instant drop by touch on each screen, and no vibration switch without vibration', async () => {
  for (const [i, screen] of dropScreens.entries()) {
    await page.setWindow(screen.width, screen.height);
    await open(`${url}?seed=4`);
    const canVibrate = await page.evaluate(() => typeof navigator.vibrate === 'function');
    await instantDropByTouch(page, { canVibrate, switchOn: i === 0 });
    await shoot(`drop-${screen.name}`);
    await pageErrors();
  }
  await page.setWindow(390, 900);
});

// --- the kill, on a MiniBrowser that keeps its storage ---

// Runs in the page: plays until told to stop, or reads back what came of the kill.
function harness(dispatch, lists, watch, freeze, read) {
  const mode = location.search.slice(1);
  if (!mode.startsWith('kill-')) return;
  const report = (body) => fetch('__report', { method: 'POST', body: JSON.stringify(body) });
  const probe = (name, arg) => JSON.parse(Module.ccall(name, 'string', arg ? ['string'] : [], arg ? [arg] : []));
  const fingers = new Map();
  const touchAt = (type, points) => {
    const { event, down, changed } = lists(fingers, type, points);
    dispatch(event, down, changed);
  };
  const nextFrame = () => new Promise((ok) => requestAnimationFrame(() => ok()));
  const wait = async (what, n = 600) => {
    for (let i = 0; i < n; i++) {
      const v = what();
      if (v) return v;
      await nextFrame();
    }
    throw new Error(`never: ${what}`);
  };
  const centre = (r) => ({ x: r.x + r.w / 2, y: r.y + r.h / 2 });
  const tapOn = async (name) => {
    const at = centre(await wait(() => probe('stackfall_probe_where', name)));
    touchAt('touchStart', [at]);
    await nextFrame();
    touchAt('touchEnd', []);
  };
  const piece = () => wait(() => {
    const s = probe('stackfall_probe_state');
    return s.current.length > 0 && s;
  });
  (async () => {
    await wait(() => window.Module?.stackfallPage?.turns > 0);
    for (let i = 0; i < 40; i++) await nextFrame(); // the mode panel rises into place
    if (mode === 'kill-check') {
      const files = await read();
      await tapOn('mode-classic');
      await report({ resumed: await piece(), files });
      return;
    }
    await tapOn('mode-classic');
    await piece();
    watch();
    // A fast fall, every step of which commits, held until a piece has landed; the kill comes
    // inside the next one's.
    touchAt('touchStart', [centre(probe('stackfall_probe_where', 'down'))]);
    await wait(() => {
      const s = probe('stackfall_probe_state');
      const cells = s.board.join('').replace(/\./g, '').length;
      return cells > s.current.length;
    });
    for (let i = 0; i < 9; i++) await nextFrame();
    await report({ stored: freeze().filter(Boolean) });
  })().catch((e) => report({ error: String(e && e.stack || e) }));
}

async function harnessServer() {
  const { server: kill, url: killUrl } = await startServer();
  const [plain] = kill.listeners('request');
  const reports = [];
  let waiting = null;
  const script = `(${harness})(${dispatchTouches}, ${touchLists}, ${watchSyncs}, ${freezeSyncs}, ${readStore});`;
  kill.removeAllListeners('request');
  kill.on('request', (req, res) => {
    const path = new URL(req.url, killUrl).pathname;
    if (path === '/__report') {
      let body = '';
      req.on('data', (d) => (body += d));
      req.on('end', () => {
        res.writeHead(204).end();
        reports.push(JSON.parse(body));
        waiting?.();
      });
    } else if (path === '/__harness.js') {
      res.writeHead(200, { 'Content-Type': 'text/javascript', 'Cache-Control': 'no-cache' }).end(script);
    } else if (path === '/' || path === '/index.html') {
      // Ahead of the page's own loader, so that the harness sees the game from its first frame.
      const page = readFileSync(join(pageDir, 'index.html'), 'utf8');
      const html = page.replace('<script>', '<script src="__harness.js"></script>\n<script>');
      assert.notEqual(html, page, 'index.html has no script for the harness to go before');
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-cache' }).end(html);
    } else {
      plain(req, res);
    }
  });
  const next = async (timeout = 60000) => {
    const end = Date.now() + timeout;
    while (reports.length === 0) {
      assert.ok(Date.now() < end, 'the page never reported');
      await new Promise((ok) => {
        waiting = ok;
        setTimeout(ok, 200);
      });
    }
    const r = reports.shift();
    assert.equal(r.error, undefined, `the page's script: ${r.error}`);
    return r;
  };
  return { kill, killUrl, next };
}

test('goes on after MiniBrowser is killed in a fast fall', async () => {
  const { kill, killUrl, next } = await harnessServer();
  const data = scratchDir('stackfall-webkit-data-');
  const env = {
    ...process.env, DISPLAY: display.display, PULSE_SERVER: sound.server,
    XDG_DATA_HOME: join(data.dir, 'data'), XDG_CACHE_HOME: join(data.dir, 'cache'),
  };
  const run = (mode) => spawn(findMiniBrowser(), [`${killUrl}?${mode}`], { env, stdio: 'ignore' });
  let browser;
  try {
    browser = run('kill-play');
    const { stored } = await next();
    browser.kill('SIGKILL');
    await new Promise((ok) => browser.once('exit', ok));
    browser = run('kill-check');
    const { resumed, files } = await next();
    assert.equal(storeIntegrity(files), 'ok');
    assert.ok(resumed.board.join('').replace(/\./g, '').length > resumed.current.length,
      'the resumed game holds the landed piece');
    const keys = stored.map(gameKey);
    assert.ok(keys.includes(gameKey(resumed)), `resumed ${gameKey(resumed)}; stored ${keys.join(' | ')}`);
  } finally {
    if (browser && browser.exitCode === null) {
      browser.kill('SIGKILL');
      await new Promise((ok) => browser.once('exit', ok));
    }
    kill.close();
    data.remove();
  }
});

test('opens offline from the service worker', async () => {
  await open(url);
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await new Promise((ok) => {
    server.close(ok);
    server.closeAllConnections();
  });
  await open(url);
  assert.ok(await page.evaluate(() => navigator.serviceWorker.controller !== null), 'served by the worker');
  assert.ok((await gameState(page)).visible.homeMenu, 'opens offline');
  assert.ok(await where(page, 'mode-classic'));
  await pageErrors();
});

test('no page error in WebKit', () => {
  assert.deepEqual(errors, []);
});
