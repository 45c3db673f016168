#pragma once
// The browser's platform around the window's frame step: the page's frame callback
// (emscripten_set_main_loop) runs WindowFrame::frame() once per display frame, and between
// frames the page's own signals reach the game through the same paths as the desktop's:
//   - the page's visibility is the application's focus (a hidden tab runs no frames, so the
//     scene hears it at once, from the page's callback);
//   - the browser's back navigation (the page keeps one history entry of its own) and Escape
//     are the back key;
//   - the name field's keyboard is a hidden HTML input focused while the game asks for text,
//     its typing handed to SDL as text and key events (SDL's browser driver opens no phone
//     keyboard of its own);
//   - sound is resumed on the first touch (browsers start it suspended);
//   - a card of the page over the game ("turn your phone") pauses it as the background does,
//     and takes the focus from it;
//   - the page's safe area (env(safe-area-inset-*)) is the screen's (Screen::safeArea), so that
//     anchored controls keep clear of a camera's cut-out;
//   - the game's Screen::keepAwake is the page's screen wake lock.
// The canvas fills the page; SDL sizes its drawable to the CSS size times the device pixel
// ratio, and the game's screen is that drawable, so the UI scales by the ratio.

#include <functional>

namespace engine {

class Scene;
class SdlPlatform;
class WindowFrame;

class BrowserPage {
  public:
    /// Mounts the persistent file system at `folder` and starts loading it from IndexedDB;
    /// `ready` runs (from a later frame callback) once it is loaded, or failed to load (the
    /// console says why; the store then starts afresh for this visit).
    static void mountStorage(const char* folder, std::function<void()> ready);

    /// Runs `frame` at the display's rate until it ends, then tells the page the game quit.
    /// Returns at once: the page's loop takes over (nothing after the call runs until then).
    static void run(WindowFrame& frame, SdlPlatform& platform, Scene& scene);

    /// Tells the page the first frame is on screen (the page's start-up timing, its splash).
    static void firstFrameShown();
};

}  // namespace engine
