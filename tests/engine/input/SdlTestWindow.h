#pragma once
// SDL on its offscreen video driver with one hidden 540 x 960 window, whose drawable is twice as
// large (1080 x 1920, as on a high-density phone screen), plus builders for the events the
// window would send. Events go through SDL's own queue on their way to the source.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/input/SdlInputSource.h"

namespace engine::testing {

struct SdlTestWindow {
    SDL_Window* window = nullptr;
    Uint32 id = 0;

    SdlTestWindow() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            ADD_FAILURE() << "SDL video did not start: " << SDL_GetError();
            return;
        }
        window = SDL_CreateWindow("test", 0, 0, 540, 960, SDL_WINDOW_HIDDEN);
        if (!window)
            ADD_FAILURE() << "no window: " << SDL_GetError();
        else
            id = SDL_GetWindowID(window);
    }
    ~SdlTestWindow() {
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }

    /// Pushes `events` onto SDL's queue, then hands everything SDL has to `source`.
    static void deliver(SdlInputSource& source, std::initializer_list<SDL_Event> events) {
        for (SDL_Event event : events)
            EXPECT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            source.handleEvent(event);
    }

    /// A mouse button going down or up at window point (x, y) (from the top left).
    SDL_Event mouse(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                    Uint32 which = 0) const {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = id;
        e.button.which = which;
        e.button.button = button;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    SDL_Event motion(int x, int y) const {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    /// A finger event at (u, v), fractions of the window from the top left.
    SDL_Event finger(Uint32 type, SDL_FingerID finger, float u, float v) const {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = u;
        e.tfinger.y = v;
        e.tfinger.windowID = id;
        return e;
    }
    SDL_Event key(bool down, SDL_Scancode scancode, bool repeat = false) const {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = id;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat ? 1 : 0;
        e.key.keysym.scancode = scancode;
        e.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        return e;
    }
    SDL_Event text(const std::string& utf8) const {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = id;
        std::strncpy(e.text.text, utf8.c_str(), sizeof(e.text.text) - 1);
        return e;
    }
    SDL_Event windowFocus(bool gained) const {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
        return e;
    }
    static SDL_Event plain(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        return e;
    }
};

}  // namespace engine::testing
