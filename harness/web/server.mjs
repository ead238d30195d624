// A static file server on 127.0.0.1 for the site, as a static host would
// serve it. Files named in `hide` answer 404, as on a host that lost them;
// setRoot swaps the whole site, as a new upload does. `gzip` compresses
// every answer for a browser that takes it, as common hosts do; `slow`
// (bytes a second) trickles every body out, to watch a page load; `late`
// ({ name: ms }) answers those files only after a while; `types`
// ({ '.ext': type }) sends other content types, as a misconfigured host does;
// `headers` ({ name: value }) go with every answer, as a host's own do.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';
import { gzipSync } from 'node:zlib';
import { sleep } from './processes.mjs';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};
const HOST_GZIP_LEVEL = 6;  // what web servers use by default
const TRICKLES_A_SECOND = 20;

async function send(response, body, slow) {
  if (!slow) {
    response.end(body);
    return;
  }
  const piece = Math.max(1, Math.floor(slow / TRICKLES_A_SECOND));
  for (let at = 0; at < body.length && !response.destroyed; at += piece) {
    response.write(body.subarray(at, at + piece));
    await sleep(1000 / TRICKLES_A_SECOND);
  }
  response.end();
}

export async function serve(root, { hide = [], gzip = false, slow = 0, late = {}, types = {}, headers: extra = {} } = {}) {
  let served = root;
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const name = path === '/' ? 'index.html' : normalize(path).replace(/^\/+/, '');
    if (name.startsWith('..') || hide.includes(name)) {
      response.writeHead(404).end();
      return;
    }
    let body;
    try {
      body = await readFile(join(served, name));
    } catch {
      response.writeHead(404).end();
      return;
    }
    if (late[name]) await sleep(late[name]);
    const headers = { ...extra, 'Content-Type': types[extname(name)] ?? TYPES[extname(name)] ?? 'application/octet-stream' };
    if (gzip && /\bgzip\b/.test(request.headers['accept-encoding'] ?? '')) {
      body = gzipSync(body, { level: HOST_GZIP_LEVEL });
      headers['Content-Encoding'] = 'gzip';
    }
    headers['Content-Length'] = body.length;
    response.writeHead(200, headers);
    await send(response, body, slow);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    // A new upload: another site from now on.
    setRoot: (dir) => { served = dir; },
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();  // a browser keeps its connections open
    }),
  };
}

// A page of another site framing `url`: served from localhost, where the
// site is on 127.0.0.1, as a game portal's page frames a game. `frame`: the
// iframe's attributes. The page is taller than the window, so that a key
// that reaches it scrolls it.
export async function portal(url, frame) {
  const page = `<!doctype html><html><body style="margin:0; height:3000px">
<p id="before">A game portal's page</p>
<iframe id="game" src="${url}" ${frame} width="960" height="540" style="border:0"></iframe>
<script>
  window.__hostKeys = [];
  addEventListener('keydown', (event) => window.__hostKeys.push(event.code));
</script>
</body></html>`;
  const server = createServer((request, response) => {
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' }).end(page);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://localhost:${server.address().port}/`,
    close: () => new Promise((resolve) => {
      server.close(resolve);
      server.closeAllConnections();
    }),
  };
}
