// What the page benchmarks share: a mid-range phone's profile through the browser's own
// throttling, a page opened under it, CPU time of the whole browser (its GPU process, where
// software WebGL draws, included), and each figure printed beside its goal.
import { readdirSync, readFileSync } from 'node:fs';
import { phone } from '../tests/browser.mjs';

// A mid-range phone on a slow mobile line: CPU four times slower, 1.6 Mbps down, 750 kbps up,
// 150 ms round trip.
export const midRangePhone = { cpuSlowdown: 4, downBitsPerSecond: 1.6e6, upBitsPerSecond: 7.5e5, roundTripMs: 150 };

export const phoneAt3 = { ...phone, deviceScaleFactor: 3 };

// Opens the page under a profile (none: this machine as it is) and resolves with the page and
// the milliseconds from the start of its navigation to its first drawn frame.
export async function openTimed(browser, url, { viewport = phoneAt3, profile = null, timeout = 60000 } = {}) {
  const page = await browser.newPage();
  await page.emulate({ viewport, userAgent: await browser.userAgent() });
  page.on('pageerror', (e) => console.warn(`page error: ${e.message}`));
  if (profile) {
    const session = await page.createCDPSession();
    await session.send('Network.enable');
    await session.send('Network.emulateNetworkConditions', {
      offline: false,
      latency: profile.roundTripMs,
      downloadThroughput: profile.downBitsPerSecond / 8,
      uploadThroughput: profile.upBitsPerSecond / 8,
    });
    await session.send('Emulation.setCPUThrottlingRate', { rate: profile.cpuSlowdown });
  }
  await page.goto(url, { waitUntil: 'domcontentloaded', timeout });
  await page.waitForFunction(() => window.Module?.stackfallPage?.firstFrameMs != null, { timeout, polling: 20 });
  const ms = Math.round(await page.evaluate(() => Module.stackfallPage.firstFrameMs));
  return { page, ms };
}

// Seconds of CPU the browser's processes have used so far, every child process included.
export function browserCpuSeconds(browser) {
  const root = browser.process().pid;
  const parent = new Map();
  const used = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue; // gone meanwhile
    }
    // The command name may hold spaces; the fields after its closing parenthesis do not.
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    parent.set(Number(name), Number(fields[1]));
    used.set(Number(name), Number(fields[11]) + Number(fields[12]));
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parent.get(p) ?? 0) if (p === root) return true;
    return false;
  };
  let ticks = 0;
  for (const [pid, t] of used) if (inTree(pid)) ticks += t;
  return ticks / 100; // USER_HZ
}

// Share of one core the browser used while `during` ran.
export async function coreShare(browser, during) {
  const cpu = browserCpuSeconds(browser);
  const start = performance.now();
  await during();
  return (browserCpuSeconds(browser) - cpu) / ((performance.now() - start) / 1000);
}

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Each figure beside its goal; `misses` gathers what missed, for the test to fail on.
export function reporter() {
  const figures = {};
  const misses = [];
  const report = (name, value, goal, { unit = '', most = true, detail = '' } = {}) => {
    const met = most ? value <= goal : value >= goal;
    figures[name] = { value, goal, met, ...(detail ? { detail } : {}) };
    const shown = (v) => (typeof v === 'number' ? Number(v.toFixed(3)) : v);
    console.log(`${name}: ${shown(value)}${unit} (goal ${most ? 'at most' : 'at least'} ${shown(goal)}${unit}: ${met ? 'met' : 'MISSED'})${detail ? ` ${detail}` : ''}`);
    if (!met) misses.push(`${name}: ${shown(value)}${unit} against ${shown(goal)}${unit}`);
  };
  // A figure with no goal of its own, shown for the others.
  const note = (name, value, text = '') => {
    figures[name] = { value };
    console.log(`${name}: ${typeof value === 'number' ? Number(value.toFixed(3)) : value}${text ? ` ${text}` : ''}`);
  };
  return { figures, misses, report, note };
}
