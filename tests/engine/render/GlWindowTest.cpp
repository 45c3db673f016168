// The window's multisampling on a driver that draws on the CPU: a window shown on a display opens
// without samples there, while a hidden one (tests, screenshots) keeps the samples it asks for.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/render/GlWindow.h"
#include "support/XvfbServer.h"

namespace engine {
namespace {

bool drawsOnTheCpu(const GlWindow& window) {
    return window.description().find("llvmpipe") != std::string::npos;
}

TEST(GlWindow, ShownOnASoftwareRasterizerItOpensWithoutSamplesHiddenItKeepsThem) {
    test_support::XvfbServer server;
    if (server.display.empty())
        GTEST_SKIP() << "no Xvfb to show a window on";
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();  // llvmpipe's own allocations outlive the context (GlTestContext.h)
#endif
    struct Case {
        const char* name;
        bool hidden;
        bool multisampled;
    } cases[] = {
        {"shown", false, false},
        {"hidden", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GlWindowOptions options;
        options.width = 180;
        options.height = 320;
        options.vsync = false;
        options.hidden = c.hidden;
        options.samples = 4;
        std::string error;
        std::unique_ptr<GlWindow> window = GlWindow::open(options, error);
        if (!window)
            GTEST_SKIP() << "no OpenGL window on Xvfb: " << error;
        if (!drawsOnTheCpu(*window))
            GTEST_SKIP() << "the driver is not llvmpipe: " << window->description();
        EXPECT_EQ(window->samples() > 1, c.multisampled) << window->description();
        const Uint32 flags = SDL_GetWindowFlags(window->handle());
        EXPECT_EQ((flags & SDL_WINDOW_SHOWN) != 0, !c.hidden);
    }
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

}  // namespace
}  // namespace engine
