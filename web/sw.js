// sw.js - keeps one build of the site for visits without a network.
//
// The build writes its id and every file's SHA-256 below. Installing
// fetches the files and keeps them only when all of them are this build's,
// byte for byte, so a cache never holds two builds: a host caught half-way
// through an upload fails the install, and the browser tries again on a
// later visit. A new build's worker takes over at once and drops the
// old build's cache. Registered by page.js.
'use strict';

const BUILD = '@BUILD@';
const FILES = /* @FILES@ */ {};
const CACHE = `skyhop-${BUILD}`;

async function sha256(buffer) {
  const digest = await crypto.subtle.digest('SHA-256', buffer);
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// The file as this build has it: from the browser's cache when the page
// has just fetched it there, else, or when that copy is another build's,
// from the host.
async function fetchOfThisBuild(name, digest) {
  for (const cache of ['default', 'reload']) {
    const response = await fetch(name, { cache });
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    const body = await response.arrayBuffer();
    if (await sha256(body) === digest) return new Response(body, { headers: response.headers });
  }
  throw new Error(`${name}: not of build ${BUILD}`);
}

async function keepThisBuild() {
  const fetched = await Promise.all(Object.entries(FILES).map(
    async ([name, digest]) => [name, await fetchOfThisBuild(name, digest)]));
  const cache = await caches.open(CACHE);
  await Promise.all(fetched.map(([name, response]) => cache.put(name, response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepThisBuild().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith('skyhop-') && name !== CACHE).map((name) => caches.delete(name)))));
});

// The site's own files come from this build's cache; a file asked for by a
// page of another build (?v=) comes from the network, as that page's own.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  if (!url.pathname.startsWith(scope)) return;
  const name = request.mode === 'navigate' ? 'index.html' : url.pathname.slice(scope.length);
  const build = url.searchParams.get('v');
  if (!(name in FILES) || (build !== null && build !== BUILD)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((kept) => kept ?? fetch(request)));
});
