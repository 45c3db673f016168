#include "engine/render/GlWindow.h"

#include <SDL.h>
#include "engine/render/GlApi.h"

#include <cstring>
#include <string>

namespace engine {

namespace {

struct ContextKind {
    int profile;
    int major;
    int minor;
    bool gles;
};

constexpr ContextKind kKinds[] = {
    {SDL_GL_CONTEXT_PROFILE_CORE, 3, 3, false},
    {SDL_GL_CONTEXT_PROFILE_ES, 3, 0, true},
};

/// Whether the video driver shows windows on a display with a size: the offscreen and dummy
/// drivers only make one up.
bool hasRealDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

/// Whether windows here are a desktop's: a phone's or a browser's one window is never made twice.
#if defined(__ANDROID__) || defined(__EMSCRIPTEN__)
constexpr bool kDesktop = false;
#else
constexpr bool kDesktop = true;
#endif

/// Whether the current context draws on the CPU (Mesa's llvmpipe and softpipe, SwiftShader,
/// Windows' fallback), by its renderer string.
bool softwareRasterizer() {
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer)
        return false;
    for (const char* name :
         {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer", "GDI Generic"}) {
        if (std::strstr(renderer, name))
            return true;
    }
    return false;
}

}  // namespace

std::unique_ptr<GlWindow> GlWindow::open(const GlWindowOptions& options, std::string& error,
                                         GlWindowError* why) {
    GlWindowError ignored;
    GlWindowError& failure = why ? *why : ignored;
    failure = GlWindowError::NoError;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        failure = GlWindowError::NoVideo;
        return nullptr;
    }
    std::unique_ptr<GlWindow> window(new GlWindow());
    if (options.fitDisplay && !options.hidden && hasRealDisplay()) {
        // The window opens centred on the first display.
        SDL_Rect display{};
        if (SDL_GetDisplayBounds(0, &display) == 0 &&
            (options.width > display.w || options.height > display.h)) {
            error = "a window of " + std::to_string(options.width) + "x" +
                    std::to_string(options.height) + " is larger than the display (" +
                    std::to_string(display.w) + "x" + std::to_string(display.h) + ")";
            failure = GlWindowError::LargerThanDisplay;
            return nullptr;  // the destructor quits the video subsystem
        }
    }
    // A software rasterizer pays for every sample of every pixel of every frame, and builds
    // programs of its own for multisampled buffers when the context is first made current (on
    // llvmpipe about a tenth of a second, which its shader cache does not keep): a desktop window
    // shown on a display is first made without samples, and kept so when the driver is one. A
    // GPU's gets the samples asked for, at the cost of a second window made before either shows.
    // Hidden windows (tests, screenshots) and OpenGL ES keep what they ask for.
    if (kDesktop && options.samples > 0 && !options.hidden && !options.preferGles &&
        hasRealDisplay()) {
        GlWindowOptions plain = options;
        plain.samples = 0;
        plain.hidden = true;
        plain.fitDisplay = false;  // already looked at
        std::string plainError;
        if (std::unique_ptr<GlWindow> probe = open(plain, plainError);
            probe && softwareRasterizer()) {
            SDL_ShowWindow(probe->window_);
            return probe;
        }
    }
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

    std::string failures;
    // Each context kind is tried with multisampling first, then without: a driver or display
    // without multisampled configurations still gets a window.
    for (int attempt = 0; attempt < 4; ++attempt) {
        const int kindIndex = attempt / 2;
        const ContextKind& kind = kKinds[options.preferGles ? 1 - kindIndex : kindIndex];
        const int samples = attempt % 2 == 0 ? options.samples : 0;
        if (attempt % 2 == 1 && options.samples <= 0)
            continue;
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, kind.profile);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, kind.major);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, kind.minor);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples > 0 ? samples : 0);
        window->window_ =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             options.width, options.height, flags);
        if (!window->window_) {
            failures += std::string(failures.empty() ? "" : "; ") + SDL_GetError();
            continue;
        }
        window->context_ = SDL_GL_CreateContext(window->window_);
        if (window->context_) {
            window->gles_ = kind.gles;
            int given = 0;
            if (samples > 0 && SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &given) == 0)
                window->samples_ = given;
#ifdef GL_MULTISAMPLE  // OpenGL ES (and WebGL) has no such switch: always on there
            if (window->samples_ > 1 && !kind.gles)
                glEnable(GL_MULTISAMPLE);
#endif
            break;
        }
        failures += std::string(failures.empty() ? "" : "; ") + SDL_GetError();
        SDL_DestroyWindow(window->window_);
        window->window_ = nullptr;
    }
    if (!window->context_) {
        error = "cannot make an OpenGL 3.3 or OpenGL ES 3.0 context: " + failures;
        failure = GlWindowError::NoContext;
        return nullptr;  // the destructor quits the video subsystem
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    window->swapWaitsForNothing_ = driver && std::strcmp(driver, "offscreen") == 0;
    window->vsync_ = options.vsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!window->vsync_)
        SDL_GL_SetSwapInterval(0);
    return window;
}

GlWindow::~GlWindow() {
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_)
        SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void GlWindow::drawableSize(int& width, int& height) const {
    SDL_GL_GetDrawableSize(window_, &width, &height);
}

std::string GlWindow::description() const {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return std::string(version ? version : "?") + " on " + (renderer ? renderer : "?") +
           (samples_ > 1 ? ", " + std::to_string(samples_) + "x multisampling" : "");
}

void GlWindow::swap() {
    SDL_GL_SwapWindow(window_);
    // The offscreen driver's surface is never shown, so its swap neither flushes nor waits, and
    // Mesa's software rasteriser queued frame after frame behind it: a screenshot run's memory
    // grew by about 50 MB a second of menu, to 2.4 GB (with the same run in an X window flat at
    // 170 MB). Finishing each frame keeps at most one frame in flight, as a real swap does.
    if (swapWaitsForNothing_)
        glFinish();
}

}  // namespace engine
