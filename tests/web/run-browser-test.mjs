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
// and the figures: start to first frame, frames a second and CPU per frame in the match (also
// at a phone's viewport with the world at full resolution and at the frame time's), download
// size, beside the native build's. Each check prints "ok" or "not ok"; the last line is
// "N passed, N failed", and the exit status is 1 when any failed.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
import zlib from "node:zlib";
import { spawn, spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";
import { createSiteServer } from "../../app/web/site-server.mjs";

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

/// Serves `site` with the site's own server (app/web/site-server.mjs: what scripts/web serve runs),
/// the desktop's screenshots under /reference/ beside it, and the site's settings.conf when the
/// test has some (siteSettings.text).
function serve(site, siteSettings) {
  const reference = path.join(repo, "docs/screenshots");
  const routes = (request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://loopback").pathname);
    if (!name.startsWith("/reference/")) return false;
    const file = path.join(reference, path.normalize(name.slice("/reference".length)));
    if (!file.startsWith(reference + path.sep) || !fs.existsSync(file)) {
      response.writeHead(404).end();
      return true;
    }
    response.writeHead(200, { "Content-Type": "image/png", "Cache-Control": "no-cache" });
    response.end(fs.readFileSync(file));
    return true;
  };
  const server = createSiteServer(site, { routes, settingsText: () => siteSettings.text || null });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// --- The page -------------------------------------------------------------------------------

const kPhone = { width: 540, height: 960, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

class GamePage {
  constructor(page, log) {
    this.page = page;
    this.log = log;
  }

  /// `browser` may be a browser context (a fresh profile's); `setup(game)` runs before the
  /// page is opened (throttling, request interception).
  static async open(browser, url, name, viewport = kPhone, beforeLoad = null, setup = null) {
    const page = await browser.newPage();
    if (beforeLoad) await page.evaluateOnNewDocument(beforeLoad);
    const log = [];
    const game = new GamePage(page, log);
    // What a visitor's console shows (warnings and errors) and the requests that failed.
    game.complaints = [];
    page.on("console", (message) => {
      log.push(`${name}: ${message.text()}`);
      if (message.type() === "warn" || message.type() === "error") game.complaints.push(`${message.type()}: ${message.text()}`);
    });
    page.on("pageerror", (error) => {
      log.push(`${name}: page error: ${error.message}`);
      game.complaints.push(`page error: ${error.message}`);
    });
    page.on("response", (answer) => {
      if (answer.status() >= 400) game.complaints.push(`${answer.status()} for ${answer.url()}`);
    });
    page.on("requestfailed", (request) => game.complaints.push(`request failed: ${request.url()} ${request.failure() && request.failure().errorText}`));
    await page.setViewport(viewport);
    game.cdp = await page.createCDPSession();
    await game.cdp.send("Performance.enable");
    if (setup) await setup(game);
    // A phone set to Spanish in Spain: the page's navigator.language is "es-ES".
    await game.cdp.send("Emulation.setUserAgentOverride", {
      userAgent: await (browser.browser ? browser.browser() : browser).userAgent(),
      acceptLanguage: "es-ES",
    });
    await page.goto(url, { waitUntil: "domcontentloaded", timeout: 60000 });
    return game;
  }

  /// The page's state; nothing while a navigation (a reload, a retry) replaces the page.
  state() {
    return this.page
      .evaluate(() => {
        const p = window.volandraPage;
        return p ? { firstFrameMs: p.firstFrameMs, error: p.error, result: p.result } : {};
      })
      .catch(() => ({}));
  }

  async waitForState(key, timeoutMs) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      const state = await this.state();
      if (state.error) throw new Error(`the game failed: ${state.error}`);
      if (state[key] !== null && state[key] !== undefined) return state[key];
      if (Date.now() > until) {
        // Where the page stands: its address, its loading card's last step, the game's run
        // dependencies still awaited.
        const where = await this.page
          .evaluate(() => JSON.stringify({
            href: location.href, ready: document.readyState,
            loading: window.volandraPage && window.volandraPage.loading.slice(-2),
            storage: window.Module && Module.volandraStorage,
            running: window.Module && typeof Module._volandra_frames_run === "function" ? Module._volandra_frames_run() : null,
          }))
          .catch((error) => error.message);
        throw new Error(`no ${key} within ${timeoutMs} ms: ${where}`);
      }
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

  /// The active widget's rectangle in CSS pixels ({ left, top, width, height }), or null.
  async widgetRect(name) {
    const answer = await this.page.evaluate((widget) => Module.ccall("volandra_widget_rect", "string", ["string"], [widget]), name);
    if (!answer) return null;
    const [left, top, width, height] = answer.split(" ").map(Number);
    return { left, top, width, height };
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
  async smallScreenshot(width = 540, height = 960) {
    const shot = Buffer.from(await this.screenshot()).toString("base64");
    const url = await this.page.evaluate(async (base64, width, height) => {
      const image = new Image();
      await new Promise((resolve, reject) => {
        image.onload = resolve;
        image.onerror = reject;
        image.src = "data:image/png;base64," + base64;
      });
      const canvas = document.createElement("canvas");
      canvas.width = width;
      canvas.height = height;
      const context = canvas.getContext("2d");
      context.imageSmoothingQuality = "high";
      context.drawImage(image, 0, 0, width, height);
      return canvas.toDataURL("image/png");
    }, shot, width, height);
    return Buffer.from(url.slice(url.indexOf(",") + 1), "base64");
  }
}

const scenes = (trace) => trace.filter((e) => e.kind === "scene").map((e) => e.name);
const sounds = (trace, clip) => trace.filter((e) => e.kind === "sound" && e.event === "one_shot" && e.clip === clip);
const logLines = (trace, text) => trace.filter((e) => e.kind === "log" && e.text === text);

/// The screenshot scaled to the desktop's 540×960 and compared with the desktop's picture,
/// in the page (the browser decodes both): the mean difference per channel (0–255) and the
/// share of pixels that differ by more than a quarter of the range in any channel, over the
/// rows from `rows[0]` to `rows[1]` (fractions of the height from the top).
async function compareWithDesktop(game, shot, reference, rows = [0, 1]) {
  return game.page.evaluate(
    async (shotBase64, referenceUrl, rowsFrom, rowsTo) => {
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
      const from = Math.round(rowsFrom * 960) * 540 * 4;
      const to = Math.round(rowsTo * 960) * 540 * 4;
      for (let i = from; i < to; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(a[i + c] - b[i + c]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 64) ++far;
      }
      return { mean: sum / (((to - from) / 4) * 3), far: far / ((to - from) / 4) };
    },
    Buffer.from(shot).toString("base64"),
    reference,
    rows[0],
    rows[1]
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
  const child = spawn(path.join(bin, "volandra-scores"), ["--db", path.join(folder, "scores.sqlite"), "--listen", "127.0.0.1:0", "--admin-listen=", "--allow-origin", origin], {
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
  for (const file of ["index.html", "sw.js", "manifest.webmanifest"])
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
  // A phone grants a visible page its screen wake lock; headless Chromium asks for leave.
  const root = await browser.target().createCDPSession();
  await root.send("Browser.grantPermissions", { origin, permissions: ["wakeLockScreen"] });
  const pages = [];
  try {
    await checkServers(site, origin);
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
  // A phone's autoplay policy: sound starts suspended and may only be resumed once the player
  // has touched the page. Headless Chromium lets every AudioContext run whatever
  // --autoplay-policy says, so the page's AudioContext is made to keep that rule itself.
  const phoneAutoplay = () => {
    // A gesture is a trusted touch, click or key of the player's (the test's taps are trusted).
    let gestured = false;
    for (const type of ["touchstart", "touchend", "pointerdown", "pointerup", "mousedown", "keydown"])
      window.addEventListener(type, (event) => { if (event.isTrusted) gestured = true; }, { capture: true });
    const Native = window.AudioContext;
    const resume = Native.prototype.resume;
    window.AudioContext = class extends Native {
      constructor(...args) {
        super(...args);
        if (!gestured) super.suspend();
      }
      resume() {
        // As a phone's browser: the promise waits (here for ever) until a gesture allows it.
        if (!gestured) return new Promise(() => {});
        return resume.call(this);
      }
    };
  };
  const first = await GamePage.open(browser, `${origin}/?trace`, "first visit", kPhone, `(${holdStorage})(); (${phoneAutoplay})();`);
  pages.push(first);
  const firstFrameMs = await first.waitForState("firstFrameMs", 30000);
  check("the page loads and the main menu's first frame appears", firstFrameMs > 0);
  figure("start to first frame", "web", firstFrameMs, " ms");
  checkLoadingCard("a first visit", await first.page.evaluate(() => window.volandraPage.loading), firstFrameMs);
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

  // A few of the page's frames (however slowly they come), so that the consent screen is drawn.
  await first.framesPass(4, 10000);
  const consent = await compareWithDesktop(first, await first.screenshot(), "/reference/gdpr.png");
  // The menus' table turns behind the consent panel, and the page reaches this screen after
  // another span of time than the reference's run, so the table stands at another angle: up to
  // a few per cent more pixels differ there than on a still screen (5.1 % seen). The panel's
  // text, the point of the check, is the same size and place or the mean would show it.
  check(
    "the consent screen at a device pixel ratio of 3 looks like the desktop's",
    consent.mean < 12 && consent.far < 0.08,
    `mean difference ${round(consent.mean)}, ${round(consent.far * 100)} % of pixels far off`
  );

  // The answer is stored while IndexedDB is held, and the tab is closed the moment the main
  // menu is back.
  await first.page.evaluate(() => (window.volandraHoldStorage = true));
  const soundBefore = await first.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  await first.tap("BotonNoPersonalizados");
  const soundAfter = await first.page.evaluate(() => Module.SDL2 && Module.SDL2.audioContext && Module.SDL2.audioContext.state);
  const soundPath = await first.page.evaluate(() => window.volandraPage.sound.path);
  console.log(`# the page's sound: ${soundBefore} before the first tap, ${soundAfter} after it, through ${soundPath}`);
  check("the sound is suspended before the first touch and runs from it on, through an AudioWorklet", soundBefore === "suspended" && soundAfter === "running" && soundPath === "worklet", `${soundBefore} before the tap, ${soundAfter} after it, through ${soundPath}`);
  await first.waitForScene("Inicio", 5000, 2);
  await first.page.close();

  const second = await GamePage.open(browser, `${origin}/?trace`, "second visit");
  pages.push(second);
  figure("start to first frame, a return visit (the service worker's cache)", "web", await second.waitForState("firstFrameMs", 30000), " ms");
  await sleep(1000);
  trace = await second.trace();
  check("the consent answer written just before the tab closed, IndexedDB not done, is read after it (no consent screen)", scenes(trace).join(",") === "Inicio", scenes(trace).join(","));
  // A normal visit up to the main menu: nothing for the console to complain of, no request
  // that fails (the optional settings.conf is not asked for: the site names none).
  check("a visit to the main menu leaves the console clean (no warning, no error, no failed request)", second.complaints.length === 0, second.complaints.slice(0, 5).join(" | "));
  const quitShown = await second.controlAt("BotonSalir", 300).then(() => true, () => false);
  check("the main menu offers no quit button in a browser's tab", !quitShown);

  if (options.screenshots) fs.mkdirSync(options.screenshots, { recursive: true });
  await second.framesPass(4, 10000);
  const menuShot = await second.screenshot();
  // Down to the settings button: the desktop's quit button below it has no place in a tab.
  const menu = await compareWithDesktop(second, menuShot, "/reference/inicio.png", [0, 0.66]);
  check(
    "the main menu at a device pixel ratio of 3 looks like the desktop's down to its settings button (text the same size on screen)",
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

  // The match keeps the screen awake (the page's wake lock), and the first touch asked for
  // full screen and the portrait lock (a headless browser has no orientation to lock).
  const screenAsked = await second.page.evaluate(() => window.volandraPage.screenRequest);
  check("the first touch in a tab asks for full screen (and the portrait lock)", screenAsked !== null, String(screenAsked));
  const awake = await second.page.evaluate(async () => {
    for (let i = 0; i < 100 && !window.volandraPage.wakeLock; ++i) await new Promise((r) => setTimeout(r, 50));
    return window.volandraPage.wakeLock;
  });
  check("the screen is kept awake during the match (a wake lock)", awake === true);

  // The safe area: insets as a phone with a camera's cut-out gives them move the clock inside.
  const clockBefore = await second.widgetRect("TextoCuentaAtras");
  await second.page.evaluate(() => {
    document.documentElement.style.setProperty("--safe-top", "48px");
    document.documentElement.style.setProperty("--safe-right", "24px");
    window.volandraPage.readSafeArea();
  });
  await second.framesPass(3, 10000);
  const clockInside = await second.widgetRect("TextoCuentaAtras");
  await second.page.evaluate(() => {
    document.documentElement.style.removeProperty("--safe-top");
    document.documentElement.style.removeProperty("--safe-right");
    window.volandraPage.readSafeArea();
  });
  check(
    "the match's clock moves inside the safe area (env(safe-area-inset-*) handed to the game's layout)",
    clockBefore && clockInside && Math.abs(clockInside.top - clockBefore.top - 48) < 2 &&
      Math.abs(clockBefore.left - clockInside.left - 24) < 2,
    `${JSON.stringify(clockBefore)} then ${JSON.stringify(clockInside)}`
  );

  // Turned on its side in a tab: a card asks to turn the phone, and the game pauses under it.
  const turnedAt = (await second.trace()).length;
  await second.page.setViewport({ ...kPhone, width: kPhone.height, height: kPhone.width });
  const card = await second.page.waitForFunction(() => !document.getElementById("turn-phone").hidden, { timeout: 10000 }).then(() => true, () => false);
  const paused = await second.waitForTrace("the pause", (t) => logLines(t.slice(turnedAt), "volandra: in the background, paused").length > 0, 10000).catch(() => false);
  const lockWhilePaused = await second.page.evaluate(() => window.volandraPage.wakeLock);
  await second.page.setViewport(kPhone);
  const resumed = await second.waitForTrace("the resume", (t) => logLines(t.slice(turnedAt), "volandra: back, resumed").length > 0, 10000).catch(() => false);
  const cardGone = await second.page.evaluate(() => document.getElementById("turn-phone").hidden);
  check("held sideways in a tab the page shows the turn-your-phone card and the game pauses (the screen may dim)", card && paused && lockWhilePaused === false, `card ${card}, paused ${paused}, wake lock ${lockWhilePaused}`);
  check("held upright again the card goes and the game resumes", resumed && cardGone, `resumed ${resumed}, card gone ${cardGone}`);

  // Frames and CPU over a few seconds of the match.
  const measured = await measureFrames(browser, second, 4000);
  figure("frames a second in the match, 1620×2880 device pixels (ratio 3)", "web", measured.fps);
  figure("CPU per frame, ratio 3: the page's main thread", "web", measured.mainMs, " ms");
  figure("CPU per frame, ratio 3: the whole browser (GPU process included)", "web", measured.browserMs, " ms");

  // The end of the match (its clock runs out) and the game-over screen.
  const end = await second.waitForTrace("the end of the match", (t) => t.find((e) => e.kind === "analytics" && e.name === "fin_partida"), 300000);
  check("the match ends (the end-of-match event)", end !== undefined);
  await second.waitForScene("GameOver", 10000);
  trace = await second.trace();
  check("the game-over screen follows the end", scenes(trace).at(-1) === "GameOver", scenes(trace).join(","));
  check("the screen may dim again once the match is over", (await second.page.evaluate(() => window.volandraPage.wakeLock)) === false);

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

  if (options.screenshots) await takeScreenshots(browser, origin, options.screenshots);
  await checkQuit(browser, origin, pages);
  await checkFailures(browser, origin, pages);
  await measureThrottledLoad(browser, origin, pages);

  // A seeded headless match at a fixed frame time, for the comparison with the native runner.
  const headless = await GamePage.open(browser, `${origin}/?headless&seed=7&dt=0.02&trace`, "headless match");
  pages.push(headless);
  const result = await headless.waitForState("result", 120000);
  check("a headless match in the page reports its result line", /^score \d+ goals \d+ shots \d+ frames \d+ game_seconds [0-9.]+$/.test(result), result);
  play.headlessResult = result;
  play.headlessTrace = await headless.trace();
  play.headlessReplay = await headless.page.evaluate(() => UTF8ToString(Module._volandra_headless_replay()));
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

  // A phone's viewport (412×915 CSS pixels at 2.625, 1081×2401 device pixels): the world drawn
  // at full resolution, then at the one the frame time picks (render.scale's auto) once it has
  // had the time to step down, with the scale it reached.
  const phone = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
  for (const [what, query, settleMs] of [["full resolution", "&render-scale=1", 2500], ["resolution by frame time", "", 12000]]) {
    const game = await GamePage.open(browser, `${origin}/?scene=Juego&bot&seed=7${query}`, `phone, ${what}`, phone);
    pages.push(game);
    await game.waitForState("firstFrameMs", 30000);
    await sleep(settleMs);
    const at = await measureFrames(browser, game, 4000);
    const scales = game.log.map((line) => /render: the world is drawn at ([0-9.]+)/.exec(line)).filter(Boolean);
    figure(`frames a second in the match, 1081×2401 device pixels (412×915 at 2.625), ${what}`, "web", at.fps);
    if (!query) figure("the world's scale reached by the frame time at 1081×2401", "web", scales.length ? Number(scales.at(-1)[1]) : 1);
    await game.page.close();
  }
}

/// The README's pictures at a phone's viewport (412×915 CSS pixels at 2.625), upright and on
/// its side: the loading card (on a phone's link, so that it stays a while), the main menu, the
/// match and the game-over screen, each saved at its CSS size.
async function takeScreenshots(browser, origin, folder) {
  const upright = { width: 412, height: 915, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true };
  const sideways = { ...upright, width: 915, height: 412 };
  const save = async (game, name, viewport) =>
    fs.writeFileSync(path.join(folder, `${name}.png`), await game.smallScreenshot(viewport.width, viewport.height));
  for (const [suffix, viewport] of [["", upright], ["-landscape", sideways]]) {
    const fresh = await browser.createBrowserContext();
    try {
      const loading = await GamePage.open(fresh, `${origin}/`, "loading picture", viewport, null, async (g) => {
        await g.cdp.send("Network.enable");
        await g.cdp.send("Network.emulateNetworkConditions", { offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
      });
      await loading.page.waitForFunction(() => (window.volandraPage.loading.at(-1) || {}).loaded > 250000, { timeout: 60000 });
      await save(loading, `web-loading${suffix}`, viewport);
      await loading.page.close();
    } finally {
      await fresh.close().catch(() => {}); // cleanup: a context whose pages went already may be gone
    }
    // The profile of the visits before: the consent is given, the menu comes first.
    for (const [name, address, settle] of [["menu", "/", 4], ["match", "/?scene=Juego&bot&seed=7", 40], ["gameover", "/?scene=GameOver", 4]]) {
      const game = await GamePage.open(browser, origin + address, `${name} picture`, viewport);
      await game.waitForState("firstFrameMs", 60000);
      await game.framesPass(settle, 60000);
      await save(game, `web-${name}${suffix}`, viewport);
      await game.page.close();
    }
  }
}

/// The loading card from the page's first paint to its first frame: real progress in bytes of
/// the wasm and data (as built) up to their total, then compiling, then starting, in order.
function checkLoadingCard(what, steps, firstFrameMs) {
  const downloads = steps.filter((s) => s.phase === "downloading");
  const total = downloads.length ? downloads[0].total : 0;
  let ordered = steps.length > 0 && steps[0].phase === "downloading";
  for (let i = 1; i < steps.length; ++i) {
    const order = ["downloading", "compiling", "starting"];
    if (order.indexOf(steps[i].phase) < order.indexOf(steps[i - 1].phase)) ordered = false;
    if (steps[i].phase === "downloading" && steps[i].loaded < steps[i - 1].loaded) ordered = false;
  }
  const lastDownload = downloads.at(-1);
  check(
    `${what}: the loading card shows the bytes loaded of the total, then starting, before the first frame`,
    ordered && total > 0 && lastDownload.loaded === total && downloads.length >= 2 &&
      steps.at(-1).phase === "starting" && steps.at(-1).ms <= firstFrameMs,
    JSON.stringify(steps.length > 6 ? [...steps.slice(0, 3), "…", ...steps.slice(-3)] : steps)
  );
}

/// The back key on the main menu ends the game: the page leaves for the one before it (here
/// about:blank), never a still picture of the menu.
async function checkQuit(browser, origin, pages) {
  const game = await GamePage.open(browser, `${origin}/?trace`, "quit");
  pages.push(game);
  await game.waitForState("firstFrameMs", 60000);
  await game.waitForScene("Inicio", 10000);
  await game.framesPass(3, 10000);
  await game.page.evaluate(() => history.back());
  const until = Date.now() + 15000;
  let where = "";
  while (Date.now() < until) {
    where = await game.page.evaluate(() => location.href).catch(() => "");
    if (where === "about:blank") break;
    await sleep(100);
  }
  check("the back key on the main menu leaves the page for the one before it", where === "about:blank", where);
  await game.page.close();

  // A page being left (a reload, a link) ends the game through SDL's beforeunload handler: the
  // page must not then go back through the history, which would win over the reload.
  const leaving = await GamePage.open(browser, `${origin}/?trace`, "leaving");
  pages.push(leaving);
  await leaving.waitForState("firstFrameMs", 60000);
  await leaving.waitForScene("Inicio", 10000);
  await leaving.page.evaluate(() => window.dispatchEvent(new Event("beforeunload")));
  await sleep(1500);
  const stayed = await leaving.page.evaluate(() => location.href).catch((error) => error.message);
  check("a page being left does not go back through the history (a reload stays a reload)", stayed.startsWith(origin), stayed);
  await leaving.page.close();
}

/// Failures said in words on the page with a button that tries again: a browser without
/// WebGL 2, and a download that fails (the retry then starts the game).
async function checkFailures(browser, origin, pages) {
  const problem = (game) => game.page.evaluate(() => {
    const card = document.getElementById("problem");
    const button = document.getElementById("retry");
    return card.hidden ? null : { text: document.getElementById("problem-text").textContent, button: !button.hidden && button.offsetHeight > 0 };
  });
  const waitForProblem = async (game) => {
    for (let i = 0; i < 300; ++i) {
      const shown = await problem(game);
      if (shown) return shown;
      await sleep(50);
    }
    return null;
  };
  const fresh = await browser.createBrowserContext();
  try {
    const noWebGl = () => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return kind === "webgl2" ? null : getContext.call(this, kind, ...rest);
      };
    };
    const blind = await GamePage.open(fresh, `${origin}/`, "no WebGL 2", kPhone, noWebGl);
    pages.push(blind);
    const said = await waitForProblem(blind);
    check("without WebGL 2 the page says so in words, with a button to try again", said && /WebGL 2/.test(said.text) && said.button, JSON.stringify(said));
    await blind.page.close();
  } finally {
    await fresh.close().catch(() => {}); // cleanup: a context whose pages went already may be gone
  }
  // A profile of its own: the one above has a service worker by now, which would answer the
  // data from its cache.
  const another = await browser.createBrowserContext();
  try {
    let failData = true;
    const cut = await GamePage.open(another, `${origin}/`, "failed download", kPhone, null, async (game) => {
      await game.page.setRequestInterception(true);
      game.page.on("request", (request) => {
        if (failData && /\.data$/.test(new URL(request.url()).pathname)) request.respond({ status: 503, contentType: "text/plain", body: "busy" });
        else request.continue();
      });
    });
    pages.push(cut);
    const cutSaid = await waitForProblem(cut);
    check("a download that fails is said in words on the page, with a button to try again", cutSaid && /could not be downloaded/.test(cutSaid.text) && /503/.test(cutSaid.text) && cutSaid.button, JSON.stringify(cutSaid));
    failData = false;
    const box = await cut.page.evaluate(() => {
      const r = document.getElementById("retry").getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    // The button loads the page afresh: the state read after it is the new page's.
    await Promise.all([
      cut.page.waitForNavigation({ waitUntil: "domcontentloaded", timeout: 60000 }),
      cut.page.touchscreen.tap(box.x, box.y),
    ]);
    const again = await cut.waitForState("firstFrameMs", 60000).then(() => true, (e) => e.message);
    check("and its button starts the game once the network answers again", again === true, String(again));
    await cut.page.close();
  } finally {
    await another.close().catch(() => {}); // cleanup, as above
  }
}

/// The first visit on a phone's link (1.6 Mbit/s down, 150 ms round trip) with the CPU slowed
/// four times, from a fresh profile (nothing cached, no service worker): when the page first
/// paints, when its progress first shows, and when the game's first frame comes.
async function measureThrottledLoad(browser, origin, pages) {
  const fresh = await browser.createBrowserContext();
  try {
    const game = await GamePage.open(fresh, `${origin}/`, "throttled first visit", kPhone, null, async (g) => {
      await g.cdp.send("Network.enable");
      await g.cdp.send("Network.emulateNetworkConditions", {
        offline: false, latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8,
      });
      await g.cdp.send("Emulation.setCPUThrottlingRate", { rate: 4 });
    });
    pages.push(game);
    const firstFrame = await game.waitForState("firstFrameMs", 120000).catch(() => null);
    const timing = await game.page.evaluate(() => ({
      paint: (performance.getEntriesByName("first-contentful-paint")[0] || {}).startTime ?? null,
      progress: (window.volandraPage.loading.find((s) => s.phase === "downloading" && s.loaded > 0) || {}).ms ?? null,
      steps: window.volandraPage.loading,
    }));
    figure("first visit on a 1.6 Mbit/s, 150 ms link, CPU slowed 4×: first paint (the loading card)", "web", timing.paint, " ms");
    figure("the same: first bytes counted on the card", "web", timing.progress, " ms");
    figure("the same: first frame", "web", firstFrame, " ms");
    if (firstFrame !== null) checkLoadingCard("on a phone's link", timing.steps, firstFrame);
    else check("on a phone's link the game starts", false, "no first frame within 120 s");
    await game.page.close();
  } finally {
    await fresh.close().catch(() => {}); // cleanup: a context whose pages went already may be gone
  }
}

/// One GET (or a conditional one) on loopback: the status and the headers that matter here.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    const request = http.get(url, { headers }, (answer) => {
      let bytes = 0;
      answer.on("data", (d) => (bytes += d.length));
      answer.on("end", () => {
        const h = answer.headers;
        resolve({ status: answer.statusCode, type: h["content-type"] || "", encoding: h["content-encoding"] || "",
                  cache: h["cache-control"] || "", vary: h["vary"] || "", etag: h["etag"] || "", bytes });
      });
    });
    request.on("error", reject);
  });
}

/// nginx on loopback with the repository's configuration (app/web/nginx/volandra-site.conf)
/// over `site`, or null when it is not installed.
async function startNginx(site) {
  const nginx = ["/usr/sbin/nginx", "/usr/bin/nginx"].find((f) => fs.existsSync(f));
  const brotli = "/usr/lib/nginx/modules/ngx_http_brotli_static_module.so";
  if (!nginx || !fs.existsSync(brotli)) return null;
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "volandra-web-nginx-"));
  const port = await new Promise((resolve) => {
    const probe = http.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
  const temp = ["client_body", "proxy", "fastcgi", "uwsgi", "scgi"].map((t) => `${t}_temp_path ${folder};`).join(" ");
  fs.writeFileSync(path.join(folder, "nginx.conf"), `load_module ${brotli};
daemon off; pid ${folder}/nginx.pid; error_log stderr error;
events {}
http { access_log off; ${temp}
  server { listen 127.0.0.1:${port}; root ${site}; include ${path.join(repo, "app/web/nginx/volandra-site.conf")}; } }
`);
  const child = spawn(nginx, ["-p", folder, "-c", path.join(folder, "nginx.conf")], { stdio: ["ignore", "ignore", "pipe"] });
  let err = "";
  child.stderr.on("data", (d) => (err += d));
  const origin = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; ++i) {
    if (await get(origin + "/").then(() => true, () => false)) break;
    if (child.exitCode !== null) throw new Error(`nginx did not start: ${err}`);
    await sleep(50);
  }
  return { origin, stop: () => { child.kill(); fs.rmSync(folder, { recursive: true, force: true }); } };
}

/// The site's server and nginx with the repository's configuration answer alike, and as a phone
/// should be answered: packed copies by the accepted encoding, application/wasm, a year for the
/// digest-named files, revalidation (a 304 on a matching ETag) for the rest.
async function checkServers(site, origin) {
  const names = fs.readdirSync(site);
  const named = (pattern) => "/" + names.find((n) => pattern.test(n));
  const cases = [
    { path: "/", accept: "gzip, deflate, br", type: /^text\/html/, encoding: "br", cache: "no-cache" },
    { path: named(/^index\.[0-9a-f]{12}\.wasm$/), accept: "gzip, deflate, br", type: /^application\/wasm$/, encoding: "br", cache: "immutable" },
    { path: named(/^index\.[0-9a-f]{12}\.wasm$/), accept: "gzip", type: /^application\/wasm$/, encoding: "gzip", cache: "immutable" },
    { path: named(/^index\.[0-9a-f]{12}\.wasm$/), accept: "", type: /^application\/wasm$/, encoding: "", cache: "immutable" },
    { path: named(/^index\.[0-9a-f]{12}\.data$/), accept: "br;q=0, gzip", type: /^application\/octet-stream$/, encoding: "gzip", cache: "immutable" },
    { path: named(/^index\.[0-9a-f]{12}\.js$/), accept: "br", type: /^text\/javascript/, encoding: "br", cache: "immutable" },
    { path: "/sw.js", accept: "br", type: /^text\/javascript/, encoding: "br", cache: "no-cache" },
    { path: "/manifest.webmanifest", accept: "br", type: /^application\/manifest\+json/, encoding: "br", cache: "no-cache" },
    { path: "/icon-192.png", accept: "br", type: /^image\/png$/, encoding: "", cache: "no-cache" },
    { path: "/index.html.br", accept: "br", status: 404 },
    { path: "/missing.js", accept: "br", status: 404 },
  ];
  const nginx = await startNginx(site).catch((error) => {
    check("nginx starts with the repository's configuration", false, error.message);
    return null;
  });
  if (!nginx) check("nginx with its brotli module is installed for the server check (scripts/web installs it)", false);
  try {
    for (const [server, base] of [["the site's server", origin], ["nginx", nginx && nginx.origin]]) {
      if (!base) continue;
      const wrong = [];
      for (const c of cases) {
        const a = await get(base + c.path, { "Accept-Encoding": c.accept });
        const ok = c.status ? a.status === c.status
          : a.status === 200 && c.type.test(a.type) && a.encoding === c.encoding && a.cache.includes(c.cache) &&
            (c.path.endsWith(".png") || /Accept-Encoding/i.test(a.vary)) &&
            (c.cache !== "immutable" || /max-age=31536000/.test(a.cache));
        if (!ok) wrong.push(`${c.path} (${c.accept || "no encoding"}): ${JSON.stringify(a)}`);
      }
      const page = await get(base + "/", { "Accept-Encoding": "br" });
      const again = await get(base + "/", { "Accept-Encoding": "br", "If-None-Match": page.etag });
      if (again.status !== 304) wrong.push(`the page revalidated with its ETag: ${again.status}`);
      check(`${server} sends packed copies by encoding, application/wasm, a year for digest names, revalidation for the rest`, wrong.length === 0, wrong.slice(0, 3).join(" | "));
    }
  } finally {
    if (nginx) nginx.stop();
  }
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
  // What a first visit downloads, file by file: as built, and as the site's server sends it
  // to a browser that takes gzip or brotli (the build's packed copies).
  const downloaded = fs.readdirSync(site).filter((f) => !/\.(br|gz)$/.test(f)).sort();
  const sizeOf = (file) => (fs.existsSync(file) ? fs.statSync(file).size : null);
  const totals = { raw: 0, gzip: 0, brotli: 0 };
  for (const name of downloaded) {
    const raw = fs.statSync(path.join(site, name)).size;
    const gzip = sizeOf(path.join(site, name + ".gz")) ?? raw;
    const brotli = sizeOf(path.join(site, name + ".br")) ?? raw;
    totals.raw += raw;
    totals.gzip += gzip;
    totals.brotli += brotli;
    const kind = name.replace(/\.[0-9a-f]{12}\./, ".");
    console.log(`# size of ${kind}: ${raw} raw, ${gzip} gzip, ${brotli} brotli (bytes)`);
  }
  figure("download as built", "web", totals.raw / 1e6, " MB");
  figure("download, gzip", "web", totals.gzip / 1e6, " MB");
  figure("download, brotli", "web", totals.brotli / 1e6, " MB");
  check("the whole download is at most 1.1 MB with brotli", totals.brotli <= 1.1e6, `${round(totals.brotli / 1e6)} MB`);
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
    // The match recorded in the page, played again by the native verifier: the same match.
    const replayFile = path.join(scratch, "page.vrpl");
    fs.writeFileSync(replayFile, Buffer.from(play.headlessReplay || "", "hex"));
    const verified = spawnSync(path.join(bin, "volandra-verify"), [replayFile], { encoding: "utf8" });
    const score = (line) => (/^score (\d+)/.exec(line || "") || [])[1];
    check(
      "the page's recorded match, played again by the native volandra-verify, ends with its score",
      verified.status === 0 && score(verified.stdout) !== undefined && score(verified.stdout) === score(play.headlessResult),
      `verifier (status ${verified.status}) "${verified.stdout.trim()}" ${verified.stderr.trim()}, page "${play.headlessResult}"`
    );

    const common = ["--prefs", path.join(scratch, "prefs.sqlite"), "--pref", "gdpr_respuesta=2", "--quiet"];
    const start = await runNative(game, ["--ready-fd", "3", "--frames", "2", ...common], { ready: true });
    figure("start to first frame", "native", start.readyMs, " ms");
    const frames = 600;
    const match = await runNative(game, ["--scene", "Juego", "--bot", "--seed", "7", "--frames", String(frames), "--no-vsync", "--fps", "0", ...common]);
    figure("frames a second in the match, 540×960 device pixels", "native", frames / (match.wallMs / 1000));
    figure("CPU per frame, 540×960: the whole program (the browser, GPU process included)", "native", (match.cpuSeconds * 1000) / frames, " ms");
    figure("download as built", "native", fs.statSync(game).size / 1e6, " MB");
    figure("download, gzip", "native", gzipSize(game) / 1e6, " MB");
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

main().catch((error) => {
  console.log(`not ok - the browser test could not run: ${error.message}`);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
