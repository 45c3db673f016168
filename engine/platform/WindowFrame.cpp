/*
 * Takes a window program through one frame per call: events first, then the choice to pause, the
 * clock, the game, the drawing and the showing. The measured time goes two ways, rounded by
 * inSteps for the game and unrounded to the resolution controller, whose scale must reach the
 * renderer before it draws. Between calls, fresh_ marks that a pause came before, and carried_
 * holds what rounding left.
 */
#include "engine/platform/WindowFrame.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Replay.h"
#include "engine/platform/Program.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/GlRenderer.h"

namespace engine {

namespace {
constexpr double kExactFrame = 1.0 / 60.0;
static_assert(128 * WindowFrame::kFrameStep == kExactFrame);
static_assert(WindowFrame::kMostSteps * WindowFrame::kFrameStep == Time::kMaxRealFrame);
}  // namespace

double WindowFrame::inSteps(double realSeconds) {
    // Negated so that a NaN time also counts as a stall.
    const bool stalled = !(realSeconds < Time::kMaxRealFrame);
    const double wanted = stalled ? Time::kMaxRealFrame : std::max(0.0, realSeconds) + carried_;
    // For example, 0.0167 s with nothing carried is 128.256 steps: 128 are run and about 0.00003 s
    // is carried. At least one step always runs, so a very short frame leaves a negative carry
    // that later frames pay back.
    const double counted =
        std::clamp(std::nearbyint(wanted / kFrameStep), 1.0, static_cast<double>(kMostSteps));
    const double seconds = frameSecondsOf(static_cast<std::uint32_t>(counted), kFrameStep);
    carried_ = stalled ? 0.0 : std::clamp(wanted - seconds, -kExactFrame, kExactFrame);
    return seconds;
}

WindowFrame::WindowFrame(SdlPlatform& platform, Program& program, bool exactFrames, Hooks hooks)
    : platform_(platform),
      program_(program),
      exactFrames_(exactFrames),
      hooks_(std::move(hooks)),
      previous_(Clock::now()) {}

bool WindowFrame::frame() {
    Scene& scene = program_.scene();
    platform_.pumpEvents(scene);
    if (platform_.closed())
        return false;
    // A screenshot's frames are exact and its window hidden on purpose: it never pauses.
    const bool background = platform_.inBackground() && !exactFrames_;
    if (background != paused_) {
        paused_ = background;
        program_.backgroundChanged(background);
    }
    // previous_ is not moved during a pause, so the next measured time spans all of it; fresh_
    // keeps that time from both the game and the resolution controller.
    if (paused_) {
        fresh_ = true;
        return !program_.quitRequested();
    }
    ++frames_;
    platform_.syncScreenSize(scene);
    const Clock::time_point now = Clock::now();
    const double real = std::chrono::duration<double>(now - previous_).count();
    previous_ = now;
    const bool exact = exactFrames_ || fresh_;
    program_.runFrame(exact ? kExactFrame : inSteps(real));
    fresh_ = false;
    const int changes = resolution_.changes();
    const float scale = exact ? resolution_.scale() : resolution_.frameTook(real);
    if (resolution_.changes() != changes)
        scene.log().info("render: the world is drawn at " + ResolutionSetting{false, scale}.text() +
                         " of each side");
    platform_.renderer().setSceneScale(scale);
    platform_.renderer().render(scene);
    if (hooks_.drawn && !hooks_.drawn(frames_))
        return false;
    platform_.present();
    if (hooks_.shown && !hooks_.shown(frames_))
        return false;
    return !program_.quitRequested();
}

void runDesktopLoop(WindowFrame& frame, SdlPlatform& /*platform*/, FrameLimiter& limiter) {
    while (frame.frame()) {
        if (frame.paused())
            SDL_WaitEventTimeout(nullptr, 100);
        else
            limiter.wait();
    }
}

}  // namespace engine
