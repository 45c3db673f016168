#pragma once
// One frame of a window program, the same step whichever loop drives it: the desktop's own
// `while` (runDesktopLoop), a browser's or a phone's frame callback. A frame takes the window's
// events, gives the scene the screen's size, runs the program's frame of the real time since
// the last one (capped, so a stall does not make the game jump; exactly 1/60 s when frames are
// exact, and on the first frame, which has no time behind it), draws it and shows it.
//
// The world is drawn at the resolution a ResolutionController picks from the real frame times
// (the `render.scale` setting); exact frames and the first frame after a pause tell it nothing,
// so a screenshot's world is drawn at full resolution unless the setting fixes another.
//
// A frame's time is a whole number of kFrameStep, the rest of the real time carried to the next
// frame, so that the game's clock keeps to the real one within a step (0.13 ms) and a replay of
// the match holds every frame's time exactly, in a byte or two.
//
// While the game is in the background (its window minimised or hidden, a phone's activity
// paused) no frame runs, as on a phone: the events are still taken, so focus handlers hear of
// the change, but no game time passes and nothing is drawn. The first frame back has no time
// behind it either.

#include <chrono>
#include <cstdint>
#include <functional>
#include <utility>

#include "engine/render/ResolutionController.h"

namespace engine {

class FrameLimiter;
class Program;
class SdlPlatform;

class WindowFrame {
  public:
    /// The step frame times are counted in: 1/60 s is exactly 128 of them, the cap on a frame
    /// (Time::kMaxRealFrame, 1/3 s) exactly 2560.
    static constexpr double kFrameStep = 1.0 / 7680.0;
    static constexpr std::uint32_t kMostSteps = 2560;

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

    /// Runs one frame, or only takes the events while the game is in the background. False
    /// once the program should end: the window was closed (the frame is then not run), the game
    /// asked to quit, or a hook said so.
    bool frame();
    /// Whether the last call found the game in the background and ran no frame.
    bool paused() const { return paused_; }
    /// Frames begun so far.
    long long frames() const { return frames_; }
    /// Automatic (the default) or a fixed fraction of each side for the world's pass.
    void setResolution(ResolutionSetting setting) { resolution_ = ResolutionController(setting); }
    const ResolutionController& resolution() const { return resolution_; }

    /// `realSeconds` (capped) as a whole number of steps, with what the last frames left over;
    /// a stall carries nothing over.
    double inSteps(double realSeconds);

  private:
    using Clock = std::chrono::steady_clock;

    SdlPlatform& platform_;
    Program& program_;
    bool exactFrames_;
    Hooks hooks_;
    long long frames_ = 0;
    bool paused_ = false;
    /// The next frame follows a pause (or is the first): it runs as an exact frame.
    bool fresh_ = true;
    Clock::time_point previous_;
    ResolutionController resolution_;
    /// Real time not yet given to a frame, seconds; within a frame's length either way.
    double carried_ = 0.0;
};

/// The desktop's loop: frame() until it ends, at most at `limiter`'s rate; in the background it
/// sleeps until the next event (or a tenth of a second) instead of spinning.
void runDesktopLoop(WindowFrame& frame, SdlPlatform& platform, FrameLimiter& limiter);

}  // namespace engine
