// What every browser test shares: the built page served on 127.0.0.1, the system's chromium
// driven by puppeteer-core, a phone-sized touch screen, and the page's errors collected.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
export const pageDir = join(here, '..', '..', 'build', 'web');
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
// page in the same browser finds them, and a new browser starts with none.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), 'stackfall-chromium-'));
  const args = [
    '--enable-unsafe-swiftshader',
    '--use-angle=swiftshader',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-quic',
    '--no-first-run',
    '--autoplay-policy=no-user-gesture-required',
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

export async function startServer() {
  const server = await serve(pageDir, 0);
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Opens the page; resolves once the game drew its first frame.
export async function openGame(browser, url, { viewport = phone, errors = [] } = {}) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: await browser.userAgent() });
  page.on('console', (m) => {
    if (m.type() === 'error') errors.push(`console: ${m.text()}`);
  });
  page.on('pageerror', (e) => errors.push(`page: ${e.message}`));
  await page.evaluateOnNewDocument(() => {
    window.addEventListener('unhandledrejection', (e) => console.error(`unhandled rejection: ${e.reason}`));
  });
  await page.goto(url, { waitUntil: 'load' });
  await waitForTurns(page, 1);
  return page;
}

export async function waitForTurns(page, n, timeout = 20000) {
  await page.waitForFunction(
    (count) => window.Module?.stackfallPage?.turns >= count,
    { timeout, polling: 20 },
    n,
  );
}

// Lets the game run `frames` more frames (animation frames of the page).
export async function frames(page, count) {
  const start = await page.evaluate(() => Module.stackfallPage.frames);
  await page.waitForFunction(
    (target) => Module.stackfallPage.frames >= target,
    { timeout: 20000, polling: 10 },
    start + count,
  );
}
