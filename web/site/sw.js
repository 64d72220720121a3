// The service worker of one build (@BUILD_DIGEST@): it keeps every file of that build in a cache
// of its own and answers from it first, so the game starts and plays with no network. A new build
// is a new worker: it fills its own cache beside the old one and takes over only when no page of
// the old build is open any more (the next launch), then drops the old caches. A page therefore
// only ever sees the files of one build.
const BUILD = "@BUILD_DIGEST@";
const CACHE = "hoplark-" + BUILD;
const FILES = [  // [address, SHA-256 of the file as built]
@SITE_FILES@];

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");

// Fetches one file and keeps it only if it is this build's: a server that has moved on to another
// build fails the install (the browser tries again later) instead of mixing two builds.
async function keep(cache, [address, sha256]) {
  // Checked with the server (the browser's HTTP cache may hold another build's copy), so a file
  // the page has just downloaded comes back as "not modified" instead of twice.
  const response = await fetch(new Request(address, { cache: "no-cache" }));
  if (!response.ok) throw new Error(address + ": " + response.status);
  const got = hex(await crypto.subtle.digest("SHA-256", await response.clone().arrayBuffer()));
  if (got !== sha256) throw new Error(address + " is not this build's");
  await cache.put(address, response);
}

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((f) => keep(cache, f))))
    .catch(async (e) => { await caches.delete(CACHE); throw e; }));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith("hoplark-") && n !== CACHE).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET" || new URL(request.url).origin !== self.location.origin) return;
  // The page under any address query (?seed=3) is the one page; other files by their path.
  const key = request.mode === "navigate" ? "./" : request;
  event.respondWith(caches.open(CACHE).then((cache) => cache.match(key, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
