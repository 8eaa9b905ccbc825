// Serves a folder on 127.0.0.1 only: `node serve.mjs DIR [PORT]`. Port 0 picks a free one; the
// address is printed on the first line. Sends the build's precompressed copy of a file (FILE.br,
// FILE.gz) as the browser accepts, as a host for the page should; gzips what has none.
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.json': 'application/json',
};

export function serve(dir, port = 0) {
  const root = resolve(dir);
  // Compressed once per file version, as a host with precompressed files would answer.
  const packed = new Map();
  const gzipped = (file, body, mtime) => {
    const hit = packed.get(file);
    if (hit && hit.mtime === mtime) return hit.body;
    const entry = { mtime, body: gzipSync(body, { level: 6 }) };
    packed.set(file, entry);
    return entry.body;
  };
  // The encodings the browser takes, best first, each with the file that holds it.
  // A copy older than its file is left alone: the file was built again without it.
  const accepted = async (file, mtime, header) => {
    const takes = (name) => new RegExp(`\\b${name}\\b(?!;q=0(\\.0*)?\\b)`).test(header || '');
    for (const [name, ext] of [['br', '.br'], ['gzip', '.gz']]) {
      if (!takes(name)) continue;
      try {
        if ((await stat(file + ext)).mtimeMs >= mtime) return { name, file: file + ext };
      } catch {
        // not built for this one
      }
    }
    return takes('gzip') ? { name: 'gzip', file: null } : null;
  };
  const server = createServer(async (req, res) => {
    try {
      const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
      let file = normalize(join(root, path));
      if (file !== root && !file.startsWith(root + sep)) {
        res.writeHead(403).end();
        return;
      }
      let info = await stat(file);
      if (info.isDirectory()) {
        file = join(file, 'index.html');
        info = await stat(file);
      }
      // Every load asks again (no-cache) and a file unchanged since is answered with 304, not
      // sent again. The service worker's install fetches every file right after the page's
      // first load fetched them: without a tag to compare, a first visit downloads it all twice.
      // Pictures are compressed already.
      const encoding = /\.png$/.test(file) ? null : await accepted(file, info.mtimeMs, req.headers['accept-encoding']);
      // Each encoding is a body of its own, so each has its own tag.
      const tag = `"${info.size.toString(16)}-${Math.floor(info.mtimeMs).toString(16)}${encoding ? '-' + encoding.name : ''}"`;
      const headers = {
        'Content-Type': types[extname(file)] || 'application/octet-stream',
        'Cache-Control': 'no-cache',
        Vary: 'Accept-Encoding',
        ETag: tag,
      };
      if (req.headers['if-none-match'] === tag) {
        res.writeHead(304, headers).end();
        return;
      }
      let body;
      if (encoding?.file) {
        body = await readFile(encoding.file);
      } else {
        body = await readFile(file);
        if (encoding) body = gzipped(file, body, info.mtimeMs);
      }
      if (encoding) headers['Content-Encoding'] = encoding.name;
      headers['Content-Length'] = body.length;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') {
        res.end();
        return;
      }
      server.bytesSent += body.length;
      res.end(body);
    } catch {
      res.writeHead(404).end();
    }
  });
  // What the files' bodies came to as sent, for the tests.
  server.bytesSent = 0;
  return new Promise((ok) => server.listen(port, '127.0.0.1', () => ok(server)));
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const server = await serve(process.argv[2] || '.', Number(process.argv[3] || 8080));
  console.log(`http://127.0.0.1:${server.address().port}/`);
}
