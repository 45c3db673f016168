// volandra: the game in a window. The platform opens the window and feeds its events to the
// game; each frame runs one step of the real time that passed, drawn and shown. With
// --screenshot the frames run at exactly 1/60 s, so the picture is the same on every run.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>  // std::jthread

#include "app/common/FrameStatsLog.h"
#include "app/common/GameProgram.h"
#include "app/common/ProgramSettings.h"
#include "app/common/ScriptedPlay.h"
#include "app/common/WindowOptions.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/SdlInputSource.h"
#include "engine/platform/ResolutionSettings.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/WindowFrame.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/PngFile.h"
#include "engine/ui/UiSystem.h"
#include "game/VolandraGame.h"

namespace {

using volandra::app::WindowOptions;

/// Frames of 1/60 s that take the game from its start to `seconds` (the first frame at least).
long long framesUntil(double seconds) {
    return std::max(1LL, static_cast<long long>(std::llround(seconds * 60.0)));
}

/// One line on --ready-fd. A reader that has gone is no concern of the game's: the write fails
/// with EPIPE instead of raising SIGPIPE, which is ignored for that.
void reportFirstFrame(int readyFd) {
    if (readyFd < 0)
        return;
    std::signal(SIGPIPE, SIG_IGN);
    (void)!write(readyFd, "\n", 1);
}

bool writeScreenshot(engine::SdlPlatform& platform, const engine::Scene& scene,
                     const std::string& path) {
    const int width = scene.screen().width, height = scene.screen().height;
    std::string error;
    if (!engine::writePng(path, width, height, platform.renderer().readPixels(width, height),
                          error)) {
        std::fprintf(stderr, "volandra: %s\n", error.c_str());
        return false;
    }
    return true;
}

/// Plays the game in the open window until it closes, the game quits or the frames asked for
/// have run, each drawn frame's counts written to `frameStats` when there is one; returns the
/// exit status.
int play(const engine::GameDescription& game, const WindowOptions& options,
         engine::SdlPlatform& platform, std::unique_ptr<engine::AudioDevice> audio,
         volandra::app::FrameStatsLog* frameStats) {
    volandra::app::GameProgram program(game, options.program, std::move(audio));
    engine::Scene& scene = program.scene();
    auto& input = scene.system<engine::Input>();
    std::shared_ptr<engine::ScriptedInputSource> scripted;
    if (!options.inputPath.empty())
        scripted = volandra::app::scriptedPlay(options.script, scene);
    if (options.bot && scripted)
        input.setSource(volandra::app::botThenScript(game.makePlayer(options.program.seed).input,
                                                     scripted, game.matchOver));
    else if (options.bot)
        input.setSource(game.makePlayer(options.program.seed).input);
    else if (scripted)
        input.setSource(scripted);
    else
        input.setSource(platform.input());
    // Made right after Input, so it reads the frame's pointer at the input stage.
    scene.system<engine::UiSystem>();
    if (options.freeCamera && game.freeCamera)
        game.freeCamera(scene);  // a camera the player moves: no replay could see the same
    else
        program.recordMatches(engine::WindowFrame::kFrameStep);
    program.log().info("volandra: " + platform.window().description() +
                       (platform.window().vsyncActive() ? ", vsync" : ", no vsync"));
    program.loadScene(options.scene);

    const bool capture = !options.screenshot.empty();
    const long long lastFrame = capture ? framesUntil(options.after) : options.frames;
    int status = 0;
    engine::WindowFrame::Hooks hooks;
    const auto started = std::chrono::steady_clock::now();
    hooks.drawn = [&](long long frame) {
        if (frameStats) {
            const engine::GlRenderer::FrameStats& drawn = platform.renderer().lastFrame();
            frameStats->frameDrawn(frame, drawn.drawCalls, drawn.stateChanges, drawn.triangles);
        }
        if (capture && options.realtime && frame < lastFrame) {
            // Frame N is drawn no earlier than N/60 s after the start, as on screen.
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              std::chrono::duration<double>(static_cast<double>(frame) / 60.0)));
        }
        if (!capture || frame < lastFrame)
            return true;
        status = writeScreenshot(platform, scene, options.screenshot) ? 0 : 1;
        return false;
    };
    hooks.shown = [&](long long frame) {
        if (frame == 1)
            reportFirstFrame(options.readyFd);
        return lastFrame <= 0 || frame < lastFrame;
    };
    engine::WindowFrame frame(platform, program, capture, std::move(hooks));
    frame.setResolution(options.renderScale
                            ? *options.renderScale
                            : engine::resolutionSetting(program.settings(), program.log()));
    engine::FrameLimiter limiter(platform.window().vsyncActive() ? 0.0 : options.fps);
    engine::runDesktopLoop(frame, platform, limiter);
    if (scripted && !scripted->failure().empty()) {
        std::fprintf(stderr, "volandra: %s\n", scripted->failure().c_str());
        return 2;
    }
    std::string error;
    if (frameStats && !frameStats->close(error)) {
        std::fprintf(stderr, "volandra: %s\n", error.c_str());
        return 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const engine::GameDescription game = volandra::describeGame();
    WindowOptions options;
    std::unique_ptr<volandra::app::FrameStatsLog> frameStats;
    try {
        if (!volandra::app::readWindowCommandLine(argc, argv, options))
            return 0;
        if (options.scene.empty())
            options.scene =
                options.bot && !game.playerScene.empty() ? game.playerScene : game.firstScene;
        if (!options.inputPath.empty())
            options.script = volandra::app::readInputScript(options.inputPath);
        volandra::app::checkProgramSettings(options.program);
        if (!volandra::app::hasScene(game, options.scene))
            throw std::runtime_error("no scene called \"" + options.scene + "\"");
        if (!options.frameStatsPath.empty())
            frameStats = std::make_unique<volandra::app::FrameStatsLog>(options.frameStatsPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra: %s\n", e.what());
        return 2;
    }

    const bool capture = !options.screenshot.empty();
    // The game's assets are made on a thread of their own from the first moment, while the
    // window and its context open; it is joined before the game is made (and by std::jthread on
    // every early return), so the game then owns them all.
    std::jthread preload([&game] {
        if (game.preloadAssets)
            game.preloadAssets();
    });

    std::string error;
    engine::GlWindowError why = engine::GlWindowError::NoError;
    std::unique_ptr<engine::SdlPlatform> platform =
        engine::SdlPlatform::open(volandra::app::glWindowOptions(options), error, &why);
    if (!platform) {
        // A size the display cannot hold is a bad command line, found once the display is known.
        const bool badSize = why == engine::GlWindowError::LargerThanDisplay;
        std::fprintf(stderr, "volandra: %s%s\n", badSize ? "--size: " : "", error.c_str());
        return badSize ? 2 : 1;
    }

    try {
        // The mixer reports through a log of its own: the program's log is made with the
        // program, which takes the device. A screenshot is silent and traced like a headless run.
        engine::Log audioLog;
        if (options.program.echoLog)
            audioLog.attach(engine::Log::consoleSink());
        std::unique_ptr<engine::AudioDevice> audio;
        if (!capture)
            audio = platform->openAudio(audioLog);
        preload.join();
        return play(game, options, *platform, std::move(audio), frameStats.get());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra: %s\n", e.what());
        return 1;
    }
}
