// The page's service worker: keeps the page's static files so that the page installs on a phone's
// home screen and reloads without a network. The cache's name carries a hash of the files, so a new
// deployment gets a cache of its own and the old one is deleted once the new worker takes over.
// (VERSION and FILES are filled in by web/make-offline.mjs when the page is gathered.)
const cacheName = "zorkat-app-VERSION";
const files = FILES;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("zorkat-app-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// The network first, so a page online always gets the deployed files; the cache when offline.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET" || new URL(event.request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      return await fetch(event.request);
    } catch (error) {
      const cached = await caches.match(event.request, { cacheName, ignoreSearch: true });
      if (cached) return cached;
      throw error;
    }
  })());
});
