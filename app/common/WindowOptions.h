#pragma once
// The window program's command line: its options, and the table of flags that reads them and
// writes its --help text.

#include <optional>
#include <string>
#include <vector>

#include "app/common/GameProgram.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/GlWindow.h"
#include "engine/render/ResolutionController.h"

namespace volandra::app {

struct WindowOptions {
    GameProgramOptions program;
    std::string scene;  // empty: the game's first scene, or its player's with --bot
    int width = 540;
    int height = 960;
    /// --size was given: a shown window of that size must fit the display.
    bool sizeGiven = false;
    bool fullscreen = false;
    bool vsync = true;
    double fps = 60.0;
    long long frames = -1;
    std::string screenshot;
    std::string inputPath;
    std::vector<engine::ScriptEvent> script;  // read from inputPath with the command line
    bool bot = false;
    /// A free-flight camera on the main camera of every scene.
    bool freeCamera = false;
    /// With a screenshot: its exact frames paced to real time.
    bool realtime = false;
    double after = 0.0;
    bool afterGiven = false;
    int readyFd = -1;
    /// Where each drawn frame's counts go as a JSON line (FrameStatsLog); empty: nowhere.
    std::string frameStatsPath;
    /// --render-scale: the world's resolution, over the render.scale setting; empty: the setting.
    std::optional<engine::ResolutionSetting> renderScale;
};

/// --render-scale's value: "auto" or a number from 0.5 to 1. Throws cli::UsageError otherwise.
engine::ResolutionSetting renderScaleFlag(const std::string& value);

/// Reads the command line into `options` (whose scene is the game's first unless told another)
/// and checks it whole; false when it asked for the help text, which is then printed. Throws
/// cli::UsageError on a bad one.
bool readWindowCommandLine(int argc, char** argv, WindowOptions& options);

/// Largest side --size takes, pixels: a window's framebuffers grow with its area.
constexpr int kMaxWindowSide = 8192;

/// The window the options ask for; a screenshot's is hidden and does not wait for the display.
/// A shown window of a --size given must fit the display; a screenshot's, never shown, need not.
engine::GlWindowOptions glWindowOptions(const WindowOptions& options);

}  // namespace volandra::app
