// The shipped page carries nothing of the tests: none of their probes, nor the allocation
// counter that replaces malloc, is among its wasm's exports. The page the tests load has them
// all, so the check would see them if they leaked.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';
import { pageDir, shippedDir } from './browser.mjs';

// The wasm's exports by their names in C: the build shortens the wasm's own names, and the
// script binds each C name to its short one.
function exportsOf(dir) {
  const wasm = WebAssembly.Module.exports(new WebAssembly.Module(readFileSync(join(dir, 'stackfall.wasm'))));
  const short = new Set(wasm.map((e) => e.name));
  const script = readFileSync(join(dir, 'stackfall.js'), 'utf8');
  const names = new Set();
  for (const [, name, bound] of script.matchAll(/Module\["_(\w+)"\]=Module\["asm"\]\["(\w+)"\]/g)) {
    assert.ok(short.has(bound), `${name} is bound to ${bound}, which the wasm does not export`);
    names.add(name);
  }
  assert.ok(names.has('main'), 'the script binds the wasm exports as this test reads them');
  return [...names];
}
const probes = (dir) => exportsOf(dir).filter((n) => n.startsWith('stackfall_probe_')).sort();

test('the shipped wasm exports no test probe; the tested one exports them', () => {
  assert.deepEqual(probes(shippedDir), []);
  const tested = probes(pageDir);
  for (const name of ['stackfall_probe_allocations', 'stackfall_probe_state', 'stackfall_probe_where']) {
    assert.ok(tested.includes(name), `${name} among ${tested}`);
  }
});
