// The page around the game: the Module that index.js (the game, built by emcc) starts with,
// and the page's side of the browser platform (engine/platform/web/BrowserPage): the back
// navigation, the hidden input of the name field, sound resumed on the first touch, the
// service worker, and what a test reads (window.volandraPage).
"use strict";

(function () {
  const canvas = document.getElementById("canvas");
  const keyboard = document.getElementById("keyboard");
  const status = document.getElementById("status");

  // What tests and the start-up timing read: milliseconds since the page's navigation began.
  const page = (window.volandraPage = {
    firstFrameMs: null,
    result: null,
    error: null,
    quit: false,
    trace() {
      if (!Module._volandra_trace_since) return [];
      const text = UTF8ToString(Module._volandra_trace_since(0));
      return text.split("\n").filter((line) => line.length > 0).map((line) => JSON.parse(line));
    },
  });

  // "?scene=Juego&seed=7&bot" is "--scene Juego --seed 7 --bot". Only flags that change how
  // this visit plays are taken from the address: a link must not write the player's stored
  // preferences or point the game at other files, so "pref" (which may repeat) is taken only
  // for a headless match, whose preferences are its own, and "prefs" and "settings" never.
  const query = new URLSearchParams(location.search);
  const fromAddress = ["scene", "seed", "bot", "headless", "dt", "trace", "region", "language", "quiet"];
  const args = [];
  for (const [key, value] of query) {
    if (!fromAddress.includes(key) && !(key === "pref" && query.has("headless"))) {
      console.warn("volandra: the address's \"" + key + "\" is not a flag a page takes; ignored");
      continue;
    }
    args.push("--" + key);
    if (value !== "") args.push(value);
  }

  // The site's own settings (the score server's address and key, advert ids…): "settings.conf"
  // beside the page, "key = value" lines as in the game's default.conf, is read before the game
  // starts and given to it as the environment variables that override each setting
  // (score.url is VOLANDRA_SCORE_URL). A site without one plays on the shipped defaults, and so
  // does a headless match, so that it replays the native runner's.
  const readSiteSettings = () => {
    if (query.has("headless")) return;
    Module.addRunDependency("site-settings");
    fetch("settings.conf", { cache: "no-cache" })
      .then((answer) => (answer.ok ? answer.text() : ""))
      .catch(() => "")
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

  window.Module = {
    canvas,
    arguments: args,
    preRun: [readSiteSettings],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    volandraBackPresses: 0,
    volandraEvent(name, detail) {
      if (name === "first-frame") {
        page.firstFrameMs = performance.now();
        status.style.display = "none";
      } else if (name === "result") {
        page.result = detail;
      } else if (name === "error") {
        page.error = detail;
        status.textContent = "Volandra cannot start: " + detail;
      } else if (name === "quit") {
        page.quit = true;
        status.style.display = "flex";
        status.textContent = "Thanks for playing Volandra.";
        // The game's back key on the main menu leaves it, as the phone's own back would.
        if (history.length > 1) history.back();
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

  // The back navigation is the game's back key: the page keeps one entry of its own on top, and
  // each time the browser goes back over it, the game hears the key and the entry is put back.
  history.replaceState({ volandra: "base" }, "");
  history.pushState({ volandra: "game" }, "");
  window.addEventListener("popstate", () => {
    if (page.quit) return;
    Module.volandraBackPresses++;
    history.pushState({ volandra: "game" }, "");
  });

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

  // Browsers start sound suspended until the player touches the page.
  const resumeSound = () => {
    const context = Module.SDL2 && Module.SDL2.audioContext;
    if (context && context.state === "suspended") context.resume();
  };
  for (const type of ["touchend", "pointerup", "keydown"]) {
    window.addEventListener(type, resumeSound, { capture: true, passive: true });
  }

  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    window.addEventListener("load", () => {
      navigator.serviceWorker.register("sw.js").catch((e) => console.warn("service worker: " + e));
    });
  }
})();
