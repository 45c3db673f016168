#include "engine/platform/SdlPlatform.h"

#include <SDL.h>

#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/UiOverlay.h"

namespace engine {

std::unique_ptr<SdlPlatform> SdlPlatform::open(const GlWindowOptions& options, std::string& error,
                                               GlWindowError* why) {
    std::unique_ptr<GlWindow> window = GlWindow::open(options, error, why);
    if (!window)
        return nullptr;
    std::unique_ptr<SdlPlatform> platform(new SdlPlatform);
    platform->renderer_ =
        std::make_unique<GlRenderer>(window->gles(), std::make_unique<UiOverlay>());
    platform->window_ = std::move(window);
    platform->input_ = std::make_shared<SdlInputSource>();
    return platform;
}

// The renderer's GL objects go while the context they were made in is still current.
SdlPlatform::~SdlPlatform() {
    renderer_.reset();
    window_.reset();
}

std::unique_ptr<AudioDevice> SdlPlatform::openAudio(Log& log) {
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    return SdlAudioDevice::open(log);
}

void SdlPlatform::pumpEvents(Scene& scene) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    scene.setApplicationFocus(true);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    scene.setApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    background_ = true;
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    background_ = false;
                    break;
                default:
                    break;
            }
        } else if (event.type == SDL_APP_WILLENTERBACKGROUND ||
                   event.type == SDL_APP_DIDENTERBACKGROUND) {
            background_ = true;  // a phone's activity pausing
        } else if (event.type == SDL_APP_DIDENTERFOREGROUND) {
            background_ = false;
        }
        input_->handleEvent(event);
    }
}

bool SdlPlatform::inBackground() const {
    return background_ || covered_ || minimised();
}

bool SdlPlatform::closed() const {
    return input_->quitRequested();
}

namespace {

/// The display's density as dots per inch in the phones' sense: on Android the density the
/// system reports for the display; on the desktop the window's pixels per screen coordinate (2
/// on a high-density display that scales its desktop), so that a density-independent pixel is a
/// screen coordinate, as the desktop's own controls are.
float displayDpi(SDL_Window* window, int drawableWidth) {
#if defined(__ANDROID__)
    float ddpi = 0.0f;
    if (SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window), &ddpi, nullptr, nullptr) == 0 &&
        ddpi > 0.0f)
        return ddpi;
#endif
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(window, &windowWidth, &windowHeight);
    if (windowWidth <= 0)
        return Screen::kBaselineDpi;
    return Screen::kBaselineDpi * static_cast<float>(drawableWidth) /
           static_cast<float>(windowWidth);
}

}  // namespace

void SdlPlatform::syncScreenSize(Scene& scene) {
    int width = 0, height = 0;
    window_->drawableSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    scene.screen().width = width;
    scene.screen().height = height;
    scene.screen().dpi = displayDpi(window_->handle(), width);
    input_->setDrawableSize(width, height);
}

bool SdlPlatform::minimised() const {
    return (SDL_GetWindowFlags(window_->handle()) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlPlatform::present() {
    window_->swap();
}

}  // namespace engine
