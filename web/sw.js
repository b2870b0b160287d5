// The page's service worker: keeps the page's static files so that the page installs on a phone's
// home screen and reloads without a network. The cache's name carries a hash of the files, so a new
// deployment gets a cache of its own and the old one is deleted once the new worker takes over.
// (VERSION and FILES are filled in by web/make-offline.mjs when the page is gathered.)
const cacheName = "zorkat-app-VERSION";
const files = FILES;

// The new cache is filled from the server itself, never from the browser's HTTP cache, which may
// still hold the files of the deployment before (a server that sends only Last-Modified lets the
// browser keep them for a while without asking).
self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(cacheName);
    await cache.addAll(files.map((file) => new Request(file, { cache: "reload" })));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith("zorkat-app-") && name !== cacheName) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

// What the worker answers is marked to be asked for again each time: the browser's own copies (its
// memory cache keeps scripts across reloads of the page) would otherwise outlive a deployment.
function askAgain(response) {
  if (response.type !== "basic" && response.type !== "default") return response;  // redirects
  const headers = new Headers(response.headers);
  headers.set("cache-control", "no-cache");
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

// The network first, so a page online always gets the deployed files: asked of the server each
// time ("no-cache": an unchanged file costs a 304), so the first reload after a deployment shows
// it. The cache when the server cannot be reached.
self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET" || new URL(event.request.url).origin !== self.location.origin) return;
  event.respondWith((async () => {
    try {
      return askAgain(await fetch(event.request, { cache: "no-cache" }));
    } catch (error) {
      const cached = await caches.match(event.request, { cacheName, ignoreSearch: true });
      if (cached) return askAgain(cached);
      throw error;
    }
  })());
});
