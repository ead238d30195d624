// A static file server on 127.0.0.1 for the site, as any static host would
// serve it. Files named in `hide` answer 404, as on a host that lost them;
// setRoot swaps the whole site, as a new upload does.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

export async function serve(root, { hide = [] } = {}) {
  let served = root;
  const server = createServer(async (request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://host').pathname);
    const name = path === '/' ? 'index.html' : normalize(path).replace(/^\/+/, '');
    if (name.startsWith('..') || hide.includes(name)) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(join(served, name));
      response.writeHead(200, { 'Content-Type': TYPES[extname(name)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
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
