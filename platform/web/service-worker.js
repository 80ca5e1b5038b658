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
// The build's files and their SHA-256; the page itself carries the build's version.
const HASHES = {
@MB_BUILD_FILES@};
const FILES = ["index.html", ...Object.keys(HASHES)];
const scope = new URL(self.registration.scope);

function local(path) { return new URL(path, scope).href; }

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// One file of this build, or an error when the server has another build's: asked for with the
// build's version, as the page asks, so a page that has just loaded it answers from the
// browser's HTTP cache instead of downloading it a second time.
async function buildFile(path) {
  const answer = await fetch(local(path) + "?v=" + BUILD);
  if (!answer.ok) throw new Error(path + ": HTTP " + answer.status);
  const bytes = await answer.clone().arrayBuffer();
  const exact = path === "index.html"
    ? new TextDecoder().decode(bytes).includes('const BUILD = "' + BUILD + '"')
    : hex(await crypto.subtle.digest("SHA-256", bytes)) === HASHES[path];
  if (!exact) throw new Error(path + " on the server is not of build " + BUILD);
  return answer;
}

self.addEventListener("install", (event) => {
  // The build is complete only when every file is in, each checked; else nothing is kept,
  // and the next visit tries again.
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      const answers = await Promise.all(FILES.map(buildFile));
      await Promise.all(FILES.map((path, i) => cache.put(local(path), answers[i])));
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
      // Revalidated, never the HTTP cache's guess: a new build shows on the next visit.
      fetch(request.url, { cache: "no-cache", credentials: "same-origin" }),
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
