#pragma once
// An SDL window with an OpenGL context current on the calling thread: OpenGL 3.3 core where the
// driver has it, else OpenGL ES 3.0. Owns SDL's video subsystem for its lifetime. The drawable
// size (pixels) can differ from the window size on high-density screens; the game's screen is
// the drawable size.

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct GlWindowOptions {
    std::string title = "Volandra";
    /// Window size, screen coordinates (pixels on an ordinary screen).
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool resizable = true;
    /// Ask for vertical sync; vsyncActive() tells whether the driver gave it.
    bool vsync = true;
    /// Never shown (tests, benchmarks, screenshots).
    bool hidden = false;
    /// Try OpenGL ES 3.0 before OpenGL 3.3 core (phones; tests of the ES shaders).
    bool preferGles = false;
    /// Samples per pixel to ask for (anti-aliased edges); 0 asks for none. Where the driver or
    /// the display has no multisampled configuration the window opens without, and so does a
    /// shown desktop window whose driver draws on the CPU (see GlWindow::open).
    int samples = 4;
    /// Refuse a shown window larger than the display it opens on (GlWindowError::
    /// LargerThanDisplay). A driver with no real display (offscreen, dummy) has no size to fit.
    bool fitDisplay = false;
};

/// Why GlWindow::open failed.
enum class GlWindowError { NoError, NoVideo, LargerThanDisplay, NoContext };

class GlWindow {
  public:
    /// Opens the window and its context; returns null and sets `error` (and `why`, when given)
    /// when either fails.
    static std::unique_ptr<GlWindow> open(const GlWindowOptions& options, std::string& error,
                                          GlWindowError* why = nullptr);
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;
    ~GlWindow();

    SDL_Window* handle() const { return window_; }
    /// Size of the framebuffer, pixels.
    void drawableSize(int& width, int& height) const;
    /// Whether the context is OpenGL ES (shaders then take the ES version line).
    bool gles() const { return gles_; }
    bool vsyncActive() const { return vsync_; }
    /// Samples per pixel of the window's framebuffer (0 or 1: not multisampled).
    int samples() const { return samples_; }
    /// The driver's version and renderer strings, for the log.
    std::string description() const;
    /// Shows the frame drawn since the last swap.
    void swap();

  private:
    GlWindow() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool gles_ = false;
    bool vsync_ = false;
    int samples_ = 0;
    /// Whether a swap shows nothing that waits for the frame (SDL's offscreen driver): the
    /// frame is then finished by hand, see swap().
    bool swapWaitsForNothing_ = false;
};

}  // namespace engine
