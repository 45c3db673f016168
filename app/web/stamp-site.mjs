// Makes the site (build/web/site) from the game that emcc built and the page's files:
//
//   node stamp-site.mjs GAME_DIR PAGE_DIR SITE_DIR
//
// - The game (index.js, index.wasm, index.data) is copied under names that carry the digest of
//   its bytes (index.0123456789ab.wasm), so that a server may keep them for a year
//   (site-server.mjs, nginx/volandra.conf): a new build has new names.
// - index.html gets the page's script (page.js) inline, so that it starts the downloads without
//   another round trip, and the names and sizes of the game's files, from which the page
//   reckons its progress (sizes as built: what a browser's fetch reads after decoding).
// - The service worker (sw.js) gets the list of files to keep offline and a cache name made
//   from the digest of them all, so that an installed game updates when any of them changes.
// - Every file that compresses is also written as FILE.br (brotli, quality 11) and FILE.gz
//   (gzip -9), for servers that send precompressed files as they are.
// - Digest-named files of earlier builds are removed.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const [gameDir, pageDir, siteDir] = process.argv.slice(2);
if (!siteDir) {
  console.error("usage: stamp-site.mjs GAME_DIR PAGE_DIR SITE_DIR");
  process.exit(2);
}
fs.mkdirSync(siteDir, { recursive: true });

const digestOf = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");
/// A name carries a digest when it reads NAME.<12 hex digits>.EXT (site-server.mjs's rule too).
const digestNamed = /\.[0-9a-f]{12}\.[a-z0-9]+$/;

const written = new Set();
function write(name, bytes) {
  const target = path.join(siteDir, name);
  if (!fs.existsSync(target) || !fs.readFileSync(target).equals(bytes)) fs.writeFileSync(target, bytes);
  written.add(name);
}

// The game's files, renamed by digest.
const game = {};
for (const name of ["index.js", "index.wasm", "index.data"]) {
  const bytes = fs.readFileSync(path.join(gameDir, name));
  const extension = path.extname(name);
  const stamped = `${path.basename(name, extension)}.${digestOf(bytes).slice(0, 12)}${extension}`;
  write(stamped, bytes);
  game[name] = { name: stamped, bytes: bytes.length };
}

// The page's own files; index.html and sw.js are filled in below.
const pageFiles = fs.readdirSync(pageDir).sort();
for (const name of pageFiles) {
  if (name === "index.html" || name === "sw.js" || name === "page.js") continue;
  write(name, fs.readFileSync(path.join(pageDir, name)));
}
for (const icon of ["icon-192.png", "icon-512.png"]) written.add(icon); // painted by make-icons.py

const build = {
  files: Object.fromEntries(Object.entries(game).map(([name, file]) => [name, file.name])),
  bytes: { wasm: game["index.wasm"].bytes, data: game["index.data"].bytes },
};
// JSON in a script element: "</" must not end the element early.
const buildJson = JSON.stringify(build).replace(/</g, "\\u003c");
const pageScript = fs.readFileSync(path.join(pageDir, "page.js"), "utf8");
if (pageScript.includes("</script")) throw new Error("page.js may not contain </script");
let html = fs.readFileSync(path.join(pageDir, "index.html"), "utf8");
for (const [token, value] of [
  ["@BUILD_JSON@", buildJson],
  ["@PAGE_JS@", pageScript],
  ["@INDEX_JS@", game["index.js"].name],
]) {
  if (!html.includes(token)) throw new Error(`index.html has no ${token}`);
  html = html.split(token).join(value);
}
write("index.html", Buffer.from(html));

// The service worker: what it keeps, and its cache's name from all of their digests.
const offline = ["./", "index.html", game["index.js"].name, game["index.wasm"].name, game["index.data"].name,
                 "manifest.webmanifest", "icon-192.png", "icon-512.png"];
const version = digestOf(offline.slice(1).map((name) => digestOf(fs.readFileSync(path.join(siteDir, name)))).join("")).slice(0, 16);
let worker = fs.readFileSync(path.join(pageDir, "sw.js"), "utf8");
worker = worker.replace("@BUILD@", version).replace('"@FILES@"', offline.map((f) => JSON.stringify(f)).join(", "));
write("sw.js", Buffer.from(worker));

// Precompressed copies of whatever gets smaller.
const compressible = new Set([".html", ".js", ".wasm", ".data", ".webmanifest", ".json", ".conf"]);
for (const name of [...written]) {
  if (!compressible.has(path.extname(name))) continue;
  const bytes = fs.readFileSync(path.join(siteDir, name));
  const brotli = zlib.brotliCompressSync(bytes, {
    params: {
      [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
      [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      [zlib.constants.BROTLI_PARAM_MODE]: name.endsWith(".wasm") || name.endsWith(".data")
        ? zlib.constants.BROTLI_MODE_GENERIC : zlib.constants.BROTLI_MODE_TEXT,
    },
  });
  const gzip = zlib.gzipSync(bytes, { level: 9 });
  for (const [suffix, packed] of [[".br", brotli], [".gz", gzip]]) {
    if (packed.length < bytes.length) write(name + suffix, packed);
  }
}

// What earlier builds left: their digest-named files and the packed copies of files now gone.
for (const name of fs.readdirSync(siteDir)) {
  const base = name.replace(/\.(br|gz)$/, "");
  const stale = (digestNamed.test(base) || base !== name || ["index.js", "index.wasm", "index.data", "page.js"].includes(name))
    && !written.has(name);
  if (stale) fs.rmSync(path.join(siteDir, name));
}
