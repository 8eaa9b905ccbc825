// What the page does when the browser's storage is not there for it: cleared since the last
// visit, missing altogether (a private window), or too small to take a save.
import assert from 'node:assert/strict';
import { mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { frames, gameState, launch, letGoOfTheStore, openGame, startServer, tap } from './browser.mjs';
import { placePiece, waitForPiece } from './player.mjs';

let browser;
let server;
let url;
let origin;

before(async () => {
  ({ server, url } = await startServer());
  origin = new URL(url).origin;
  browser = await launch();
});

after(async () => {
  await browser?.close();
  server?.close();
});

// The game's own notices reach the console as its log's warnings.
const notices = (warnings) => warnings.filter((w) => w.includes('notice: ')).map((w) => w.split('notice: ')[1]);

async function waitForNotice(warnings, text, timeout = 15000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (notices(warnings).includes(text)) return;
    await new Promise((ok) => setTimeout(ok, 50));
  }
  assert.fail(`no notice "${text}"; the game said ${JSON.stringify(notices(warnings))}`);
}

async function cdp() {
  const page = await browser.newPage();
  await page.goto(`${url}manifest.webmanifest`);
  return { page, session: await page.createCDPSession() };
}

test('a store the browser cleared since the last visit is a fresh start that says so', async () => {
  const errors = [];
  const first = await openGame(browser, `${url}?seed=5`, { errors });
  await tap(first, 'mode-classic');
  await waitForPiece(first);
  await placePiece(first);
  await first.waitForFunction(() => Module.stackfallStorage.finished > 0, { polling: 50 });
  await letGoOfTheStore(browser, url);

  const { page, session } = await cdp();
  await session.send('Storage.clearDataForOrigin', { origin, storageTypes: 'indexeddb' });
  await page.close();

  const again = await openGame(browser, url, { errors });
  // The word the game shows in its notice line (news, so logged as such, not as a warning).
  await again.waitForFunction(
    () => Module.stackfallPage.storageWord === 'The browser cleared the saves: this is a fresh start',
    { timeout: 15000, polling: 50 },
  );
  await tap(again, 'mode-classic');
  const fresh = await waitForPiece(again);
  assert.equal(fresh.score, 0);
  await letGoOfTheStore(browser, url);
  assert.deepEqual(errors, []);
});

test('without IndexedDB the game plays on and says nothing is saved', async () => {
  const errors = [];
  const warnings = [];
  const hidden = await browser.newPage();
  await hidden.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
  });
  hidden.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
    if (m.text().startsWith('[warning]')) warnings.push(m.text());
  });
  hidden.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  await hidden.goto(url, { waitUntil: 'load' });
  await hidden.waitForFunction(() => window.Module?.stackfallPage?.turns > 0, { polling: 20 });
  await waitForNotice(warnings, 'Progress is not being saved: this window keeps no storage');
  await tap(hidden, 'mode-classic');
  await waitForPiece(hidden);
  await placePiece(hidden);
  assert.ok((await gameState(hidden)).score >= 0);
  await letGoOfTheStore(browser, url);
  assert.deepEqual(errors, []);
});

test('over its quota the game plays on, says so, and saves everything once there is room', async () => {
  const { page, session } = await cdp();
  await session.send('Storage.overrideQuotaForOrigin', { origin, quotaSize: 1 });
  const errors = [];
  const warnings = [];
  const game = await openGame(browser, `${url}?seed=7`, { errors, warnings });
  await tap(game, 'mode-classic');
  await waitForPiece(game);
  await placePiece(game);
  await waitForNotice(warnings, "Progress is not being saved: the browser's storage is full");
  assert.ok((await game.evaluate(() => Module.stackfallStorage.failed)) > 0);
  await placePiece(game);

  // Room again: the next try writes everything kept meanwhile, and the notice goes.
  await session.send('Storage.overrideQuotaForOrigin', { origin });
  await page.close();
  const savedBefore = await game.evaluate(() => Module.stackfallStorage.finished);
  await game.waitForFunction((n) => Module.stackfallStorage.finished > n, { timeout: 15000, polling: 50 }, savedBefore);
  const played = await gameState(game);
  await letGoOfTheStore(browser, url);
  const back = await openGame(browser, url, { errors });
  await tap(back, 'mode-classic');
  const resumed = await waitForPiece(back);
  assert.equal(resumed.score, played.score, 'the game played while the storage was full was kept');
  await letGoOfTheStore(browser, url);
  assert.deepEqual(errors, []);
});

test('Options exports the progress as a download and imports it into a fresh browser', async () => {
  const errors = [];
  const downloads = mkdtempSync(join(tmpdir(), 'stackfall-progress-'));
  const game = await openGame(browser, `${url}?seed=5`, { errors });
  await tap(game, 'mode-classic');
  await waitForPiece(game);
  await placePiece(game);
  await tap(game, 'pause');
  const played = await gameState(game);
  await tap(game, 'home');
  const cdpSession = await game.createCDPSession();
  await cdpSession.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await tap(game, 'options');
  await tap(game, 'option-export');
  let file = null;
  for (let i = 0; i < 100 && !file; i++) {
    await frames(game, 5);
    file = readdirSync(downloads).find((f) => f === 'stackfall-progress.json');
  }
  assert.ok(file, `the progress was downloaded: ${readdirSync(downloads)}`);
  const text = readFileSync(join(downloads, file), 'utf8');
  assert.equal(JSON.parse(text).game, 'stackfall');
  await cdpSession.detach();
  await letGoOfTheStore(browser, url);

  // Another browser, as another phone: nothing saved, then the file chosen in Options.
  const other = await launch();
  try {
    const fresh = await openGame(other, url, { errors });
    await tap(fresh, 'options');
    const [chooser] = await Promise.all([fresh.waitForFileChooser({ timeout: 10000 }), tap(fresh, 'option-import')]);
    await chooser.accept([join(downloads, file)]);
    await fresh.waitForFunction(() => Module.stackfallPage.chosenFile === undefined && Module.stackfallPage.turns > 0, { polling: 50 });
    await frames(fresh, 5);
    await tap(fresh, 'options-done');
    await tap(fresh, 'mode-classic');
    await tap(fresh, 'pause');
    const resumed = await gameState(fresh);
    assert.equal(resumed.score, played.score, 'the imported game goes on');
    assert.deepEqual(resumed.board, played.board);
  } finally {
    await other.close();
  }
  rmSync(downloads, { recursive: true, force: true });
  assert.deepEqual(errors, []);
});
