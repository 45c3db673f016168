// The browser test of the web build: Debian's Chromium, headless, driven by puppeteer-core, on a
// phone's screen (540×960 CSS pixels at a device pixel ratio of 3, touch only) against the site
// in build/web/site served from loopback by this script.
//
//   node tests/web/run-browser-test.mjs SITE [--native BIN] [--screenshots DIR] [--report FILE]
//
// It plays the front end with taps (touch events, never the mouse) from a fresh profile: the
// consent screen, whose answer must outlive a tab closed at once; play, the difficulty, the
// lesson's skip, and a match in which a tap-slide-release shoots, read back from the page's
// trace up to the end of the match; a reload that goes from play straight to the match (the
// lesson's skip read back); the pictures of the consent screen and the main menu beside the
// desktop's; a seeded headless match whose result line must be the native runner's (--native);
// and the figures: start to first frame, frames a second and CPU per frame in the match,
// download size, beside the native build's. Each check prints "ok" or "not ok"; the last line is
// "N passed, N failed", and the exit status is 1 when any failed.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
import zlib from "node:zlib";
import { spawn, spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");

function parseArguments(argv) {
  const options = { site: null, native: null, screenshots: null, report: null };
  for (let i = 0; i < argv.length; ++i) {
    const flag = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) throw new Error(`${flag} needs a value`);
      return argv[++i];
    };
    if (flag === "--native") options.native = value();
    else if (flag === "--screenshots") options.screenshots = value();
    else if (flag === "--report") options.report = value();
    else if (!flag.startsWith("--") && !options.site) options.site = flag;
    else throw new Error(`unknown argument ${flag}`);
  }
  if (!options.site) throw new Error("usage: run-browser-test.mjs SITE [--native BIN] [--screenshots DIR] [--report FILE]");
  return options;
}

// --- What is checked and what is measured -------------------------------------------------

let passed = 0;
let failed = 0;
const figures = [];

function check(name, ok, detail = "") {
  if (ok) {
    ++passed;
    console.log(`ok - ${name}`);
  } else {
    ++failed;
    console.log(`not ok - ${name}${detail ? ": " + detail : ""}`);
  }
  return ok;
}

/// A figure of the web build or the native one, shown as it comes and in the closing table.
function figure(name, build, value, unit = "") {
  let row = figures.find((f) => f.name === name);
  if (!row) figures.push((row = { name, web: null, native: null, unit }));
  row[build] = value;
  console.log(`# ${name}, ${build}: ${shown(value)}${unit}`);
}

function shown(value) {
  return value === null || value === undefined ? "-" : typeof value === "number" ? String(round(value)) : value;
}

function printFigures() {
  console.log("# | figure | web | native |");
  console.log("# |---|---|---|");
  for (const f of figures) console.log(`# | ${f.name} | ${shown(f.web)}${f.web !== null ? f.unit : ""} | ${shown(f.native)}${f.native !== null ? f.unit : ""} |`);
}

function round(value) {
  return Math.abs(value) >= 100 ? Math.round(value) : Math.round(value * 100) / 100;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- The site on loopback -------------------------------------------------------------------

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

/// Serves the files of `site` (and the desktop's screenshots under /reference/) on loopback.
function serve(site, siteSettings) {
  const reference = path.join(repo, "docs/screenshots");
  const server = http.createServer((request, response) => {
    let name = decodeURIComponent(new URL(request.url, "http://loopback").pathname);
    if (name === "/settings.conf" && siteSettings.text) {
      response.writeHead(200, { "Content-Type": "text/plain; charset=utf-8", "Cache-Control": "no-cache" });
      response.end(siteSettings.text);
      return;
    }
    let root = site;
    if (name.startsWith("/reference/")) {
      root = reference;
      name = name.slice("/reference".length);
    }
    if (name.endsWith("/")) name += "index.html";
    const file = path.join(root, path.normalize(name));
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-cache",
      });
      response.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- The page -------------------------------------------------------------------------------

const kPhone = { width: 540, height: 960, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

class GamePage {
  constructor(page, log) {
    this.page = page;
    this.log = log;
  }

  static async open(browser, url, name, viewport = kPhone, beforeLoad = null) {
    const page = await browser.newPage();
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    const log = [];
    page.on("console", (message) => log.push(`${name}: ${message.text()}`));
    page.on("pageerror", (error) => log.push(`${name}: page error: ${error.message}`));
    await page.setViewport(viewport);
    const game = new GamePage(page, log);
    game.cdp = await page.createCDPSession();
    await game.cdp.send("Performance.enable");
    // A phone set to Spanish in Spain: the page's navigator.language is "es-ES".
    await game.cdp.send("Emulation.setUserAgentOverride", {
      userAgent: await browser.userAgent(),
      acceptLanguage: "es-ES",
    });
    await page.goto(url, { waitUntil: "domcontentloaded", timeout: 60000 });
    return game;
  }

  state() {
    return this.page.evaluate(() => {
      const p = window.volandraPage;
      return p ? { firstFrameMs: p.firstFrameMs, error: p.error, result: p.result } : {};
    });
  }

  async waitForState(key, timeoutMs) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const state = await this.state();
      if (state.error) throw new Error(`the game failed: ${state.error}`);
      if (state[key] !== null && state[key] !== undefined) return state[key];
      if (Date.now() > until) throw new Error(`no ${key} within ${timeoutMs} ms`);
      await sleep(50);
    }
  }

  trace() {
    return this.page.evaluate(() => window.volandraPage.trace());
  }

  /// Waits until `test(trace)` gives a value other than undefined/false, and returns it.
  async waitForTrace(what, test, timeoutMs) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const found = test(await this.trace());
      if (found !== undefined && found !== false && found !== null) return found;
      if (Date.now() > until) throw new Error(`${what}: not in the trace within ${timeoutMs} ms`);
      await sleep(50);
    }
  }

  waitForScene(name, timeoutMs, after = 0) {
    return this.waitForTrace(`the scene ${name}`, (trace) => scenes(trace).slice(after).includes(name), timeoutMs);
  }

  async controlAt(name, timeoutMs = 5000) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const answer = await this.page.evaluate(
        (button) => Module.ccall("volandra_control_at", "string", ["string"], [button]),
        name
      );
      if (answer) {
        const [x, y] = answer.split(" ").map(Number);
        return { x, y };
      }
      if (Date.now() > until) throw new Error(`no active control ${name}`);
      await sleep(50);
    }
  }

  /// A finger down on the control, held for a few of the game's frames (however slow they
  /// come), and lifted: touch events only.
  async tap(name) {
    const { x, y } = await this.controlAt(name);
    await this.page.touchscreen.touchStart(x, y);
    await this.framesPass(3);
    await this.page.touchscreen.touchEnd();
    await this.framesPass(2);
  }

  async framesPass(count, timeoutMs = 5000) {
    const until = Date.now() + timeoutMs;
    const start = await this.frames();
    while ((await this.frames()) < start + count && Date.now() < until) await sleep(15);
  }

  frames() {
    return this.page.evaluate(() => Module._volandra_frames_run());
  }

  async mainThreadSeconds() {
    const { metrics } = await this.cdp.send("Performance.getMetrics");
    return metrics.find((m) => m.name === "TaskDuration").value;
  }

  /// The page as the phone shows it, in device pixels (1620×2880).
  screenshot() {
    return this.page.screenshot({ type: "png", captureBeyondViewport: false });
  }

  /// The same at 540×960 (each CSS pixel one pixel), scaled by the browser.
  async smallScreenshot() {
    const shot = Buffer.from(await this.screenshot()).toString("base64");
    const url = await this.page.evaluate(async (base64) => {
      const image = new Image();
      await new Promise((resolve, reject) => {
        image.onload = resolve;
        image.onerror = reject;
        image.src = "data:image/png;base64," + base64;
      });
      const canvas = document.createElement("canvas");
      canvas.width = 540;
      canvas.height = 960;
      const context = canvas.getContext("2d");
      context.imageSmoothingQuality = "high";
      context.drawImage(image, 0, 0, 540, 960);
      return canvas.toDataURL("image/png");
    }, shot);
    return Buffer.from(url.slice(url.indexOf(",") + 1), "base64");
  }
}

const scenes = (trace) => trace.filter((e) => e.kind === "scene").map((e) => e.name);
const sounds = (trace, clip) => trace.filter((e) => e.kind === "sound" && e.event === "one_shot" && e.clip === clip);
const logLines = (trace, text) => trace.filter((e) => e.kind === "log" && e.text === text);

/// The screenshot scaled to the desktop's 540×960 and compared with the desktop's picture,
/// in the page (the browser decodes both): the mean difference per channel (0–255) and the
/// share of pixels that differ by more than a quarter of the range in any channel.
async function compareWithDesktop(game, shot, reference) {
  return game.page.evaluate(
    async (shotBase64, referenceUrl) => {
      const load = (source) =>
        new Promise((resolve, reject) => {
          const image = new Image();
          image.onload = () => resolve(image);
          image.onerror = () => reject(new Error("cannot load " + source.slice(0, 40)));
          image.src = source;
        });
      const pixels = (image) => {
        const canvas = document.createElement("canvas");
        canvas.width = 540;
        canvas.height = 960;
        const context = canvas.getContext("2d");
        context.imageSmoothingQuality = "high";
        context.drawImage(image, 0, 0, 540, 960);
        return context.getImageData(0, 0, 540, 960).data;
      };
      const a = pixels(await load("data:image/png;base64," + shotBase64));
      const b = pixels(await load(referenceUrl));
      let sum = 0;
      let far = 0;
      for (let i = 0; i < a.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(a[i + c] - b[i + c]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 64) ++far;
      }
      return { mean: sum / ((a.length / 4) * 3), far: far / (a.length / 4) };
    },
    Buffer.from(shot).toString("base64"),
    reference
  );
}

/// CPU seconds (user and system) of the browser and every process under it.
function processTreeCpuSeconds(rootPid) {
  const ticks = Number(spawnSync("getconf", ["CLK_TCK"]).stdout.toString().trim()) || 100;
  const children = new Map();
  const cpu = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      cpu.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / ticks);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // the process ended meanwhile
    }
  }
  let total = 0;
  const pending = [rootPid];
  while (pending.length) {
    const pid = pending.pop();
    total += cpu.get(pid) || 0;
    pending.push(...(children.get(pid) || []));
  }
  return total;
}

// --- The native build, measured the same way ------------------------------------------------

/// Runs a native program under SDL's offscreen driver and gives its wall time, CPU time and
/// the wall time at which it wrote its ready line (--ready-fd 3).
function runNative(binary, args, { ready = false } = {}) {
  return new Promise((resolve, reject) => {
    const started = process.hrtime.bigint();
    let readyMs = null;
    // Python reports the child's CPU time (resource.getrusage of the children) on exit.
    const wrapper = `
import resource, subprocess, sys
code = subprocess.call(sys.argv[1:], pass_fds=(3,) if ${ready ? "True" : "False"} else ())
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print("cpu", usage.ru_utime + usage.ru_stime, "status", code, file=sys.stderr)
`;
    const child = spawn("python3", ["-c", wrapper, binary, ...args], {
      env: { ...process.env, SDL_VIDEODRIVER: "offscreen", SDL_AUDIODRIVER: "dummy" },
      stdio: ["ignore", "pipe", "pipe", "pipe"],
    });
    let out = "";
    let err = "";
    child.stdout.on("data", (d) => (out += d));
    child.stderr.on("data", (d) => (err += d));
    child.stdio[3].on("data", () => {
      if (readyMs === null) readyMs = Number(process.hrtime.bigint() - started) / 1e6;
    });
    child.on("error", reject);
    child.on("close", () => {
      const wallMs = Number(process.hrtime.bigint() - started) / 1e6;
      const m = /cpu ([0-9.]+) status (-?\d+)/.exec(err);
      resolve({ out, err, wallMs, readyMs, cpuSeconds: m ? Number(m[1]) : null, status: m ? Number(m[2]) : -1 });
    });
  });
}

function sameValue(a, b) {
  if (typeof a !== typeof b) return false;
  if (a === null || typeof a !== "object") return a === b;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  const keys = Object.keys(a);
  if (keys.length !== Object.keys(b).length) return false;
  return keys.every((key) => sameValue(a[key], b[key]));
}

/// volandra-scores on a free loopback port with a fresh table, allowing `origin`.
function startScoreServer(bin, origin) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "volandra-web-scores-"));
  const key = "WebTestKey0123456789abc";
  const child = spawn(path.join(bin, "volandra-scores"), ["--db", path.join(folder, "scores.sqlite"), "--listen", "127.0.0.1:0", "--allow-origin", origin], {
    env: { ...process.env, VOLANDRA_SCORE_KEY: key },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const stop = () => {
    child.kill();
    fs.rmSync(folder, { recursive: true, force: true });
  };
  return new Promise((resolve, reject) => {
    let out = "";
    const timer = setTimeout(() => reject(new Error("volandra-scores did not start: " + out)), 10000);
    const read = (data) => {
      out += data;
      const m = /listening on (http:\/\/[0-9.]+:\d+)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: m[1], key, stop });
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("error", reject);
  });
}

function gzipSize(file) {
  return zlib.gzipSync(fs.readFileSync(file), { level: 9 }).length;
}

// --- The run ----------------------------------------------------------------------------------

async function main() {
  const options = parseArguments(process.argv.slice(2));
  const site = path.resolve(options.site);
  for (const file of ["index.html", "page.js", "index.js", "index.wasm", "index.data", "sw.js", "manifest.webmanifest"])
    if (!fs.existsSync(path.join(site, file))) throw new Error(`${site} has no ${file}: build it first (scripts/web build)`);

  // With the native build, a score server of its own on loopback that allows the page's
  // origin, named in the site's settings.conf: the game-over screen's table and the send go
  // through the browser's fetch and the server's CORS answers.
  const siteSettings = { text: "" };
  const server = await serve(site, siteSettings);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const scores = options.native ? await startScoreServer(path.resolve(options.native), origin) : null;
  if (scores) siteSettings.text = `score.url = ${scores.url}\nscore.key = ${scores.key}\n`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "volandra-web-profile-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    userDataDir: profile,
    args: [
      "--no-sandbox",
      // WebGL 2 on the CPU: ANGLE over SwiftShader (--use-gl=swiftshader kills the GPU process).
      "--use-angle=swiftshader",
      "--enable-unsafe-swiftshader",
      "--mute-audio",
      // As on a phone: sound waits for the player's first gesture.
      "--autoplay-policy=user-gesture-required",
      "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding",
    ],
  });
  const pages = [];
  try {
    await play(browser, origin, options, pages);
  } catch (error) {
    check("the run went through", false, error.message);
  } finally {
    for (const game of pages) if (failed) for (const line of game.log.slice(-40)) console.log(`#   ${line}`);
    await browser.close();
    server.close();
    if (scores) scores.stop();
    fs.rmSync(profile, { recursive: true, force: true });
  }

  try {
    await compareWithNative(site, options);
  } catch (error) {
    check("the native build was measured beside the page", false, error.message);
  }
  printFigures();
  if (options.report) fs.writeFileSync(options.report, JSON.stringify({ passed, failed, figures }, null, 2) + "\n");
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
}

async function play(browser, origin, options, pages) {
  // A fresh profile: the main menu, then the consent screen. Once window.volandraHoldStorage is
  // set, IndexedDB's write transactions are dropped before they are done and answer nothing,
  // as when the tab is closed before its transaction ends.
  const holdStorage = () => {
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...args) {
      if (!window.volandraHoldStorage) return put.apply(this, args);
      try {
        this.transaction.abort();
      } catch {
        // aborted by an earlier put of the same transaction
      }
      return {};
    };
  };
  const first = await GamePage.open(browser, `${origin}/?trace`, "first visit", kPhone, holdStorage);
  pages.push(first);
  const firstFrameMs = await first.waitForState("firstFrameMs", 30000);
  check("the page loads and the main menu's first frame appears", firstFrameMs > 0);
  figure("start to first frame", "web", firstFrameMs, " ms");
  await first.waitForScene("GDPR", 10000);
  let trace = await first.trace();
  check("the first scene is the main menu, then the consent screen", scenes(trace).join(",") === "Inicio,GDPR", scenes(trace).join(","));
  const locale = await first.page.evaluate(() => navigator.language);
  const region = trace.find((e) => e.kind === "log" && e.text.startsWith("Pais encontrado"));
  check(
    "the region and the language are the browser's locale's",
    locale === "es-ES" && region && region.text === "Pais encontrado Spain" && logLines(trace, "This system is in Spanish").length === 1,
    `${locale}: ${region && region.text}`
  );

  await sleep(800);
  const consent = await compareWithDesktop(first, await first.screenshot(), "/reference/gdpr.png");
  check(
    "the consent screen at a device pixel ratio of 3 looks like the desktop's",
    consent.mean < 12 && consent.far < 0.05,
    `mean difference ${round(consent.mean)}, ${round(consent.far * 100)} % of pixels far off`
  );

  // The answer is stored while IndexedDB is held, and the tab is closed the moment the main
  // menu is back.
  await first.page.evaluate(() => (window.volandraHoldStorage = true));
  const soundBefore = await first.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  await first.tap("BotonNoPersonalizados");
  const soundAfter = await first.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  console.log(`# the page's sound: ${soundBefore} before the first tap, ${soundAfter} after it`);
  check("the sound runs from the first touch on", soundAfter === "running", `${soundBefore} before the tap, ${soundAfter} after it`);
  await first.waitForScene("Inicio", 5000, 2);
  await first.page.close();

  const second = await GamePage.open(browser, `${origin}/?trace`, "second visit");
  pages.push(second);
  await second.waitForState("firstFrameMs", 30000);
  await sleep(1000);
  trace = await second.trace();
  check("the consent answer written just before the tab closed, IndexedDB not done, is read after it (no consent screen)", scenes(trace).join(",") === "Inicio", scenes(trace).join(","));

  if (options.screenshots) fs.mkdirSync(options.screenshots, { recursive: true });
  const menuShot = await second.screenshot();
  const menu = await compareWithDesktop(second, menuShot, "/reference/inicio.png");
  check(
    "the main menu at a device pixel ratio of 3 looks like the desktop's (text the same size on screen)",
    menu.mean < 12 && menu.far < 0.05,
    `mean difference ${round(menu.mean)}, ${round(menu.far * 100)} % of pixels far off`
  );

  // Play, the difficulty, the lesson's skip, the match.
  await second.tap("BotonPlay");
  await second.waitForScene("SelectorDificultad", 5000);
  await second.tap("BotonMedium");
  await second.waitForScene("Ayuda", 5000);
  await sleep(500);
  await second.tap("BotonSkip");
  await second.waitForScene("Juego", 5000);
  trace = await second.trace();
  check("taps go through play, the difficulty and the lesson's skip into the match", scenes(trace).join(",") === "Inicio,SelectorDificultad,Ayuda,Juego", scenes(trace).join(","));

  // The whistle, then a press on the table, a slide and a release after a full charge. The
  // ball rides on the striker as a trigger and knocks nothing until it is shot: its first knock
  // on the table or a figure (or a goal) after the release is the shot. A press that comes while
  // the striker is being put on its spot is not taken (the game's rule), so up to three are
  // tried, a few frames apart; game time runs slower than real time when frames come slowly.
  await second.waitForTrace("the whistle", (t) => sounds(t, "pitido").length > 0, 10000);
  const press = { x: 270, y: 560 };
  let shot = null;
  let tries = 0;
  let heard = [];
  while (!shot && tries < 3) {
    ++tries;
    await second.framesPass(6);
    await second.page.touchscreen.touchStart(press.x, press.y);
    for (let step = 1; step <= 6; ++step) {
      await second.framesPass(1);
      await second.page.touchscreen.touchMove(press.x, press.y + step * 12);
    }
    await sleep(1200);
    await second.framesPass(2);
    const releasedAt = (await second.trace()).length;
    await second.page.touchscreen.touchEnd();
    const knock = (t) => t.slice(releasedAt).find((e) => e.kind === "sound" && e.event === "one_shot" && /^(golpe|gol$)/.test(e.clip));
    shot = await second.waitForTrace("the shot", knock, 10000).catch(() => null);
    heard = (await second.trace()).slice(releasedAt).filter((e) => e.kind === "sound").slice(0, 5);
  }
  check(`a tap, a slide and a release shoot (the shot ball's knocks in the trace; press ${tries})`, shot !== null, JSON.stringify(heard));

  // Frames and CPU over a few seconds of the match.
  const measured = await measureFrames(browser, second, 4000);
  figure("frames a second in the match, 1620×2880 device pixels (ratio 3)", "web", measured.fps);
  figure("CPU per frame, ratio 3: the page's main thread", "web", measured.mainMs, " ms");
  figure("CPU per frame, ratio 3: the whole browser (GPU process included)", "web", measured.browserMs, " ms");
  // The README's picture: the phone's 1620×2880 pixels at a third of their size.
  if (options.screenshots) fs.writeFileSync(path.join(options.screenshots, "web.png"), await second.smallScreenshot());

  // The end of the match (its clock runs out) and the game-over screen.
  const end = await second.waitForTrace("the end of the match", (t) => t.find((e) => e.kind === "analytics" && e.name === "fin_partida"), 120000);
  check("the match ends (the end-of-match event)", end !== undefined);
  await second.waitForScene("GameOver", 10000);
  trace = await second.trace();
  check("the game-over screen follows the end", scenes(trace).at(-1) === "GameOver", scenes(trace).join(","));

  if (options.native) {
    const table = await second
      .waitForTrace("the table's answer", (t) => t.find((e) => e.kind === "http" && e.event === "answer" && /display/.test(e.url)), 10000)
      .catch(() => null);
    check("the game-over screen's table comes from the score server through fetch and its CORS answer", table && table.ok === true, JSON.stringify(table));
  }

  // The house interstitial that may come over the game-over screen is closed with its button.
  const advertShown = (t) => t.some((e) => e.kind === "label" && e.object === "HouseAdInterstitialCloseCaption");
  if (await second.waitForTrace("an interstitial", advertShown, 6000).catch(() => false)) {
    await second.tap("HouseAdInterstitialClose");
    const gone = await second.controlAt("HouseAdInterstitialClose", 1000).then(() => false, () => true);
    check("the interstitial over the game-over screen closes with a tap on its button", gone);
  }

  // The name field: a tap on it focuses the page's hidden input (what opens a phone's keyboard),
  // what is typed there, a backspace among it, reaches the game's field, and Enter ends it.
  await second.tap("BotonReset");
  await second.tap("CampoNombre");
  const focused = () => second.page.evaluate(() => document.activeElement && document.activeElement.id === "keyboard");
  const untilFocus = async (wanted) => {
    for (let i = 0; i < 40 && (await focused()) !== wanted; ++i) await sleep(50);
    return (await focused()) === wanted;
  };
  check("a tap on the name field focuses the hidden input that opens the phone's keyboard", await untilFocus(true));
  const typedFrom = (await second.trace()).length;
  await second.page.keyboard.type("Anas", { delay: 40 });
  await second.page.keyboard.press("Backspace");
  const shownName = (t) => t.slice(typedFrom).filter((e) => e.kind === "label" && e.object === "TextoCampoNombre").at(-1);
  const typed = await second.waitForTrace("the typed name", (t) => shownName(t) && shownName(t).text === "Ana" && shownName(t), 5000).catch(() => null);
  const lastName = shownName(await second.trace());
  check("typing and a backspace in it reach the game's name field", typed !== null, `the field shows ${JSON.stringify(lastName && lastName.text)}`);
  await second.page.keyboard.press("Enter");
  check("Enter ends the name and lets the keyboard go", await untilFocus(false));
  if (options.native) {
    const sentFrom = (await second.trace()).length;
    await second.tap("BotonEnviar");
    const added = await second
      .waitForTrace("the send's answer", (t) => t.slice(sentFrom).find((e) => e.kind === "http" && e.event === "answer" && /addscore/.test(e.url)), 10000)
      .catch(() => null);
    check("the score is sent to the server and accepted", added && added.ok === true, JSON.stringify(added));
  }

  // A reload: the lesson's skip and the first play are stored, so play goes straight to the match.
  // (The page is busy drawing 1620×2880 pixels on the CPU: its load event may come late.)
  // (Once, on a machine under heavy load, the reload's navigation never committed: then the
  // same address is opened again in the tab, which is a reload as far as storage goes.)
  await second.page.reload({ waitUntil: "domcontentloaded", timeout: 60000 }).catch(async (error) => {
    console.log(`# the reload did not come (${error.message}); opening the page again`);
    await second.page.goto(`${origin}/?trace`, { waitUntil: "domcontentloaded", timeout: 60000 });
  });
  await second.waitForState("firstFrameMs", 30000);
  await second.waitForScene("Inicio", 5000);
  await sleep(300);
  await second.tap("BotonPlay");
  await second.waitForScene("Juego", 5000);
  trace = await second.trace();
  check("after a reload, play goes straight to the match (the stored skip is read)", scenes(trace).join(",") === "Inicio,Juego", scenes(trace).join(","));
  // The browser's back navigation is the game's back key: from the match to the main menu.
  await second.page.evaluate(() => history.back());
  await second.waitForScene("Inicio", 5000, 2).catch(() => null);
  trace = await second.trace();
  check("the browser's back navigation takes the match back to the main menu", scenes(trace).join(",") === "Inicio,Juego,Inicio", scenes(trace).join(","));

  // Installable from the browser (its manifest and service worker), and playable offline.
  const { installabilityErrors: errors } = await second.cdp.send("Page.getInstallabilityErrors");
  check("the page is installable to the home screen", errors.length === 0, JSON.stringify(errors));
  await second.page.evaluate(() => navigator.serviceWorker.ready);
  await second.page.close();
  const offline = await GamePage.open(browser, "about:blank", "offline visit");
  pages.push(offline);
  await offline.page.setOfflineMode(true);
  // Its address also asks to clear the consent answer: a link writes no stored preference.
  await offline.page.goto(`${origin}/?trace&pref=gdpr_respuesta%3D0`, { waitUntil: "domcontentloaded", timeout: 60000 });
  const offlineFrame = await offline.waitForState("firstFrameMs", 30000).catch((e) => e.message);
  check("with the network off, the installed page still starts the game", typeof offlineFrame === "number", String(offlineFrame));
  await sleep(1000);
  trace = await offline.trace();
  check("a preference in the page's address is not written (no consent screen)", scenes(trace).join(",") === "Inicio", scenes(trace).join(","));
  await offline.page.close();

  // A seeded headless match at a fixed frame time, for the comparison with the native runner.
  const headless = await GamePage.open(browser, `${origin}/?headless&seed=7&dt=0.02&trace`, "headless match");
  pages.push(headless);
  const result = await headless.waitForState("result", 120000);
  check("a headless match in the page reports its result line", /^score \d+ goals \d+ shots \d+ frames \d+ game_seconds [0-9.]+$/.test(result), result);
  play.headlessResult = result;
  play.headlessTrace = await headless.trace();
  await headless.page.close();

  // The same match drawn at the desktop's window size in device pixels (540×960, a ratio of 1),
  // the built-in player playing: what the page costs beside the native build at equal pixels.
  const small = await GamePage.open(browser, `${origin}/?scene=Juego&bot&seed=7`, "match at a ratio of 1", { ...kPhone, deviceScaleFactor: 1 });
  pages.push(small);
  await small.waitForState("firstFrameMs", 30000);
  await sleep(2500);
  const atOne = await measureFrames(browser, small, 4000);
  figure("frames a second in the match, 540×960 device pixels", "web", atOne.fps);
  figure("CPU per frame, 540×960: the page's main thread", "web", atOne.mainMs, " ms");
  figure("CPU per frame, 540×960: the whole program (the browser, GPU process included)", "web", atOne.browserMs, " ms");
  await small.page.close();
}

/// Frames a second and CPU per frame (the page's main thread, the whole browser) over `ms`.
async function measureFrames(browser, game, ms) {
  const frames0 = await game.frames();
  const cpu0 = processTreeCpuSeconds(browser.process().pid);
  const main0 = await game.mainThreadSeconds();
  const wall0 = Date.now();
  await sleep(ms);
  const frames = (await game.frames()) - frames0;
  const wall = (Date.now() - wall0) / 1000;
  const cpu = processTreeCpuSeconds(browser.process().pid) - cpu0;
  const main = (await game.mainThreadSeconds()) - main0;
  return { fps: frames / wall, mainMs: (main * 1000) / frames, browserMs: (cpu * 1000) / frames };
}

async function compareWithNative(site, options) {
  const webFiles = ["index.html", "page.js", "index.js", "index.wasm", "index.data", "sw.js", "manifest.webmanifest", "icon-192.png", "icon-512.png"];
  const raw = webFiles.reduce((sum, f) => sum + fs.statSync(path.join(site, f)).size, 0);
  const packed = webFiles.reduce((sum, f) => sum + gzipSize(path.join(site, f)), 0);
  figure("download as built", "web", raw / 1e6, " MB");
  figure("download, gzip -9", "web", packed / 1e6, " MB");
  figure("of it, the wasm, gzip -9", "web", gzipSize(path.join(site, "index.wasm")) / 1e6, " MB");
  figure("of it, the data (fonts, settings), gzip -9", "web", gzipSize(path.join(site, "index.data")) / 1e6, " MB");
  if (!options.native) return;

  const bin = path.resolve(options.native);
  for (const program of ["volandra", "volandra-headless"])
    if (!fs.existsSync(path.join(bin, program))) throw new Error(`${bin} has no ${program}: build the release preset first`);
  const game = path.join(bin, "volandra");
  const headlessRunner = path.join(bin, "volandra-headless");
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "volandra-web-native-"));
  try {
    const traceFile = path.join(scratch, "headless.jsonl");
    if (play.headlessResult === undefined) throw new Error("no headless match ran in the page to compare");
    const native = spawnSync(headlessRunner, ["--bot", "--seed", "7", "--dt", "0.02", "--quiet", "--prefs", path.join(scratch, "headless.sqlite"), "--trace", traceFile], { encoding: "utf8" });
    const nativeLine = native.stdout.trim().split("\n").at(-1);
    check("the seeded headless match gives the native runner's result line", play.headlessResult === nativeLine, `web "${play.headlessResult}", native "${nativeLine}"`);
    // Event by event, numbers by value (the page's JSON writes 1.0 as 1).
    const nativeTrace = fs.readFileSync(traceFile, "utf8").split("\n").filter((l) => l).map((l) => JSON.parse(l));
    const webTrace = play.headlessTrace || [];
    let same = 0;
    while (same < Math.min(webTrace.length, nativeTrace.length) && sameValue(webTrace[same], nativeTrace[same])) ++same;
    check(
      "and the same trace, event by event",
      same === webTrace.length && same === nativeTrace.length,
      `${webTrace.length} and ${nativeTrace.length} events, the first difference at ${same}: web ${JSON.stringify(webTrace[same])}, native ${JSON.stringify(nativeTrace[same])}`
    );

    const common = ["--prefs", path.join(scratch, "prefs.sqlite"), "--pref", "gdpr_respuesta=2", "--quiet"];
    const start = await runNative(game, ["--ready-fd", "3", "--frames", "2", ...common], { ready: true });
    figure("start to first frame", "native", start.readyMs, " ms");
    const frames = 600;
    const match = await runNative(game, ["--scene", "Juego", "--bot", "--seed", "7", "--frames", String(frames), "--no-vsync", "--fps", "0", ...common]);
    figure("frames a second in the match, 540×960 device pixels", "native", frames / (match.wallMs / 1000));
    figure("CPU per frame, 540×960: the whole program (the browser, GPU process included)", "native", (match.cpuSeconds * 1000) / frames, " ms");
    figure("download as built", "native", fs.statSync(game).size / 1e6, " MB");
    figure("download, gzip -9", "native", gzipSize(game) / 1e6, " MB");
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.log(`not ok - the browser test could not run: ${error.message}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
