// The page's server sends the build's precompressed copy of a file as the browser accepts it,
// and each encoding under a tag of its own.
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { pageDir, startServer } from './browser.mjs';

let server;
let url;

before(async () => {
  ({ server, url } = await startServer());
});

after(() => server?.close());

const get = (path, headers) =>
  new Promise((ok, fail) => {
    request(new URL(path, url), { headers }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => ok({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    })
      .on('error', fail)
      .end();
  });

test('each file goes as the browser takes it: the brotli copy, the gzip copy, or as it is', async () => {
  const file = (name) => readFileSync(join(pageDir, name));
  const cases = [
    { accepts: 'gzip, deflate, br, zstd', encoding: 'br', body: file('stackfall.wasm.br') },
    { accepts: 'gzip, deflate', encoding: 'gzip', body: file('stackfall.wasm.gz') },
    { accepts: 'br;q=0, gzip', encoding: 'gzip', body: file('stackfall.wasm.gz') },
    { accepts: undefined, encoding: undefined, body: file('stackfall.wasm') },
  ];
  const tags = new Set();
  for (const { accepts, encoding, body } of cases) {
    const res = await get('/stackfall.wasm', accepts ? { 'Accept-Encoding': accepts } : {});
    assert.equal(res.status, 200, accepts);
    assert.equal(res.headers['content-encoding'], encoding, accepts);
    assert.equal(res.headers.vary, 'Accept-Encoding');
    assert.ok(res.body.equals(body), `${accepts}: the body is the build's copy`);
    tags.add(res.headers.etag);
    // Asked again with its tag, the same encoding is not sent twice.
    const again = await get('/stackfall.wasm', { ...(accepts ? { 'Accept-Encoding': accepts } : {}), 'If-None-Match': res.headers.etag });
    assert.equal(again.status, 304, accepts);
  }
  assert.equal(tags.size, 3, 'one tag per encoding');
  // Pictures are sent as they are.
  const icon = await get('/icon-192.png', { 'Accept-Encoding': 'br, gzip' });
  assert.equal(icon.headers['content-encoding'], undefined);
});
