#include "engine/platform/SdlPlatform.h"

#include <SDL.h>

#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Scene.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/GlRenderer.h"
#include "engine/ui/UiOverlay.h"

namespace engine {

std::unique_ptr<SdlPlatform> SdlPlatform::open(const GlWindowOptions& options, std::string& error) {
    std::unique_ptr<GlWindow> window = GlWindow::open(options, error);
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
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                scene.setApplicationFocus(true);
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                scene.setApplicationFocus(false);
        }
        input_->handleEvent(event);
    }
}

bool SdlPlatform::closed() const {
    return input_->quitRequested();
}

void SdlPlatform::syncScreenSize(Scene& scene) {
    int width = 0, height = 0;
    window_->drawableSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    scene.screen().width = width;
    scene.screen().height = height;
    input_->setDrawableSize(width, height);
}

bool SdlPlatform::minimised() const {
    return (SDL_GetWindowFlags(window_->handle()) & SDL_WINDOW_MINIMIZED) != 0;
}

void SdlPlatform::present() {
    window_->swap();
}

}  // namespace engine
