#pragma once
// A hidden window with an OpenGL context under SDL's offscreen video driver (no
// display needed), a GL renderer, and a scene of the window's size to draw. A case checks
// `ready()` and skips when this machine cannot make a context at all.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlWindow.h"
#include "engine/render/PngFile.h"
#include "engine/ui/UiOverlay.h"

namespace enginetest {

struct Rgb {
    int r, g, b;
};

struct GlTestContext {
    static constexpr int kWidth = 270;
    static constexpr int kHeight = 480;

    std::unique_ptr<engine::GlWindow> window;
    std::unique_ptr<engine::GlRenderer> renderer;
    std::string error;
    engine::Log log;
    engine::Services services;
    engine::Scene scene{log, services};
    std::vector<std::uint8_t> pixels;

    /// `samples` per pixel asked of the window (0: not multisampled).
    explicit GlTestContext(bool gles = false, int samples = 4) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        engine::GlWindowOptions options;
        options.width = kWidth;
        options.height = kHeight;
        options.hidden = true;
        options.vsync = false;
        options.preferGles = gles;
        options.samples = samples;
        // Mesa's llvmpipe keeps allocations of its own past the context's end (the plain SDL
        // program in bench/window leaks the same way), made from code it compiles at run time,
        // which no suppression can name: while a context lives, the leak check looks away.
        // Address and undefined-behaviour checks stay on.
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        window = engine::GlWindow::open(options, error);
        if (!window)
            return;
        renderer = std::make_unique<engine::GlRenderer>(window->gles(),
                                                        std::make_unique<engine::UiOverlay>());
        int w = 0, h = 0;
        window->drawableSize(w, h);
        scene.screen().width = w;
        scene.screen().height = h;
    }
    ~GlTestContext() {
        // Scene objects first, then the GL objects, then the context.
        renderer.reset();
        window.reset();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }

    bool ready() const {
        return window && renderer;
    }

    /// Writes the last frame to $VOLANDRA_FRAME_DIR/<name>.png when that variable is set, so
    /// that a person can look at what a case drew.
    void keep(const std::string& name) const {
        const char* dir = std::getenv("VOLANDRA_FRAME_DIR");
        std::string ignored;
        if (dir && *dir)
            engine::writePng(std::string(dir) + "/" + name + ".png", scene.screen().width,
                             scene.screen().height, pixels, ignored);
    }

    /// Runs one frame of 1/60 s, draws it and reads it back.
    void frame() {
        scene.runFrame(1.0 / 60.0);
        draw();
    }
    void draw() {
        renderer->render(scene);
        pixels = renderer->readPixels(scene.screen().width, scene.screen().height);
    }
    /// The pixel `x` from the left and `y` from the bottom.
    Rgb at(int x, int y) const {
        const int row = scene.screen().height - 1 - y;
        const std::uint8_t* p =
            &pixels[(static_cast<std::size_t>(row) * scene.screen().width + x) * 4];
        return {p[0], p[1], p[2]};
    }
};

#define SKIP_WITHOUT_GL(context) \
    if (!(context).ready())      \
    GTEST_SKIP() << "no OpenGL context can be made here (" << (context).error << ")"

}  // namespace enginetest
