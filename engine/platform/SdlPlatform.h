#pragma once
// The desktop's platform, over SDL: its subsystems started in one place, the window with its
// OpenGL context and renderer, the window's events turned into the scene's focus and the
// input's pointer and keys, the screen's size and density, and whether the game is in the
// background (minimised, hidden, or a phone's paused activity). A phone's
// or a browser's platform gives the same to WindowFrame.

#include <memory>
#include <string>

#include "engine/render/GlWindow.h"

namespace engine {

class AudioDevice;
class GlRenderer;
class Log;
class Scene;
class SdlInputSource;

class SdlPlatform {
  public:
    /// Starts SDL's video, opens the window and its context and makes the renderer; returns
    /// null and sets `error` (and `why`, when given: see GlWindow::open) when any of it fails.
    static std::unique_ptr<SdlPlatform> open(const GlWindowOptions& options, std::string& error,
                                             GlWindowError* why = nullptr);
    ~SdlPlatform();
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    /// Starts SDL's audio and opens the system's output through the mixer; null (with a line
    /// on `log`) when none opens, and the game is then silent. Audio is left running until the
    /// process ends: quitting it waits for its device-watching thread to wake, up to a tenth of
    /// a second at every exit, for nothing the process needs.
    std::unique_ptr<AudioDevice> openAudio(Log& log);

    GlWindow& window() { return *window_; }
    GlRenderer& renderer() { return *renderer_; }
    /// The input of the window's mouse, fingers and keys (a program may play another source).
    const std::shared_ptr<SdlInputSource>& input() const { return input_; }

    /// Takes every pending event of the window: focus changes go to `scene`, the rest to the
    /// window's input source.
    void pumpEvents(Scene& scene);
    /// Whether the window was closed (or the system ends the application).
    bool closed() const;
    /// Gives the drawable's size and the display's density to `scene`'s screen, and the size
    /// to the input; a minimised window, which has none, keeps the last.
    void syncScreenSize(Scene& scene);
    bool minimised() const;
    /// Whether the game is out of sight: its window minimised or hidden since it was shown, or
    /// (on a phone) its activity paused. Told by the window's events, so that a window made
    /// hidden on purpose (a screenshot's) is not taken for one sent away. A window that the
    /// platform's own screen covers (setCovered) counts as out of sight too.
    bool inBackground() const;
    /// Whether something of the platform's covers the game, as a browser page's card: the game
    /// then pauses as in the background.
    void setCovered(bool covered) { covered_ = covered; }
    /// Shows the frame drawn since the last one shown.
    void present();

  private:
    SdlPlatform() = default;

    std::unique_ptr<GlWindow> window_;
    std::unique_ptr<GlRenderer> renderer_;
    std::shared_ptr<SdlInputSource> input_;
    bool background_ = false;
    bool covered_ = false;
};

}  // namespace engine
