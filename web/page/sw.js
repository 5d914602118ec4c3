// The offline copy: every file of this build but the language packs, cached when the page first
// runs (the page itself has put the large ones in already, and the pack it fetched: a visit needs
// one language's pictures only; the other pack is kept once fetched, below). The cache's name carries a hash of the files, so a new build
// installs a new cache and drops the old one.
'use strict';
const CACHE = 'silentpetal-@CONTENT_HASH@';
const FILES = @FILES@;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => Promise.all(FILES.map((file) => cache.match(file).then((hit) => hit || cache.add(file)))))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('silentpetal-') && n !== CACHE)
                                      .map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

// Cached files first; anything else of this site that the page fetches is kept for next time.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(request, { ignoreSearch: true }).then((hit) => {
    if (hit) return hit;
    return fetch(request).then((response) => {
      if (response.ok) cache.put(request, response.clone());
      return response;
    });
  })));
});
