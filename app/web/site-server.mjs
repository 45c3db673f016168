// The site's web server (scripts/web serve, and the browser test's): the files of build/web/site
// on loopback, served as a phone should get them. app/web/nginx/volandra.conf gives nginx the
// same rules, and the browser test checks that both answer alike.
//
//   node site-server.mjs SITE_DIR [--port N] [--host ADDRESS] [--settings FILE]
//
// - A file with a precompressed copy beside it (FILE.br, FILE.gz, made by stamp-site.mjs) goes
//   as that copy when the request accepts its encoding (brotli first), with Content-Encoding,
//   and Vary: Accept-Encoding on every answer for such a file.
// - Content-Type by extension, application/wasm for the game (the browser compiles it while it
//   streams in only with that type).
// - Cache-Control: files whose names carry their digest (index.0123456789ab.wasm) are kept a
//   year and never asked for again ("immutable"); every other file (the page, the service
//   worker, the manifest, the icons, the settings) is revalidated on each use ("no-cache"),
//   with an ETag that makes the answer a short 304 when nothing changed.
// - Only GET and HEAD; nothing outside SITE_DIR; no directory listings.
// - --settings FILE: the site's settings ("key = value" lines) served as settings.conf, and the
//   page's "volandra-settings" meta naming it, so that the game reads them (a score server's
//   address and key).
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { fileURLToPath } from "node:url";
import zlib from "node:zlib";

export const contentTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
  ".json": "application/json",
  ".conf": "text/plain; charset=utf-8",
};
const kYear = 365 * 24 * 3600;
/// The rule stamp-site.mjs names by: NAME.<12 hex digits>.EXT.
const digestNamed = /\.[0-9a-f]{12}\.[a-z0-9]+$/;

/// The headers and the file to send for `name` (a path inside the site, "/" for the page).
export function answerFor(site, pathname, acceptEncoding = "") {
  let name = pathname;
  if (name.endsWith("/")) name += "index.html";
  const file = path.join(site, path.normalize(name));
  if (!file.startsWith(site + path.sep)) return { status: 403 };
  let stat;
  try {
    stat = fs.statSync(file);
  } catch {
    return { status: 404 };
  }
  if (!stat.isFile() || /\.(br|gz)$/.test(file)) return { status: 404 };
  const headers = {
    "Content-Type": contentTypes[path.extname(file)] || "application/octet-stream",
    "Cache-Control": digestNamed.test(file) ? `public, max-age=${kYear}, immutable` : "no-cache",
    "X-Content-Type-Options": "nosniff",
  };
  // "br;q=1.0, gzip, *;q=0": a coding is taken when named (or "*" is) with a weight above 0.
  const weights = new Map();
  for (const part of acceptEncoding.toLowerCase().split(",")) {
    const [coding, ...parameters] = part.trim().split(";").map((piece) => piece.trim());
    if (!coding) continue;
    const q = parameters.find((p) => p.startsWith("q="));
    weights.set(coding, q ? Number(q.slice(2)) || 0 : 1);
  }
  const accepted = (coding) => (weights.has(coding) ? weights.get(coding) : weights.get("*") || 0) > 0;
  let sent = file;
  let sentStat = stat;
  const packed = [["br", ".br"], ["gzip", ".gz"]].filter(([, suffix]) => fs.existsSync(file + suffix));
  if (packed.length) headers["Vary"] = "Accept-Encoding";
  for (const [coding, suffix] of packed) {
    if (!accepted(coding)) continue;
    sent = file + suffix;
    sentStat = fs.statSync(sent);
    headers["Content-Encoding"] = coding;
    break;
  }
  headers["Content-Length"] = String(sentStat.size);
  // The ETag names the bytes sent (a packed copy differs from the plain file).
  headers["ETag"] = `"${crypto.createHash("sha1").update(`${sent}:${sentStat.size}:${sentStat.mtimeMs}`).digest("hex").slice(0, 20)}"`;
  return { status: 200, headers, file: sent };
}

/// The page naming the settings file, with its packed copies, made once for each page and
/// settings text.
const namingPages = new Map();
function pageNamingSettings(site) {
  const file = path.join(site, "index.html");
  const stamp = `${file}:${fs.statSync(file).mtimeMs}`;
  if (!namingPages.has(stamp)) {
    const html = Buffer.from(fs.readFileSync(file, "utf8").replace(
      '<meta name="volandra-settings" content="">', '<meta name="volandra-settings" content="settings.conf">'));
    namingPages.set(stamp, {
      identity: html,
      br: zlib.brotliCompressSync(html, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }),
      gzip: zlib.gzipSync(html, { level: 9 }),
      etag: `"${crypto.createHash("sha1").update(html).digest("hex").slice(0, 20)}"`,
    });
  }
  return namingPages.get(stamp);
}

/// A server of `site`. `settingsText` (a text, or a function that gives one or null) is the
/// site's settings.conf, which the page is then made to name; `routes(request, response)` may
/// answer a request first (true when it did).
export function createSiteServer(site, { settingsText = null, routes = null } = {}) {
  site = path.resolve(site);
  const settings = () => (typeof settingsText === "function" ? settingsText() : settingsText);
  return http.createServer((request, response) => {
    if (routes && routes(request, response)) return;
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405, { Allow: "GET, HEAD" }).end();
      return;
    }
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(request.url, "http://site").pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const settingsNow = settings();
    if (settingsNow !== null && pathname === "/settings.conf") {
      const body = Buffer.from(settingsNow);
      response.writeHead(200, { "Content-Type": contentTypes[".conf"], "Cache-Control": "no-cache",
                                "Content-Length": String(body.length), "X-Content-Type-Options": "nosniff" });
      response.end(request.method === "HEAD" ? undefined : body);
      return;
    }
    const answer = answerFor(site, pathname, request.headers["accept-encoding"] || "");
    if (answer.status !== 200) {
      response.writeHead(answer.status, { "Content-Type": "text/plain; charset=utf-8" }).end(answer.status === 404 ? "not found\n" : "forbidden\n");
      return;
    }
    let body = null;
    if (settingsNow !== null && answer.headers["Content-Type"].startsWith("text/html")) {
      // The built page with the settings file named in it, in the encoding answerFor chose.
      const made = pageNamingSettings(site);
      const coding = answer.headers["Content-Encoding"];
      body = coding === "br" ? made.br : coding === "gzip" ? made.gzip : made.identity;
      answer.headers["Content-Length"] = String(body.length);
      answer.headers["ETag"] = made.etag.replace(/"$/, `-${coding || "identity"}"`);
    }
    if (request.headers["if-none-match"] === answer.headers["ETag"]) {
      const { ETag, Vary } = answer.headers;
      response.writeHead(304, { ETag, "Cache-Control": answer.headers["Cache-Control"], ...(Vary ? { Vary } : {}) }).end();
      return;
    }
    response.writeHead(200, answer.headers);
    if (request.method === "HEAD") response.end();
    else if (body) response.end(body);
    else fs.createReadStream(answer.file).pipe(response);
  });
}

function main(argv) {
  const options = { site: null, port: 8080, host: "127.0.0.1", settings: null };
  for (let i = 0; i < argv.length; ++i) {
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${argv[i]} needs a value`);
      return argv[++i];
    };
    if (argv[i] === "--port") options.port = Number(value());
    else if (argv[i] === "--host") options.host = value();
    else if (argv[i] === "--settings") options.settings = value();
    else if (!argv[i].startsWith("--") && !options.site) options.site = argv[i];
    else throw new Error(`unknown argument ${argv[i]}`);
  }
  if (!options.site) throw new Error("usage: site-server.mjs SITE_DIR [--port N] [--host ADDRESS] [--settings FILE]");
  if (!Number.isInteger(options.port) || options.port < 0 || options.port > 65535) throw new Error("--port must be 0 to 65535");
  const settingsText = options.settings ? fs.readFileSync(options.settings, "utf8") : null;
  const server = createSiteServer(options.site, { settingsText });
  server.listen(options.port, options.host, () => {
    const { port } = server.address();
    console.error(`web: serving ${options.site} on http://${options.host}:${port}/ (Ctrl-C stops)`);
  });
}

if (process.argv[1] && fileURLToPath(import.meta.url) === path.resolve(process.argv[1])) {
  try {
    main(process.argv.slice(2));
  } catch (error) {
    console.error(`site-server: ${error.message}`);
    process.exit(2);
  }
}
