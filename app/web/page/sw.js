// The service worker: the game's files kept for playing offline. The page and the game are
// answered from the cache first (one cache per build, named by its digest, so a new build
// replaces the old one on its next visit); anything else, the high-score table among it, goes
// to the network as usual.
"use strict";
const CACHE = "volandra-@BUILD@";
// The page and the game's files under their digest names (stamp-site.mjs fills the list in).
const FILES = ["@FILES@"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((names) => Promise.all(names.filter((n) => n.startsWith("volandra-") && n !== CACHE)
                                        .map((n) => caches.delete(n))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== "GET" || url.origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(event.request, { ignoreSearch: true }).then((hit) => hit || fetch(event.request))));
});
