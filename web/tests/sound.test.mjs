// Sound on a phone: a browser starts a page's audio only inside a player's gesture, and a
// touch becomes one when the finger lifts. The first tap on the game must start the sound.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { launch, phone, startServer, touch } from './browser.mjs';

let browser;
let server;
let url;

before(async () => {
  ({ server, url } = await startServer());
  browser = await launch({ soundAtOnce: false });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// Reads the page without lending it a gesture, as puppeteer's own evaluate would.
async function quietly(session, expression) {
  const { result, exceptionDetails } = await session.send('Runtime.evaluate', {
    expression,
    returnByValue: true,
    userGesture: false,
  });
  if (exceptionDetails) throw new Error(exceptionDetails.text);
  return result.value;
}

async function until(session, expression, what) {
  const end = Date.now() + 20000;
  while (!(await quietly(session, expression))) {
    assert.ok(Date.now() < end, `never: ${what}`);
    await new Promise((ok) => setTimeout(ok, 20));
  }
}

test('the first tap starts the sound', async () => {
  const errors = [];
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent: await browser.userAgent() });
  // The browser says so each time the page asks for sound outside a gesture.
  page.on('console', (m) => (m.type() === 'error' || /AudioContext/.test(m.text())) && errors.push(m.text()));
  page.on('pageerror', (e) => errors.push(e.message));
  const session = await page.createCDPSession();
  await page.goto(url, { waitUntil: 'load' });
  const audio = 'window.Module?.SDL2?.audioContext?.state';
  await until(session, `Module.stackfallPage?.turns >= 1 && ${audio} !== undefined`, 'the game started');
  assert.deepEqual(await quietly(session, `[navigator.userActivation.hasBeenActive, ${audio}]`),
    [false, 'suspended'], 'before any gesture the browser holds the sound back');

  // A drag first, as a finger finding its place on the glass: no gesture, no ask, no warning.
  await touch(page, 'touchStart', [{ x: 195, y: 700 }]);
  for (let i = 1; i <= 5; i++) {
    await touch(page, 'touchMove', [{ x: 195, y: 700 - 40 * i }]);
    await new Promise((ok) => setTimeout(ok, 20));
  }
  await touch(page, 'touchEnd', []);
  await new Promise((ok) => setTimeout(ok, 100));
  const r = JSON.parse(await quietly(session, "Module.ccall('stackfall_probe_where', 'string', ['string'], ['mode-classic'])"));
  const at = { x: r.x + r.w / 2, y: r.y + r.h / 2 };
  await touch(page, 'touchStart', [at]);
  await new Promise((ok) => setTimeout(ok, 50));
  await touch(page, 'touchEnd', []);
  await until(session, `${audio} === 'running'`, 'the sound started with the tap');
  await until(session, "JSON.parse(Module.ccall('stackfall_probe_state', 'string', [], [])).mode === 'Classic'",
    'the tap also started the game');
  await page.close();
  assert.deepEqual(errors, []);
});
