// The page's service worker: the game plays with no network after the first visit.
//
// Each build's files are cached whole under the build's version (stamped in by the build),
// on the first visit that sees that build. The page is asked of the server first (so a new
// build is used on the next visit) and taken from the cache when there is no network. The
// page asks for its script, wasm and data with its version ("moonblade.js?v=..."): those come
// from that build's cache, or, for a build not cached (a new one, before its worker has
// installed), from the server that just sent that page. So one visit never mixes two builds.
// Other files of the site (a test's script) are fetched first and kept for offline visits.
// Nothing is fetched from any other origin.
"use strict";
const BUILD = "@MB_BUILD_VERSION@";
const PREFIX = "moonblade-build-";
const CACHE = PREFIX + BUILD;
const RUNTIME = "moonblade-site";
const FILES = ["index.html", "moonblade.js", "moonblade.wasm", "moonblade.data", "manifest.webmanifest",
               "icon-192.png", "icon-512.png", "icon.svg"];
const scope = new URL(self.registration.scope);

function local(path) { return new URL(path, scope).href; }

self.addEventListener("install", (event) => {
  // Straight from the server, never the browser's HTTP cache: a half-updated server cache
  // could otherwise mix builds. The build is complete only when every file is in.
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      await cache.addAll(FILES.map((f) => new Request(local(f), { cache: "reload" })));
    } catch (error) {
      await caches.delete(CACHE);
      throw error;
    }
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  // Older builds go, but for the one before this: a page of it may still be loading.
  event.waitUntil((async () => {
    const older = (await caches.keys()).filter((name) => name.startsWith(PREFIX) && name !== CACHE);
    for (const name of older.slice(0, -1)) await caches.delete(name);
    await self.clients.claim();
  })());
});

// The answer of build `version` for `path`: from its cache, else from the server.
async function versioned(path, version, request) {
  if (await caches.has(PREFIX + version)) {
    const cache = await caches.open(PREFIX + version);
    const hit = await cache.match(local(path));
    if (hit) return hit;
  }
  return fetch(request);
}

// The page: the server's within a few seconds, else this build's.
const PAGE_WAIT_MS = 4000;
async function page(request) {
  try {
    const answer = await Promise.race([
      fetch(request),
      new Promise((_, fail) => setTimeout(() => fail(new Error("no answer")), PAGE_WAIT_MS)),
    ]);
    if (answer.ok) return answer;
  } catch (error) {
    // No network: the cached build below.
  }
  const hit = await (await caches.open(CACHE)).match(local("index.html"));
  if (hit) return hit;
  return fetch(request);
}

async function siteFile(request) {
  const cache = await caches.open(RUNTIME);
  try {
    const answer = await fetch(request);
    if (answer.ok) await cache.put(request, answer.clone());
    return answer;
  } catch (error) {
    const hit = await cache.match(request);
    if (hit) return hit;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== "GET" || url.origin !== scope.origin) return;
  const path = url.pathname.slice(scope.pathname.length);
  const version = url.searchParams.get("v");
  if (request.mode === "navigate" && (path === "" || path === "index.html")) {
    event.respondWith(page(request));
  } else if (version && FILES.includes(path)) {
    event.respondWith(versioned(path, version, request));
  } else if (FILES.includes(path)) {
    event.respondWith(versioned(path, BUILD, request));
  } else {
    event.respondWith(siteFile(request));
  }
});
