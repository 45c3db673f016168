#pragma once
// Game time of a scene. Every frame's real time is multiplied by the time scale to give the
// frame's game time; the game clock is the sum of those since launch.

#include <cstdint>

namespace engine {

struct Time {
    /// Length of one physics step, seconds of game time.
    static constexpr double kFixedStep = 0.02;
    /// Longest real frame the window loop passes on, seconds: a stall does not make the game jump.
    static constexpr double kMaxRealFrame = 1.0 / 3.0;

    /// Game time of this frame, seconds (real frame time times the time scale).
    double deltaTime = 0.0;
    /// Real time of this frame, seconds.
    double unscaledDeltaTime = 0.0;
    /// Multiplier of real time into game time; 0 stops game time, routines on seconds and physics.
    double timeScale = 1.0;
    /// The game clock: game seconds since launch.
    double time = 0.0;
    /// Game seconds since the current scene was loaded.
    double timeSinceLevelLoad = 0.0;
    /// Real seconds since launch.
    double realtimeSinceStartup = 0.0;
    /// Game clock of the last physics step taken.
    double fixedTime = 0.0;
    /// Frames begun since launch; the first frame is 1.
    std::uint64_t frameCount = 0;

    /// Convenience for game code, which keeps its times in float.
    float dt() const { return static_cast<float>(deltaTime); }
};

}  // namespace engine
