// The page around the game, inline in index.html (stamp-site.mjs puts it there): the loading
// card with its progress and its failures, the Module that the game's script (index.js, built by
// emcc) starts with, and the page's side of the browser platform (engine/platform/web/
// BrowserPage): the back navigation, the hidden input of the name field, the first touch (sound,
// full screen, the orientation lock), the screen kept awake, the "turn your phone" card, the safe
// area, the service worker, and what a test reads (window.volandraPage).
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const keyboard = document.getElementById("keyboard");
  const loading = document.getElementById("loading");
  const loadingBar = document.querySelector("#bar > div");
  const loadingText = document.getElementById("loading-text");
  const problem = document.getElementById("problem");
  const problemText = document.getElementById("problem-text");
  const turnPhone = document.getElementById("turn-phone");
  // The game's files under their digest names and their sizes as built (stamp-site.mjs).
  const build = JSON.parse(document.getElementById("volandra-build").textContent);

  // What tests and the start-up timing read: milliseconds since the page's navigation began.
  const page = (window.volandraPage = {
    firstFrameMs: null,
    result: null,
    error: null,
    quit: false,
    // Each change of the loading card: { ms, phase, loaded, total } (bytes as built).
    loading: [],
    wakeLock: false,
    paused: false,
    // What the first touch asked of the screen, and what the browser said.
    screenRequest: null,
    trace() {
      if (!Module._volandra_trace_since) return [];
      const text = UTF8ToString(Module._volandra_trace_since(0));
      return text.split("\n").filter((line) => line.length > 0).map((line) => JSON.parse(line));
    },
  });

  // --- The loading card and its failures ---------------------------------------------------

  const megabytes = (bytes) => (bytes / 1e6).toFixed(1);
  function showPhase(phase, loaded = 0, total = 0) {
    const last = page.loading.at(-1);
    if (last && last.phase === phase && last.loaded === loaded) return;
    page.loading.push({ ms: performance.now(), phase, loaded, total });
    if (phase === "downloading") {
      const share = total > 0 ? loaded / total : 0;
      loadingBar.style.width = (share * 100).toFixed(1) + "%";
      loadingBar.parentElement.setAttribute("aria-valuenow", Math.round(share * 100));
      loadingText.textContent = `Downloading the game: ${megabytes(loaded)} of ${megabytes(total)} MB`;
    } else if (phase === "compiling") {
      loadingBar.style.width = "100%";
      loadingText.textContent = "Preparing the game…";
    } else if (phase === "starting") {
      loadingBar.style.width = "100%";
      loadingText.textContent = "Starting…";
    }
  }

  let failedOnce = false;
  /// Says in words what went wrong, with a button that tries again (a fresh load of the page).
  function showProblem(text) {
    if (failedOnce) return;
    failedOnce = true;
    page.error = text;
    loading.hidden = true;
    problemText.textContent = text;
    problem.hidden = false;
  }
  document.getElementById("retry").addEventListener("click", () => location.reload());

  const outOfMemory = (what) => /out of memory|OOM|could not allocate|Cannot enlarge memory|RangeError/i.test(String(what));
  function failedToStart(what) {
    console.error("volandra: " + what);
    showProblem(outOfMemory(what)
      ? "The phone has not enough free memory for the game. Close other tabs or apps, then try again."
      : "The game could not start: " + what);
  }
  window.addEventListener("error", (event) => {
    if (page.firstFrameMs === null) failedToStart(event.message || "a script failed");
  });
  window.addEventListener("unhandledrejection", (event) => {
    if (page.firstFrameMs === null) failedToStart(event.reason && event.reason.message ? event.reason.message : String(event.reason));
  });

  /// WebGL 2, asked of a canvas of its own that is let go at once (the game's canvas must get
  /// the attributes the game asks for, and a canvas keeps the first context it gave).
  function hasWebGl2() {
    try {
      const gl = document.createElement("canvas").getContext("webgl2");
      if (!gl) return false;
      const loser = gl.getExtension("WEBGL_lose_context");
      if (loser) loser.loseContext();
      return true;
    } catch {
      return false;
    }
  }

  // The downloads: the wasm compiled while it streams in, the data kept for the game's file
  // system. Both count the bytes they read, which the card shows of the two files' total.
  const received = { wasm: 0, data: 0 };
  const totalBytes = build.bytes.wasm + build.bytes.data;
  let downloadsDone = 0;
  const downloadProgress = () => showPhase("downloading", received.wasm + received.data, totalBytes);

  const downloads = new AbortController();
  /// The answer for the game's file `name`, its bytes counted as they come (from a copy of its
  /// body, so that the answer itself keeps its address: the browser keeps the wasm's compiled
  /// code by it, and a return visit skips the compiling).
  function download(name, which) {
    return fetch(build.files[name], { signal: downloads.signal }).then((answer) => {
      if (!answer.ok) throw new Error(`${name}: ${answer.status} ${answer.statusText}`.trim());
      const reader = answer.clone().body.getReader();
      const count = () => reader.read().then(({ done, value }) => {
        if (done) {
          streamDone();
          return;
        }
        received[which] += value.byteLength;
        downloadProgress();
        return count();
      });
      count().catch(() => {});
      return answer;
    });
  }
  const downloadFailed = (error) => {
    showProblem("The game could not be downloaded (" + (error && error.message ? error.message : error) +
                "). Check the connection, then try again.");
    throw error;
  };
  const streamDone = () => {
    if (++downloadsDone === 2) showPhase(compiled ? "starting" : "compiling");
  };

  let compiled = null; // the WebAssembly.Module once compiled
  let wasmModule = null;
  let dataBytes = null;
  function startDownloads() {
    downloadProgress();
    // Compiled as it streams in: the wasm's answer must say application/wasm for that.
    wasmModule = download("index.wasm", "wasm")
      .then((answer) => {
        const streamed = answer.headers.get("Content-Type") === "application/wasm" && WebAssembly.compileStreaming;
        const module = streamed ? WebAssembly.compileStreaming(answer)
                                : answer.arrayBuffer().then((bytes) => WebAssembly.compile(bytes));
        return module;
      }, downloadFailed)
      .then((module) => {
        compiled = module;
        if (downloadsDone === 2) showPhase("starting");
        return module;
      });
    const data = download("index.data", "data")
      .then((answer) => answer.arrayBuffer(), downloadFailed)
      .then((bytes) => {
        dataBytes = bytes;
      });
    // The game's script runs once its data is in: its file system is filled from it as it starts.
    data.then(() => {
      const script = document.createElement("script");
      script.src = build.files["index.js"];
      script.onerror = () => downloadFailed(new Error("index.js could not be loaded"));
      document.body.appendChild(script);
    }, () => {});
  }

  // --- The game's Module ---------------------------------------------------------------------

  // "?scene=Juego&seed=7&bot" is "--scene Juego --seed 7 --bot". Only flags that change how
  // this visit plays are taken from the address: a link must not write the player's stored
  // preferences or point the game at other files, so "pref" (which may repeat) is taken only
  // for a headless match, whose preferences are its own, and "prefs" and "settings" never.
  const query = new URLSearchParams(location.search);
  const fromAddress = ["scene", "seed", "bot", "headless", "dt", "trace", "region", "language", "quiet", "render-scale"];
  const args = [];
  for (const [key, value] of query) {
    if (!fromAddress.includes(key) && !(key === "pref" && query.has("headless"))) {
      console.warn("volandra: the address's \"" + key + "\" is not a flag a page takes; ignored");
      continue;
    }
    args.push("--" + key);
    if (value !== "") args.push(value);
  }

  // The site's own settings (the score server's address and key, advert ids…): the file that
  // the page's "volandra-settings" meta names, "key = value" lines as in the game's
  // default.conf, read before the game starts and given to it as the environment variables that
  // override each setting (score.url is VOLANDRA_SCORE_URL). A site that names none plays on the
  // shipped defaults and asks for nothing; so does a headless match, so that it replays the
  // native runner's.
  const settingsFile = (document.querySelector('meta[name="volandra-settings"]') || {}).content || "";
  const readSiteSettings = () => {
    if (query.has("headless") || !settingsFile) return;
    Module.addRunDependency("site-settings");
    fetch(settingsFile, { cache: "no-cache" })
      .then((answer) => {
        if (!answer.ok) throw new Error(`${answer.status} ${answer.statusText}`);
        return answer.text();
      })
      .catch((error) => {
        console.warn(`volandra: the site's settings (${settingsFile}) could not be read: ${error.message}; playing on the defaults`);
        return "";
      })
      .then((text) => {
        for (const line of text.split("\n")) {
          const content = line.replace(/#.*$/, "");
          const equals = content.indexOf("=");
          if (equals < 0) continue;
          const key = content.slice(0, equals).trim();
          const value = content.slice(equals + 1).trim();
          if (!/^[A-Za-z0-9._-]+$/.test(key)) continue;
          Module.ENV["VOLANDRA_" + key.toUpperCase().replace(/[.-]/g, "_")] = value;
        }
        Module.removeRunDependency("site-settings");
      });
  };

  // The game's log lines come on its standard error as "[info] …", "[warning] …", "[error] …":
  // each goes to the console at its own level.
  const printErr = (text) => {
    const m = /^\[(info|warning|error)\] /.exec(text);
    if (!m) console.warn(text);
    else if (m[1] === "info") console.info(text.slice(m[0].length));
    else if (m[1] === "warning") console.warn(text.slice(m[0].length));
    else console.error(text.slice(m[0].length));
  };

  window.Module = {
    canvas,
    arguments: args,
    preRun: [readSiteSettings],
    print: (text) => console.log(text),
    printErr,
    volandraBackPresses: 0,
    // Set by the page, read by the game's loop each frame (BrowserPage): the game holds still
    // while the page covers it (the "turn your phone" card), as when the tab is hidden.
    volandraPaused: false,
    // The safe area in device pixels (top, right, bottom, left), read by the game's loop.
    volandraSafeArea: [0, 0, 0, 0],
    locateFile: (name) => build.files[name] || name,
    // The data that page.js downloaded, handed to the game's file system as it starts.
    getPreloadedPackage: (name) => {
      const bytes = dataBytes;
      dataBytes = null;
      return bytes;
    },
    instantiateWasm(imports, receiveInstance) {
      wasmModule
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module)))
        .catch((error) => failedToStart(error && error.message ? error.message : error));
      return {};
    },
    onAbort: (what) => failedToStart(what),
    volandraEvent(name, detail) {
      if (name === "first-frame") {
        page.firstFrameMs = performance.now();
        loading.hidden = true;
        updateOrientationCard();
      } else if (name === "result") {
        page.result = detail;
      } else if (name === "error") {
        failedToStart(detail);
      } else if (name === "quit") {
        quitGame();
      } else if (name === "keep-awake") {
        keepAwake(detail === "1");
      }
    },
    volandraKeyboard(wanted) {
      if (wanted) {
        keyboard.value = SENTINEL;
        keyboard.focus({ preventScroll: true });
      } else {
        keyboard.blur();
        canvas.focus({ preventScroll: true });
      }
    },
  };

  // --- Quitting ------------------------------------------------------------------------------

  // The game ends (the back key on its main menu; a browser shows no quit button): full screen
  // is left, and the page before this one comes back if there is one; otherwise a card says the
  // game is over, with a button that starts it again, never a still picture of the menu.
  //
  // SDL ends the game itself when the page is being left (its beforeunload handler sends the
  // game its quit): the page is then on its way already, a reload among others, and must not go
  // back through the history, which would take the tab two pages back instead of reloading.
  let leaving = false;
  window.addEventListener("beforeunload", () => (leaving = true));
  window.addEventListener("pagehide", () => (leaving = true));
  window.addEventListener("pageshow", () => (leaving = false));
  function quitGame() {
    if (leaving) return;
    page.quit = true;
    keepAwake(false);
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(() => {});
    loading.hidden = true;
    turnPhone.hidden = true;
    problemText.textContent = "Thanks for playing Volandra.";
    document.getElementById("retry").textContent = "Play again";
    problem.hidden = false;
    // The page keeps two entries of its own (see below): the one before them is another page's.
    if (history.length > 2) history.go(-2);
  }

  // The back navigation is the game's back key: the page keeps one entry of its own on top, and
  // each time the browser goes back over it, the game hears the key and the entry is put back.
  history.replaceState({ volandra: "base" }, "");
  history.pushState({ volandra: "game" }, "");
  window.addEventListener("popstate", () => {
    if (page.quit) return;
    Module.volandraBackPresses++;
    history.pushState({ volandra: "game" }, "");
  });

  // --- The name field's keyboard -------------------------------------------------------------

  // The hidden input holds one space, so that a backspace on an "empty" field still gives an
  // input event; what is typed after it goes to the game, and the space is put back.
  const SENTINEL = " ";
  keyboard.addEventListener("input", (event) => {
    const value = keyboard.value;
    if (value.length < SENTINEL.length) {
      Module._volandra_type_key(1);
    } else if (value.length > SENTINEL.length) {
      const typed = value.slice(SENTINEL.length);
      Module.ccall("volandra_type_text", null, ["string"], [typed]);
    }
    keyboard.value = SENTINEL;
    event.stopPropagation();
  });
  // Keys typed into the input are the input's alone (SDL would read them again from the
  // window), but for Enter, which ends the name, and Escape, the back key.
  for (const type of ["keydown", "keypress", "keyup"]) {
    keyboard.addEventListener(type, (event) => {
      if (type === "keydown" && event.key === "Enter") Module._volandra_type_key(2);
      if (event.key !== "Escape") event.stopPropagation();
    });
  }

  // --- Sound through an AudioWorklet ---------------------------------------------------------

  // SDL's browser driver mixes in a ScriptProcessorNode's callback, on the main thread, and
  // plays what it mixed there, so a stalled frame is heard at once. The page hands it instead
  // a node of its own with the same face (onaudioprocess, connect, disconnect): the blocks SDL
  // mixes are queued in an AudioWorklet, which plays them on the audio thread, and the main
  // thread keeps that queue some blocks ahead. A stall then eats into the queue; it is heard
  // only when it is longer than the queue.
  const workletSource = `
    class VolandraFeed extends AudioWorkletProcessor {
      constructor(options) {
        super();
        this.channels = options.outputChannelCount[0];
        this.queue = [];   // blocks of planar samples, one Float32Array per channel
        this.offset = 0;   // frames of the first block already played
        this.played = 0;   // frames played since the last report
        this.port.onmessage = (event) => this.queue.push(event.data);
      }
      process(inputs, outputs) {
        const output = outputs[0];
        const frames = output[0].length;
        let written = 0;
        while (written < frames && this.queue.length) {
          const block = this.queue[0];
          const count = Math.min(frames - written, block[0].length - this.offset);
          for (let c = 0; c < output.length; ++c)
            output[c].set(block[Math.min(c, block.length - 1)].subarray(this.offset, this.offset + count), written);
          written += count;
          this.offset += count;
          if (this.offset === block[0].length) {
            this.queue.shift();
            this.offset = 0;
          }
        }
        for (let c = 0; c < output.length; ++c) output[c].fill(0, written);
        this.played += frames;
        if (this.played >= 1024) {
          this.port.postMessage(this.played);
          this.played = 0;
        }
        return true;
      }
    }
    registerProcessor("volandra-feed", VolandraFeed);`;
  const sound = (page.sound = { path: "none", underruns: 0 });

  /// What SDL takes for its ScriptProcessorNode: it sets onaudioprocess and connects it.
  class WorkletFeeder {
    constructor(context, blockFrames, channels) {
      this.context = context;
      this.blockFrames = blockFrames;
      this.channels = channels || 2;
      this.onaudioprocess = null;
      this.queued = 0; // frames sent to the worklet and not yet played
      this.node = null;
      // About 140 ms at 44.1 kHz with SDL's blocks of 1024 frames.
      this.aheadFrames = Math.max(4096, blockFrames * 3);
    }
    connect(destination) {
      const url = URL.createObjectURL(new Blob([workletSource], { type: "text/javascript" }));
      this.context.audioWorklet.addModule(url).then(() => {
        URL.revokeObjectURL(url);
        this.node = new AudioWorkletNode(this.context, "volandra-feed", {
          numberOfInputs: 0, numberOfOutputs: 1, outputChannelCount: [this.channels],
        });
        this.node.port.onmessage = (event) => {
          this.queued = Math.max(0, this.queued - event.data);
          if (this.queued === 0) ++sound.underruns;
          this.fill();
        };
        this.node.connect(destination);
        sound.path = "worklet";
        this.fill();
        // Frames of the game also top the queue up, in case a report is late.
        this.timer = setInterval(() => this.fill(), 20);
      }, (error) => console.error("volandra: no sound (the audio worklet did not load): " + error.message));
    }
    disconnect() {
      clearInterval(this.timer);
      if (this.node) this.node.disconnect();
      this.node = null;
    }
    /// Has SDL mix blocks until the worklet holds `aheadFrames`; nothing while the sound is
    /// suspended (the worklet plays nothing then, so its queue stays full).
    fill() {
      if (!this.node || !this.onaudioprocess || this.context.state !== "running") return;
      while (this.queued < this.aheadFrames) {
        const block = [];
        for (let c = 0; c < this.channels; ++c) block.push(new Float32Array(this.blockFrames));
        const outputBuffer = {
          numberOfChannels: this.channels, length: this.blockFrames, sampleRate: this.context.sampleRate,
          duration: this.blockFrames / this.context.sampleRate, getChannelData: (c) => block[c],
        };
        this.onaudioprocess({ outputBuffer, playbackTime: this.context.currentTime });
        this.node.port.postMessage(block, block.map((b) => b.buffer));
        this.queued += this.blockFrames;
      }
    }
  }
  if (window.AudioContext && window.AudioWorkletNode && AudioContext.prototype.createScriptProcessor) {
    AudioContext.prototype.createScriptProcessor = function (blockFrames, inputs, outputs) {
      return new WorkletFeeder(this, blockFrames, outputs);
    };
  }

  // --- The first touch: sound, full screen, portrait -----------------------------------------

  // Browsers start sound suspended until the player touches the page. A phone's tab also
  // gives full screen and an orientation lock only from a touch: the first one asks for both
  // (a browser that refuses either leaves the tab as it is, and the card below stands in).
  const installed = () => matchMedia("(display-mode: fullscreen), (display-mode: standalone)").matches;
  const phone = () => matchMedia("(pointer: coarse)").matches || navigator.maxTouchPoints > 0;
  let askedForScreen = false;
  const firstTouch = () => {
    if (Module.volandraResumeSound) Module.volandraResumeSound();
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume();
    if (askedForScreen || page.quit || !phone() || installed()) return;
    askedForScreen = true;
    const root = document.documentElement;
    if (!document.fullscreenElement && root.requestFullscreen) {
      page.screenRequest = "asked";
      root.requestFullscreen({ navigationUI: "hide" })
        .then(() => {
          page.screenRequest = "full screen";
          return screen.orientation && screen.orientation.lock ? screen.orientation.lock("portrait") : null;
        })
        .then(() => {
          page.screenRequest = "full screen, portrait";
        })
        .catch((error) => console.info("volandra: full screen or portrait not given: " + error.message));
    }
  };
  for (const type of ["touchend", "pointerup", "keydown"]) {
    window.addEventListener(type, firstTouch, { capture: true, passive: true });
  }

  // --- The screen kept awake during a match --------------------------------------------------

  // The game asks for it while a match runs (Screen::keepAwake); the browser lets the lock go
  // whenever the page is hidden, so it is asked again when the page comes back, and let go
  // while the game is paused.
  let awakeWanted = false;
  let lock = null;
  function keepAwake(wanted) {
    awakeWanted = wanted;
    updateWakeLock();
  }
  function updateWakeLock() {
    const should = awakeWanted && !page.paused && !page.quit && document.visibilityState === "visible";
    if (should && !lock && navigator.wakeLock) {
      lock = "asking";
      navigator.wakeLock.request("screen").then((sentinel) => {
        lock = sentinel;
        page.wakeLock = true;
        sentinel.addEventListener("release", () => {
          if (lock === sentinel) lock = null;
          page.wakeLock = false;
        });
        if (!(awakeWanted && !page.paused && document.visibilityState === "visible")) updateWakeLock();
      }, (error) => {
        lock = null;
        console.info("volandra: the screen may dim: " + error.message);
      });
    } else if (!should && lock && lock !== "asking") {
      lock.release().catch(() => {});
      lock = null;
      page.wakeLock = false;
    }
  }
  document.addEventListener("visibilitychange", updateWakeLock);

  // --- A phone held on its side in a tab -----------------------------------------------------

  // The game is laid out upright; a phone's tab that is wider than tall (no orientation lock
  // there) shows a card that asks to turn the phone, and the game waits under it.
  function updateOrientationCard() {
    const sideways = phone() && innerWidth > innerHeight && page.firstFrameMs !== null && !page.quit;
    turnPhone.hidden = !sideways;
    if (page.paused !== sideways) {
      page.paused = sideways;
      Module.volandraPaused = sideways;
      updateWakeLock();
    }
  }
  window.addEventListener("resize", updateOrientationCard);

  // --- The safe area -------------------------------------------------------------------------

  // env(safe-area-inset-*) as the stylesheet's --safe-* read them, in device pixels, for the
  // game's layout (the clock, the banner and the advert's buttons stay clear of a camera's cut).
  function readSafeArea() {
    const style = getComputedStyle(document.documentElement);
    const ratio = devicePixelRatio || 1;
    Module.volandraSafeArea = ["--safe-top", "--safe-right", "--safe-bottom", "--safe-left"].map(
      (name) => Math.round((parseFloat(style.getPropertyValue(name)) || 0) * ratio));
  }
  window.addEventListener("resize", readSafeArea);
  readSafeArea();
  page.readSafeArea = readSafeArea;

  // --- Start ---------------------------------------------------------------------------------

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("service worker: " + e));
    });
  }

  // The downloads start at once; WebGL 2 is asked for once the loading card is on screen (a
  // context costs a slow phone's CPU a moment), and without it they are called off.
  startDownloads();
  if (!query.has("headless")) {
    requestAnimationFrame(() => setTimeout(() => {
      if (hasWebGl2()) return;
      downloads.abort();
      showProblem("This browser cannot draw the game: it has no WebGL 2. Try another browser, or turn on " +
                  "its hardware acceleration, then try again.");
    }, 0));
  }
})();
