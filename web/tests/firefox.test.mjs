// The page in Firefox, on a real display whose WebGL runs on a software GL as on a machine
// without a GPU: it starts and plays by touch, goes on after a reload and after the browser is
// killed, takes a replay link once the player is home, opens offline, and its sound starts with
// the first tap.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  decodePng, frames, gameState, pictureFacts, shotDir, spot, startServer, storedFiles, tap,
  touch, waitForTurns, where,
} from './browser.mjs';
import {
  dropScreens, fingersOf, freezeSyncs, gameKey, instantDropByTouch, launchFirefox,
  linkWaitsForHome, savesSettled, scratchDir, startDisplay, startSound, storeIntegrity,
  turnMidGame, twoFingerClassic, watchSyncs,
} from './engines.mjs';
import { waitForPiece } from './player.mjs';

const viewport = { width: 390, height: 844, hasTouch: true };
let display;
let sound;
let server;
let url;
let profile;
let browser;
const errors = [];

before(async () => {
  display = await startDisplay();
  sound = await startSound();
  ({ server, url } = await startServer());
  profile = scratchDir('stackfall-firefox-');
  browser = await launchFirefox({ display: display.display, sound, profile: profile.dir });
  mkdirSync(shotDir, { recursive: true });
});

after(async () => {
  await browser?.close().catch(() => {});
  server?.close();
  await sound?.stop();
  await display?.stop();
  profile?.remove();
});

async function open(target = url, into = browser) {
  const page = fingersOf(await into.newPage());
  await page.setViewport(viewport);
  page.on('console', (m) => m.type() === 'error' && errors.push(`console: ${m.text()}`));
  page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  await page.goto(target, { waitUntil: 'load' });
  await waitForTurns(page, 1, 30000).catch((e) => {
    throw new Error(`the game never started: ${e.message}; ${errors.join('; ')}`);
  });
  return page;
}

async function shoot(page, name) {
  await frames(page, 3);
  const png = decodePng(await page.screenshot({ path: join(shotDir, `firefox-${name}.png`) }));
  const facts = pictureFacts(png);
  // The game is 9:16, letterboxed in whatever shape the screen has.
  const cover = Math.min((png.height * 9) / 16 / png.width, (png.width * 16) / 9 / png.height, 1);
  assert.ok(facts.colours > 40 && facts.drawn > 0.6 * cover, `${name}: is the game drawn? ${JSON.stringify(facts)}`);
}

let page;
let played;

test('starts on a software GL and plays a Classic game by touch', async () => {
  page = await open(`${url}?seed=7`);
  // The game draws through WebGL whatever rasterises it; a 2D context could never be had on
  // that canvas.
  const gl = await page.evaluate(() => {
    const c = Module.canvas.getContext('webgl2') || Module.canvas.getContext('webgl');
    return c && c.getParameter(c.RENDERER);
  });
  assert.ok(gl, 'the canvas holds a WebGL context');
  await shoot(page, 'home');
  await tap(page, 'mode-classic');
  assert.ok(await waitForPiece(page), 'a piece falls');
  await twoFingerClassic(page);
  await shoot(page, 'classic');
  await savesSettled(page);
  played = gameKey(await gameState(page));
});

test('goes on after a reload', async () => {
  await page.reload({ waitUntil: 'load' });
  await waitForTurns(page, 1, 30000);
  await tap(page, 'mode-classic');
  const resumed = await waitForPiece(page);
  assert.equal(gameKey(resumed), played);
});

test('turned on its side mid-game: edge to edge, the controls under the thumbs, the same game', async () => {
  await turnMidGame(page, {
    shot: join(shotDir, 'firefox-turned.png'),
    turn: () => page.setViewport({ width: 844, height: 390, hasTouch: true }),
    back: () => page.setViewport(viewport),
  });
});

test('goes on after the browser is killed in a fast fall', async () => {
  await page.evaluate(watchSyncs);
  await touch(page, 'touchStart', [await spot(page, 'down')]);
  await frames(page, 17);
  const stored = (await page.evaluate(freezeSyncs)).filter(Boolean).map(gameKey);
  browser.process().kill('SIGKILL');
  await new Promise((ok) => browser.once('disconnected', ok));
  browser = await launchFirefox({ display: display.display, sound, profile: profile.dir });
  assert.equal(storeIntegrity(await storedFiles(browser, url, 'icon-192.png')), 'ok');
  page = await open();
  await tap(page, 'mode-classic');
  const resumed = await waitForPiece(page);
  assert.ok(stored.includes(gameKey(resumed)), `resumed ${gameKey(resumed)}; stored ${stored.join(' | ')}`);
});

test('a replay link opened during a game waits for the home screen', async () => {
  assert.match((await linkWaitsForHome(page)) ?? '', /replay line 2: this replay was recorded on rules version 3/);
  await shoot(page, 'link-refused');
  await tap(page, 'replays-back');
});

test('the sound starts with the first tap', async () => {
  const quiet = scratchDir('stackfall-firefox-quiet-');
  const strict = await launchFirefox({ display: display.display, sound, profile: quiet.dir, soundAtOnce: false });
  try {
    // Every evaluate of the driver lends the page a gesture, so until the tap the page is only
    // listened to: it says once it stands on the home screen, and where Classic is.
    const p = fingersOf(await strict.newPage());
    await p.setViewport(viewport);
    const ready = new Promise((ok) => p.on('console', (m) => {
      if (m.text().startsWith('stackfall-ready ')) ok(JSON.parse(m.text().slice(16)));
    }));
    await p.evaluateOnNewDocument(() => {
      let since = 0;
      const look = setInterval(() => {
        const M = window.Module;
        if (!M?.stackfallPage?.turns || !M.SDL2?.audioContext) return;
        // The mode panel rises into place first.
        if (!since) since = M.stackfallPage.turns;
        if (M.stackfallPage.turns < since + 60) return;
        clearInterval(look);
        const r = JSON.parse(M.ccall('stackfall_probe_where', 'string', ['string'], ['mode-classic']));
        console.log('stackfall-ready ' + JSON.stringify({
          audio: M.SDL2.audioContext.state, active: navigator.userActivation.hasBeenActive,
          at: { x: r.x + r.w / 2, y: r.y + r.h / 2 },
        }));
      }, 50);
    });
    await p.goto(url, { waitUntil: 'load' });
    const seen = await ready;
    assert.deepEqual([seen.active, seen.audio], [false, 'suspended'], 'before any input the browser holds the sound back');
    await touch(p, 'touchStart', [seen.at]);
    await new Promise((ok) => setTimeout(ok, 50));
    await touch(p, 'touchEnd', []);
    await p.waitForFunction(() => Module.SDL2.audioContext.state === 'running', { timeout: 5000 });
    await waitForPiece(p);
    assert.equal((await gameState(p)).mode, 'Classic', 'the tap also started the game');
  } finally {
    await strict.close();
    quiet.remove();
  }
});

test('the instant drop by touch on each screen, and vibration only where Firefox can vibrate', async () => {
  for (const [i, screen] of dropScreens.entries()) {
    await page.setViewport({ width: screen.width, height: screen.height, hasTouch: true });
    await page.goto(url, { waitUntil: 'load' });
    await waitForTurns(page, 1, 30000);
    const canVibrate = await page.evaluate(() => typeof navigator.vibrate === 'function');
    await instantDropByTouch(page, { canVibrate, switchOn: i === 0 });
    await shoot(page, `drop-${screen.name}`);
  }
  await page.setViewport(viewport);
});

test('opens offline from the service worker', async () => {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.close();
  await new Promise((ok) => server.close(ok));
  const offline = await open();
  assert.ok(await offline.evaluate(() => navigator.serviceWorker.controller !== null), 'served by the worker');
  assert.ok((await gameState(offline)).visible.homeMenu, 'opens offline');
  assert.ok(await where(offline, 'mode-classic'));
  await offline.close();
});

test('no page error in Firefox', () => {
  assert.deepEqual(errors, []);
});
