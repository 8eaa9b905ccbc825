// Kill and reload: the page is reloaded, closed or its renderer crashed at a random moment of
// play, then opened again. Every time the store in the browser's storage passes SQLite's
// integrity check, the game resumes at a state that had been written back, and the best score
// and the unlocked levels never go back.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import {
  frames, gameState, launch, letGoOfTheStore, openGame, shotDir, spot, startServer, storedFiles,
  storeLocks, tap, touch, where,
} from './browser.mjs';
import { placePiece, settledKey, waitForPiece } from './player.mjs';

const TRIALS = Number(process.env.STACKFALL_WEB_TRIALS || 100);

let browser;
let server;
let url;
const scratch = mkdtempSync(join(tmpdir(), 'stackfall-kill-'));

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// Integrity, best scores and unlocked levels of the stored copy, through the sqlite3 program.
function checkStore(files, trial) {
  const dir = join(scratch, String(trial));
  mkdirSync(dir, { recursive: true });
  for (const [path, bytes] of Object.entries(files)) {
    writeFileSync(join(dir, path.replace('/data/', '')), Buffer.from(bytes));
  }
  const db = join(dir, 'settings.db');
  if (!files['/data/settings.db']) return null;
  const sql = (q) => execFileSync('sqlite3', [db, q], { encoding: 'utf8' }).trim();
  const integrity = sql('PRAGMA integrity_check');
  const rows = Object.fromEntries(
    sql("SELECT key || '=' || value FROM settings WHERE key IN ('Best', 'TestHardMode222222Best', 'Levels')")
      .split('\n')
      .filter(Boolean)
      .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]),
  );
  const levels = rows.Levels ? JSON.parse(rows.Levels).Items.length : 0;
  return { integrity, best: Number(rows.Best || 0), hardBest: Number(rows.TestHardMode222222Best || 0), levels };
}

// Watches the page's write-backs: each sync's game state when it starts, which ones finished.
async function watchSyncs(page) {
  await page.evaluate(() => {
    const snap = () => JSON.parse(Module.ccall('stackfall_probe_state', 'string', [], []));
    // Until a write-back finishes, the store holds what the page read back at its start.
    const watch = { durable: null, inflight: [], snap };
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
  });
}

// The moment of the kill: what had been written back, what was on its way; nothing after it
// starts a write, so the kill a few milliseconds later is as if it happened here.
async function freezeSyncs(page) {
  return page.evaluate(() => {
    FS.syncfs = (populate, callback) => callback && callback(null);
    const st = Module.stackfallStorage;
    return { durable: window.__syncs.durable, inflight: window.__syncs.inflight.slice(),
      counts: [st.started, st.finished, st.failed, st.running, st.again] };
  });
}

// The trials that play their game to its end: Classic games over, and a level won.
const TO_END = [24, 39, 69].filter((t) => t < TRIALS);

const ended = (s) => s.visible.winMenu || s.visible.gameOverMenu;

// A Classic game by the down button held until it is over; a level by placing pieces until won.
async function playToTheEnd(page, level) {
  const end = Date.now() + 90000;
  for (;;) {
    assert.ok(Date.now() < end, 'the game never ended');
    const s = await gameState(page);
    if (ended(s)) return;
    if (await where(page, 'ad-close')) {
      await tap(page, 'ad-close');
    } else if (await where(page, 'give-up')) {
      await tap(page, 'give-up');
    } else if (level) {
      await placePiece(page);
    } else if (!s.visible.lostMenu && s.current.length > 0) {
      const down = await spot(page, 'down');
      await touch(page, 'touchStart', [down]);
      await frames(page, 10);
      await touch(page, 'touchEnd', []);
    } else {
      await frames(page, 5);
    }
  }
}

async function writtenBack(page) {
  await frames(page, 2);
  await page.waitForFunction(() => {
    const st = Module.stackfallStorage;
    return !st.running && !st.again && st.started === st.finished;
  }, { timeout: 10000, polling: 20 });
}

function gameKey(state) {
  return JSON.stringify([state.mode, state.score, settledKey(state)]);
}

test(`${TRIALS} kills and reloads at random moments of play`, { timeout: 60 * 60 * 1000 }, async () => {
  let seen = { best: 0, hardBest: 0, levels: 0 };
  let expected = null; // the acceptable resumed Classic games, from the last kill
  let checked = 0;
  let resumed = 0;
  const kinds = { reload: 0, close: 0, crash: 0 };
  let random = 12345;
  const next = (n) => {
    random = (random * 1103515245 + 12345) % 2147483648;
    return random % n;
  };
  for (let trial = 0; trial < TRIALS; trial++) {
    const errors = [];
    if (process.env.STACKFALL_WEB_VERBOSE) console.error(`trial ${trial}`);
    // A browser that just lost a renderer is sometimes slow to give a new tab its first load, and
    // now and then a page of the trial before still holds the store; once every page of the
    // game is gone and the lock is free, the next one opens as a player's next visit would.
    const page = await openGame(browser, url, { errors }).catch(async (e) => {
      const locks = await letGoOfTheStore(browser, url);
      console.error(`trial ${trial}: ${e.message}; opened again with ${JSON.stringify(locks)}`);
      return openGame(browser, url, { errors });
    });
    await watchSyncs(page);
    const level = trial % 10 === 9;
    if (level) {
      await tap(page, 'mode-level');
      await tap(page, 'level 1');
    } else {
      await tap(page, 'mode-classic');
    }
    const start = await waitForPiece(page);
    await page.evaluate(() => {
      const w = window.__syncs;
      if (w.durable === null && w.inflight.length === 0 && Module.stackfallStorage.started === 0) w.durable = w.snap();
    });
    if (!level && expected && start) {
      const options = expected.map(gameKey);
      assert.ok(options.includes(gameKey(start)),
        `trial ${trial}: resumed ${gameKey(start)}, expected one of ${options.join(' | ')}`);
      resumed++;
    }
    // Play for a random while: pieces placed by touch, then a random cut inside a fall. A few
    // trials play on to the end, so that a best is committed and a level unlocked, and the kill
    // comes at a random moment after that; the first two wait until the end is written back.
    const pieces = next(4);
    const toEnd = TO_END.indexOf(trial);
    if (toEnd >= 0) {
      await playToTheEnd(page, level);
      if (toEnd <= 1) await writtenBack(page);
    }
    for (let i = 0; i < (toEnd >= 0 ? 0 : pieces); i++) {
      const s = await placePiece(page);
      if (!s || s.visible.winMenu || s.visible.lostMenu || s.visible.gameOverMenu) break;
    }
    // Sometimes inside a fast fall, where every step commits.
    const down = next(3) === 0 ? await spot(page, 'down').catch(() => null) : null;
    if (down) await touch(page, 'touchStart', [down]);
    await frames(page, next(40));
    const at = await freezeSyncs(page);
    const kind = ['reload', 'close', 'crash'][next(3)];
    kinds[kind]++;
    if (process.env.STACKFALL_WEB_VERBOSE) console.error(`  ${kind}`);
    if (kind === 'crash') {
      // The renderer dies at once, as a tab killed by the system does; the promise never
      // settles, so it is not awaited.
      const cdp = await page.createCDPSession();
      cdp.send('Page.crash').catch(() => {});
      await new Promise((ok) => setTimeout(ok, 200));
    } else if (kind === 'reload') {
      await page.evaluate(() => location.reload()).catch(() => {});
    }
    // The next page waits for the store until this one lets go, so a page still closing is
    // waited for; only a crashed one may never answer.
    const closing = page.close().catch(() => {});
    await Promise.race([closing, new Promise((ok) => setTimeout(ok, kind === 'crash' ? 3000 : 30000))]);
    if (process.env.STACKFALL_WEB_VERBOSE) {
      const brief = (st) => st && `${st.mode}/${Object.keys(st.visible).filter((k) => st.visible[k]).join('+')}`;
      console.error(`  store lock after the close: ${JSON.stringify(await storeLocks(browser, url))}`);
      console.error(`  ${kind}; expected ${expected ? expected.length : '-'}; durable ${brief(at.durable)}; in flight ${at.inflight.map(brief)}; syncs ${at.counts}`);
    }
    // A Classic game that was going on must come back as it was written back (or as a write
    // on its way, which may have landed).
    const live = [at.durable, ...at.inflight].filter((s) => s && s.mode === 'Classic' && s.visible.playField &&
      !s.visible.lostMenu && !s.visible.gameOverMenu && !s.visible.homeMenu);
    expected = !level && live.length === [at.durable, ...at.inflight].length ? live : null;

    const store = checkStore(await storedFiles(browser, url), trial);
    if (store) {
      assert.equal(store.integrity, 'ok', `trial ${trial}: integrity`);
      assert.ok(store.best >= seen.best, `trial ${trial}: best went back from ${seen.best} to ${store.best}`);
      assert.ok(store.hardBest >= seen.hardBest, `trial ${trial}: hard best went back`);
      assert.ok(store.levels >= seen.levels, `trial ${trial}: unlocked levels went back`);
      seen = { best: store.best, hardBest: store.hardBest, levels: store.levels };
      checked++;
    }
    assert.deepEqual(errors.filter((e) => !/crash|Target closed/i.test(e)), [], `trial ${trial}: page errors`);
  }
  // Nothing went back, and there was something that could have (once those trials ran).
  if (TO_END.length > 0) assert.ok(seen.best > 0, 'a best score was stored');
  if (TO_END.length > 1) assert.ok(seen.levels > 1, 'a level was unlocked');
  mkdirSync(shotDir, { recursive: true });
  const summary = { trials: TRIALS, kinds, storesChecked: checked, gamesResumed: resumed, best: seen.best, levels: seen.levels };
  writeFileSync(join(shotDir, 'kill-trials.json'), JSON.stringify(summary, null, 2));
  console.log(`kill trials: ${JSON.stringify(summary)}`);
  assert.ok(resumed >= TRIALS / 10, `only ${resumed} games were resumed and compared`);
});
