#pragma once
// One frame of a window program, the same step whichever loop drives it: the desktop's own
// `while` (runDesktopLoop), a browser's or a phone's frame callback. A frame takes the window's
// events, gives the scene the screen's size, runs the program's frame of the real time since
// the last one (capped, so a stall does not make the game jump; exactly 1/60 s when frames are
// exact, and on the first frame, which has no time behind it), draws it and shows it.

#include <chrono>
#include <functional>
#include <utility>

namespace engine {

class FrameLimiter;
class Program;
class SdlPlatform;

class WindowFrame {
  public:
    /// Told the frame's number, from 1; false ends the program at that point.
    using Hook = std::function<bool(long long frame)>;
    struct Hooks {
        /// After the frame is drawn, before it is shown (a screenshot reads it back here).
        Hook drawn;
        /// Once the frame is shown.
        Hook shown;
    };

    /// `exactFrames` runs every frame at 1/60 s whatever time passed (screenshots).
    WindowFrame(SdlPlatform& platform, Program& program, bool exactFrames, Hooks hooks = {});

    /// Runs one frame. False once the program should end: the window was closed (the frame
    /// is then not run), the game asked to quit, or a hook said so.
    bool frame();
    /// Frames begun so far.
    long long frames() const { return frames_; }

  private:
    using Clock = std::chrono::steady_clock;

    SdlPlatform& platform_;
    Program& program_;
    bool exactFrames_;
    Hooks hooks_;
    long long frames_ = 0;
    Clock::time_point previous_;
};

/// The desktop's loop: frame() until it ends, at most at `limiter`'s rate; a minimised window,
/// whose swaps may not wait for the display, goes on at about 60 frames a second instead of
/// spinning.
void runDesktopLoop(WindowFrame& frame, SdlPlatform& platform, FrameLimiter& limiter);

}  // namespace engine
