// A static server for the site, gzip-compressed where the browser accepts it (the game's files
// are two thirds of their size so, the PNGs and Ogg sounds inside game.data aside).
//   node web/serve/serve.mjs SITE_DIR [PORT [HOST]]   serves until stopped (HOST default 127.0.0.1)
// scripts/web --serve runs it; scripts/web-test imports createSiteServer.
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".data": "application/octet-stream", ".webmanifest": "application/manifest+json", ".png": "image/png",
  ".json": "application/json",
};
const compressible = new Set([".html", ".js", ".wasm", ".data", ".webmanifest", ".json"]);

// Serves the files of `root` (nothing outside it; a test may point `root` at another build).
// Every answer may be kept by the browser but is checked again each time (an unchanged file costs
// a "304 Not Modified", which is how the service worker fills its cache without a second
// download). `bytesSent` counts the bodies' bytes as sent; with `offline` set the server drops
// every connection.
export function createSiteServer(dir, { headers = { "Cache-Control": "no-cache" } } = {}) {
  const packed = new Map();  // path -> { mtimeMs, size, etag, gzip }
  const server = http.createServer((req, res) => {
    if (server.offline) {
      req.socket.destroy();
      return;
    }
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://x").pathname);
    } catch {
      res.writeHead(400).end();
      return;
    }
    const root = server.root;
    const file = path.join(root, name.endsWith("/") ? name + "index.html" : name);
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      stat = null;
    }
    if (!file.startsWith(root + path.sep) || !stat || !stat.isFile() || (req.method !== "GET" && req.method !== "HEAD")) {
      res.writeHead(404).end();
      return;
    }
    const ext = path.extname(file);
    let entry = packed.get(file);
    if (!entry || entry.mtimeMs !== stat.mtimeMs || entry.size !== stat.size) {
      const bytes = fs.readFileSync(file);
      entry = { mtimeMs: stat.mtimeMs, size: stat.size, bytes, gzip: null,
                etag: '"' + crypto.createHash("sha256").update(bytes).digest("hex").slice(0, 32) + '"' };
      packed.set(file, entry);
    }
    const gzip = compressible.has(ext) && /\bgzip\b/.test(req.headers["accept-encoding"] || "");
    const etag = gzip ? entry.etag.replace(/"$/, '-gz"') : entry.etag;
    const head = { "Content-Type": types[ext] || "application/octet-stream", Vary: "Accept-Encoding", ETag: etag, ...headers };
    if (req.headers["if-none-match"] === etag) {
      res.writeHead(304, head).end();
      return;
    }
    let body = entry.bytes;
    if (gzip) {
      entry.gzip = entry.gzip || zlib.gzipSync(entry.bytes, { level: 9 });
      body = entry.gzip;
      head["Content-Encoding"] = "gzip";
    }
    head["Content-Length"] = body.length;
    res.writeHead(200, head);
    if (req.method === "HEAD") {
      res.end();
      return;
    }
    server.bytesSent += body.length;
    res.end(body);
  });
  server.root = path.resolve(dir);
  server.bytesSent = 0;
  server.offline = false;
  return server;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const [dir = "build/web", port = "8080", host = "127.0.0.1"] = process.argv.slice(2);
  const server = createSiteServer(dir);
  server.listen(Number(port), host, () => console.log(`serving ${path.resolve(dir)} on http://${host}:${port}/ (gzip)`));
}
