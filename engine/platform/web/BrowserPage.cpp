#include "engine/platform/web/BrowserPage.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/WindowFrame.h"

namespace engine {

namespace {

// The page's side, in JavaScript (kept as written: the formatter would break its operators).
// clang-format off
EM_JS(void, volandra_mount_storage, (const char* folder), {
    const path = UTF8ToString(folder);
    Module.volandraStorage = "loading";
    try {
        FS.mkdir(path);
        FS.mount(IDBFS, {}, path);
    } catch (e) {
        console.error("volandra: no persistent storage: " + e);
        Module.volandraStorage = "failed";
        return;
    }
    FS.syncfs(true, function(error) {
        if (error)
            console.error("volandra: reading the stored files failed: " + error);
        Module.volandraStorage = error ? "failed" : "ready";
    });
});

EM_JS(int, volandra_storage_settled, (), { return Module.volandraStorage !== "loading" ? 1 : 0; });

// Back navigations the page has seen since the last call (page.js counts popstate events).
EM_JS(int, volandra_take_back_presses, (), {
    const count = Module.volandraBackPresses || 0;
    Module.volandraBackPresses = 0;
    return count;
});

EM_JS(void, volandra_keyboard_wanted, (int wanted), {
    if (Module.volandraKeyboard)
        Module.volandraKeyboard(wanted !== 0);
});

EM_JS(void, volandra_page_event, (const char* name, const char* detail), {
    if (Module.volandraEvent)
        Module.volandraEvent(UTF8ToString(name), detail ? UTF8ToString(detail) : "");
});

// Whether the page covers the game (its "turn your phone" card): the game then holds still.
EM_JS(int, volandra_page_paused, (), { return Module.volandraPaused ? 1 : 0; });

// The safe area's insets in device pixels, as page.js last read them: top, right, bottom, left.
EM_JS(void, volandra_safe_area, (int* insets), {
    const area = Module.volandraSafeArea || [ 0, 0, 0, 0 ];
    for (let i = 0; i < 4; ++i)
        HEAP32[(insets >> 2) + i] = area[i] | 0;
});
// clang-format on

struct Storage {
    std::function<void()> ready;
};

struct Running {
    WindowFrame* frame;
    SdlPlatform* platform;
    Scene* scene;
    bool keyboardShown = false;
    bool hidden = false;     ///< the tab is in the background
    bool covered = false;    ///< the page's card covers the game
    bool keptAwake = false;  ///< what the page was last told of Screen::keepAwake
};

Running* running = nullptr;
long long framesRun = 0;  ///< frame steps the page's loop has run (its tests' frame rate)

void pushKey(SDL_Keycode key, SDL_Scancode code) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = code;
    event.key.windowID = 0;
    SDL_PushEvent(&event);
    event.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    SDL_PushEvent(&event);
}

void storageStep(void* argument) {
    if (!volandra_storage_settled())
        return;
    std::unique_ptr<Storage> storage(static_cast<Storage*>(argument));
    emscripten_cancel_main_loop();
    storage->ready();
}

/// The game has the focus while the tab is shown and no card of the page covers it.
void updateFocus(bool hidden, bool covered) {
    const bool hadFocus = !running->hidden && !running->covered;
    running->hidden = hidden;
    running->covered = covered;
    if (hadFocus != (!hidden && !covered))
        running->scene->setApplicationFocus(!hidden && !covered);
}

EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* event, void*) {
    if (running)
        updateFocus(event->hidden != 0, running->covered);
    return EM_FALSE;
}

void frameStep(void*) {
    for (int presses = volandra_take_back_presses(); presses > 0; --presses)
        pushKey(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    // A covered game pauses as one in the background (WindowFrame: no game time, no sound).
    const bool covered = volandra_page_paused() != 0;
    running->platform->setCovered(covered);
    if (covered != running->covered)
        updateFocus(running->hidden, covered);
    int insets[4] = {0, 0, 0, 0};
    volandra_safe_area(insets);
    running->scene->screen().safeArea = {
        static_cast<float>(insets[0]), static_cast<float>(insets[1]), static_cast<float>(insets[2]),
        static_cast<float>(insets[3])};
    ++framesRun;
    if (!running->frame->frame()) {
        emscripten_cancel_main_loop();
        volandra_page_event("quit", nullptr);
        return;
    }
    const bool keepAwake = running->scene->screen().keepAwake;
    if (keepAwake != running->keptAwake) {
        running->keptAwake = keepAwake;
        volandra_page_event("keep-awake", keepAwake ? "1" : "0");
    }
    const bool wanted = SDL_IsTextInputActive() == SDL_TRUE;
    if (wanted != running->keyboardShown) {
        running->keyboardShown = wanted;
        volandra_keyboard_wanted(wanted ? 1 : 0);
    }
}

}  // namespace

void BrowserPage::mountStorage(const char* folder, std::function<void()> ready) {
    volandra_mount_storage(folder);
    emscripten_set_main_loop_arg(storageStep, new Storage{std::move(ready)}, 0, 0);
}

void BrowserPage::run(WindowFrame& frame, SdlPlatform& platform, Scene& scene) {
    running = new Running{&frame, &platform, &scene};
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    emscripten_set_main_loop_arg(frameStep, nullptr, 0, 0);
}

void BrowserPage::firstFrameShown() {
    volandra_page_event("first-frame", nullptr);
}

}  // namespace engine

// What page.js calls: typing in the hidden input of the name field, as SDL's own events.
extern "C" {

EMSCRIPTEN_KEEPALIVE void volandra_type_text(const char* text) {
    // SDL's text events carry at most 31 bytes; longer input goes in pieces cut between
    // UTF-8 sequences.
    const std::size_t length = std::strlen(text);
    std::size_t at = 0;
    while (at < length) {
        std::size_t end = std::min(length, at + sizeof(SDL_TextInputEvent::text) - 1);
        while (end < length && end > at && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::memcpy(event.text.text, text + at, end - at);
        SDL_PushEvent(&event);
        at = end;
    }
}

/// Frame steps run since the game started (a double: JavaScript has no 64-bit integers).
EMSCRIPTEN_KEEPALIVE double volandra_frames_run() {
    return static_cast<double>(engine::framesRun);
}

/// 1: backspace, 2: return.
EMSCRIPTEN_KEEPALIVE void volandra_type_key(int key) {
    if (key == 1)
        engine::pushKey(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
    else if (key == 2)
        engine::pushKey(SDLK_RETURN, SDL_SCANCODE_RETURN);
}
}
