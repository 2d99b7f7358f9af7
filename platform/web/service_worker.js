// The game's service worker: it keeps the site's files (SITE_FILES, above) in a cache of their
// version, so that a later visit starts from there, offline too. A new version of the site is a
// new sw.js: it fetches the whole new set before it takes over, then drops the old set, so a page
// always runs on files of one version.
const CACHE = 'grillvane-' + SITE_VERSION;
const scope = new URL('./', self.location).pathname;

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // The hashed files never change under their names (the browser's own cache may give them);
    // the page and the manifest are asked of the server.
    await cache.addAll(SITE_FILES.map((f) => new Request(f, {cache: /\.[0-9a-f]{16}\./.test(f) ? 'default' : 'no-cache'})));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) if (key.startsWith('grillvane-') && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin || !url.pathname.startsWith(scope)) return;
  const name = url.pathname.slice(scope.length) || 'index.html';
  if (!SITE_FILES.includes(name)) return;
  event.respondWith((async () => {
    const kept = await caches.match(name, {cacheName: CACHE}) || await caches.match(name);
    return kept || fetch(event.request);
  })());
});
