// SPDX-License-Identifier: MIT
// The page's service worker: every file of the site kept in one cache per
// build and served from there first, so that the game loads and plays with
// no network. The build fills in the two lines below (precache.cmake): the
// site's files and a version made of their contents, so a new build is a new
// sw.js, which the browser installs at the next visit. A page that is open
// goes on as it is (nothing reloads it under a game); the next visit or
// reload gets the new build.
const VERSION = 'unbuilt';
const FILES = [];

// One cache per build and folder (two copies of the site on one server keep
// their own).
const SCOPE = self.registration.scope;
const PREFIX = `velno ${SCOPE} `;
const CACHE = PREFIX + VERSION;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // Each file checked with the server ("no-cache"): this build's files, not
    // older copies from the browser's HTTP cache, yet what the page has just
    // fetched (the module, the sounds) comes from there once the server says
    // it has not changed, rather than again over the network.
    await cache.addAll(FILES.map((f) => new Request(f, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith(PREFIX) && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The site's files from the cache; the page itself whatever its query
// (?demo, ?course=N, ?replay=..., ?daily, ?board=...). Anything else (a replay's address, a file
// asked for with a query) goes to the network as without a service worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || !request.url.startsWith(SCOPE)) return;
  const url = new URL(request.url);
  // The board's answers (/api/...) are never kept: a board read or a run
  // sent always goes to the server.
  if (url.pathname.startsWith('/api/')) return;
  let path = decodeURIComponent(url.pathname.slice(new URL(SCOPE).pathname.length));
  if (path === '') path = 'index.html';
  if (path === 'index.html' ? request.mode !== 'navigate' && url.search : url.search) return;
  if (!FILES.includes(path)) return;
  event.respondWith((async () => {
    const cached = await caches.match(new URL(path, SCOPE).href, { cacheName: CACHE });
    return cached ?? fetch(request);
  })());
});
