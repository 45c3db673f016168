// The world's resolution as a function of the frame times it is told: steps down while frames
// stay over budget, climbs back with headroom, and never swings back and forth.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/render/ResolutionController.h"

namespace enginetest {
namespace {

using engine::ResolutionController;
using engine::ResolutionSetting;
using engine::ResolutionTuning;

const ResolutionTuning kTuning;
constexpr double kMs = 1e-3;

struct Played {
    /// Frames drawn at each level of kLevels, and the scale after the last.
    int framesAt[ResolutionController::kLevels.size()] = {};
    float last = 1.0f;
};

/// Plays `frames` frames whose time the `frameTime` of the current scale gives: the closed loop
/// of a renderer whose cost follows its pixels.
Played play(ResolutionController& controller, int frames,
            const std::function<double(float scale)>& frameTime) {
    Played run;
    float scale = controller.scale();
    for (int i = 0; i < frames; ++i) {
        for (std::size_t level = 0; level < ResolutionController::kLevels.size(); ++level)
            run.framesAt[level] += ResolutionController::kLevels[level] == scale;
        scale = controller.frameTook(frameTime(scale));
    }
    run.last = scale;
    return run;
}

/// Frames of `seconds` each that make one window of the controller's.
int framesPerWindow(double seconds) {
    int frames = 0;
    double sum = 0.0;
    while (frames < kTuning.window &&
           (frames < kTuning.fewestFrames || sum < kTuning.windowSeconds)) {
        ++frames;
        sum += seconds;
    }
    return frames;
}

TEST(ResolutionSetting, ReadsAutoOrAFractionFromAHalfToOne) {
    struct Case {
        const char* text;
        bool valid;
        bool automatic;
        float fixed;
    };
    const Case cases[] = {
        {"auto", true, true, 1.0f},   {"1", true, false, 1.0f},     {"0.5", true, false, 0.5f},
        {"0.75", true, false, 0.75f}, {"1.0", true, false, 1.0f},   {"", false, false, 0.0f},
        {"0.49", false, false, 0.0f}, {"1.01", false, false, 0.0f}, {"2", false, false, 0.0f},
        {"-1", false, false, 0.0f},   {"nan", false, false, 0.0f},  {"inf", false, false, 0.0f},
        {"0.7x", false, false, 0.0f}, {" 0.7", false, false, 0.0f}, {"Auto", false, false, 0.0f},
        {".", false, false, 0.0f},    {"0.5.", false, false, 0.0f}, {".75", true, false, 0.75f},
    };
    for (const Case& c : cases) {
        const auto setting = ResolutionSetting::parse(c.text);
        ASSERT_EQ(setting.has_value(), c.valid) << '"' << c.text << '"';
        if (!setting)
            continue;
        EXPECT_EQ(setting->automatic, c.automatic) << c.text;
        if (!c.automatic) {
            EXPECT_FLOAT_EQ(setting->fixed, c.fixed) << c.text;
            EXPECT_EQ(ResolutionSetting::parse(setting->text())->fixed, setting->fixed);
        }
    }
    EXPECT_EQ(ResolutionSetting{}.text(), "auto");
}

TEST(ResolutionController, AFixedSettingIgnoresTheFrameTimes) {
    ResolutionController controller(ResolutionSetting{false, 0.75f});
    const Played run = play(controller, 2000, [](float) { return 200 * kMs; });
    EXPECT_FLOAT_EQ(run.last, 0.75f);
    EXPECT_EQ(controller.changes(), 0);
}

TEST(ResolutionController, FramesOverBudgetStepDownOneLevelAWindowToTheSmallestAndStay) {
    // A window is half a second of frames, or the fewest frames judged when they are slower.
    for (const double seconds : {30 * kMs, 60 * kMs, 0.2}) {
        ResolutionController controller;
        const int frames = framesPerWindow(seconds);
        EXPECT_EQ(frames, seconds < 0.1 ? static_cast<int>(std::ceil(0.5 / seconds))
                                        : kTuning.fewestFrames);
        for (std::size_t level = 1; level < ResolutionController::kLevels.size(); ++level) {
            for (int i = 0; i < frames - 1; ++i)
                controller.frameTook(seconds);
            EXPECT_FLOAT_EQ(controller.scale(), ResolutionController::kLevels[level - 1]);
            controller.frameTook(seconds);
            EXPECT_FLOAT_EQ(controller.scale(), ResolutionController::kLevels[level]);
        }
    }
    ResolutionController controller;
    const Played run = play(controller, 5000, [](float) { return 60 * kMs; });
    EXPECT_FLOAT_EQ(run.last, ResolutionController::kSmallest);
    EXPECT_EQ(controller.changes(), static_cast<int>(ResolutionController::kLevels.size()) - 1);
}

TEST(ResolutionController, SlowFramesShorterThanHalfAWindowMoveNothing) {
    // A scene load or a shader built on first use: one frame in three takes a fifth of a second.
    ResolutionController controller;
    int frame = 0;
    const Played run = play(controller, 3000, [&](float) { return ++frame % 3 ? 15 * kMs : 0.2; });
    EXPECT_FLOAT_EQ(run.last, 1.0f);
    EXPECT_EQ(controller.changes(), 0);
}

TEST(ResolutionController, HeadroomClimbsBackToTheWholeScreen) {
    ResolutionController controller;
    play(controller, 10 * kTuning.window, [](float) { return 60 * kMs; });
    ASSERT_FLOAT_EQ(controller.scale(), ResolutionController::kSmallest);
    // Frames paced by a display at 60 Hz: headroom at every level.
    const Played run = play(controller, 100 * kTuning.window, [](float) { return 16.7 * kMs; });
    EXPECT_FLOAT_EQ(run.last, 1.0f);
    EXPECT_EQ(controller.changes(),
              2 * (static_cast<int>(ResolutionController::kLevels.size()) - 1));
}

TEST(ResolutionController, ACostThatFollowsThePixelsSettlesOnTheLargestLevelWithinBudget) {
    // 44 ms at full resolution, 33 at 0.85, 24 at 0.7: over, over, within (but without the
    // headroom to try 0.85 again).
    ResolutionController controller;
    const Played run = play(controller, 60'000, [](float s) { return (4 + 40 * s * s) * kMs; });
    EXPECT_FLOAT_EQ(run.last, 0.7f);
    EXPECT_EQ(controller.changes(), 2);
}

TEST(ResolutionController, ALevelThatCannotHoldIsTriedEverMoreRarely) {
    // Full resolution is over budget, 0.85 well under it: each try of full resolution fails
    // within a window, and the waits before the next try double up to the longest.
    ResolutionController controller;
    const int frames = 200'000;  // an hour at 60 frames a second
    const Played run =
        play(controller, frames, [](float s) { return (s == 1.0f ? 34 : 16) * kMs; });
    const int tries = controller.changes() / 2;
    const int longestGap = kTuning.longestWait * kTuning.window;
    EXPECT_LE(tries, 8 + frames / longestGap);
    // The frames over budget: the first window, and one window per try.
    EXPECT_LE(run.framesAt[0], (tries + 1) * kTuning.window);
    EXPECT_LT(run.framesAt[0], frames / 50);
    EXPECT_FLOAT_EQ(run.last, 0.85f);
}

TEST(ResolutionController, AClimbThatHoldsLetsTheNextOneWaitOnlyTheShortestWait) {
    // A level that failed many times once becomes affordable (a lighter scene): the climb holds
    // and a later slow stretch followed by a quick one climbs back after the first wait.
    ResolutionController controller;
    play(controller, 40'000, [](float s) { return (s == 1.0f ? 34 : 16) * kMs; });
    play(controller, 200 * kTuning.window, [](float) { return 10 * kMs; });
    ASSERT_FLOAT_EQ(controller.scale(), 1.0f);
    // Slow frames until the first step down (the slow stretch need not begin a window).
    for (int i = 0; i < 2 * kTuning.window && controller.scale() == 1.0f; ++i)
        controller.frameTook(40 * kMs);
    ASSERT_FLOAT_EQ(controller.scale(), 0.85f);
    play(controller, kTuning.climbWait * framesPerWindow(10 * kMs), [](float) { return 10 * kMs; });
    EXPECT_FLOAT_EQ(controller.scale(), 1.0f);
}

}  // namespace
}  // namespace enginetest
