// A small player for the browser tests: it looks at the board (read off the page) and places
// each piece by touching the on-screen controls, as a person would.
import { frames, gameState, tap, touch, spot } from './browser.mjs';

const WIDTH = 11;
const HEIGHT = 19;

// Settled cells: the board without the falling piece. y counts from the bottom row.
function settled(state) {
  const cells = new Set();
  state.board.forEach((row, i) => {
    for (let x = 0; x < row.length; x++) if (row[x] !== '.') cells.add(`${x},${HEIGHT - 1 - i}`);
  });
  for (const [x, y] of state.current) cells.delete(`${x},${y}`);
  return cells;
}

// The settled cells as one comparable text.
export function settledKey(state) {
  return [...settled(state)].sort().join(' ');
}

function landing(cells, piece, dx) {
  const moved = piece.map(([x, y]) => [x + dx, y]);
  if (moved.some(([x]) => x < 0 || x >= WIDTH)) return null;
  const free = (p) => p.every(([x, y]) => y >= 0 && !cells.has(`${x},${y}`));
  if (!free(moved)) return null;
  let drop = 0;
  while (free(moved.map(([x, y]) => [x, y - drop - 1]))) drop++;
  return moved.map(([x, y]) => [x, y - drop]);
}

// Full rows first, then few covered holes, then a low stack.
function score(cells, placed) {
  const all = new Set(cells);
  for (const [x, y] of placed) all.add(`${x},${y}`);
  let full = 0;
  for (let y = 0; y < HEIGHT; y++) {
    let n = 0;
    for (let x = 0; x < WIDTH; x++) if (all.has(`${x},${y}`)) n++;
    if (n === WIDTH) full++;
  }
  let holes = 0;
  for (let x = 0; x < WIDTH; x++) {
    let roof = false;
    for (let y = HEIGHT - 1; y >= 0; y--) {
      if (all.has(`${x},${y}`)) roof = true;
      else if (roof) holes++;
    }
  }
  const top = Math.max(...placed.map(([, y]) => y));
  return full * 1000 - holes * 40 - top * 2 - placed.reduce((s, [, y]) => s + y, 0);
}

function bestShift(state) {
  const cells = settled(state);
  let best = null;
  for (let dx = -WIDTH; dx <= WIDTH; dx++) {
    const placed = landing(cells, state.current, dx);
    if (!placed) continue;
    const s = score(cells, placed);
    if (!best || s > best.score) best = { dx, score: s };
  }
  return best;
}

// Waits for a falling piece; null when the game ended or never showed one.
export async function waitForPiece(page, timeout = 15000) {
  const end = Date.now() + timeout;
  for (;;) {
    const s = await gameState(page);
    if (s.current.length > 0 && !s.visible.pauseMenu) return s;
    if (s.visible.winMenu || s.visible.lostMenu || s.visible.gameOverMenu) return null;
    if (Date.now() > end) return null;
    await frames(page, 3);
  }
}

// Places the falling piece where it does best: tries each turn of the rotate button, then
// taps left or right and holds down until a new piece comes. Returns the state after.
export async function placePiece(page) {
  let state = await waitForPiece(page);
  if (!state) return null;
  let plan = { turns: 0, ...bestShift(state) };
  for (let turn = 1; turn <= 3; turn++) {
    await tap(page, 'rotate', { settle: 2 });
    state = await gameState(page);
    if (state.current.length === 0) return state;
    const here = bestShift(state);
    if (here && here.score > plan.score) plan = { turns: turn, ...here };
  }
  // From the third turn, (turns + 1) more taps come round to the chosen one.
  for (let i = 0; i < (plan.turns + 1) % 4; i++) await tap(page, 'rotate', { settle: 2 });
  state = await gameState(page);
  const shift = bestShift(state) ?? { dx: 0 };
  const control = shift.dx < 0 ? 'left' : 'right';
  for (let i = 0; i < Math.abs(shift.dx); i++) await tap(page, control, { settle: 1 });
  // Fast fall until the settled cells change: the piece landed.
  const before = [...settled(await gameState(page))].sort().join(' ');
  const down = await spot(page, 'down');
  await touch(page, 'touchStart', [down]);
  const end = Date.now() + 15000;
  try {
    for (;;) {
      await frames(page, 2);
      state = await gameState(page);
      if (state.visible.winMenu || state.visible.lostMenu || state.visible.gameOverMenu) break;
      if ([...settled(state)].sort().join(' ') !== before) break;
      if (Date.now() > end) throw new Error('the piece never landed');
    }
  } finally {
    await touch(page, 'touchEnd', []);
  }
  return state;
}

// A Classic game stacked high by touch: pieces shifted about and dropped, until the board is
// nearly full. Returns the main-thread time of every turn that ran a frame meanwhile.
export async function busyTurns(page) {
  await tap(page, 'mode-classic');
  await waitForPiece(page);
  const down = await spot(page, 'down');
  const sides = [await spot(page, 'left'), await spot(page, 'right')];
  const turns = [];
  await page.exposeFunction('__turn', (ms) => turns.push(ms));
  await page.evaluate(() => {
    const on = Module.stackfallPage.onTurn;
    Module.stackfallPage.onTurn = function (n, ms) {
      on.call(this, n, ms);
      if (n > 0) window.__turn(ms);
    };
  });
  for (let i = 0; i < 30; i++) {
    const s = await gameState(page);
    if (!s.current.length || s.visible.lostMenu || s.visible.gameOverMenu) break;
    const filled = s.board.filter((r) => r !== '...........').length;
    if (filled >= 14) break;
    const side = sides[i % 2];
    for (let k = 0; k < (i % 5) + 1; k++) {
      await touch(page, 'touchStart', [side]);
      await frames(page, 1);
      await touch(page, 'touchEnd', []);
      await frames(page, 1);
    }
    await touch(page, 'touchStart', [down]);
    await frames(page, 40);
    await touch(page, 'touchEnd', []);
  }
  return turns;
}
