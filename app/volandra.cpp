// volandra: the game in a window. One SDL window with an OpenGL context; each frame the window's
// events feed the input, the scene runs one frame of the real time that passed (capped, so a
// stall does not make the game jump), the GL renderer draws it and the frame is shown. With
// --screenshot the frames run at exactly 1/60 s, so the picture is the same on every run.

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>  // std::jthread

#include "app/common/GameProgram.h"
#include "app/common/ProgramFlags.h"
#include "app/common/ScriptedPlay.h"
#include "cli/FlagTable.h"
#include "cli/FlagValues.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/platform/GameDescription.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlWindow.h"
#include "engine/render/PngFile.h"
#include "engine/ui/UiOverlay.h"
#include "engine/ui/UiSystem.h"
#include "game/VolandraGame.h"

namespace {

namespace cli = volandra::cli;

struct Options {
    volandra::app::GameProgramOptions program;
    std::string scene;  // the game's first scene unless told another
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    double fps = 60.0;
    long long frames = -1;
    std::string screenshot;
    std::string inputPath;
    std::vector<engine::ScriptEvent> script;  // read from inputPath with the command line
    bool bot = false;
    double after = 0.0;
    bool afterGiven = false;
    int readyFd = -1;
};

const char* kUsageHead =
    "usage: volandra [options]\n"
    "Plays the game in a window: the mouse (or a finger) is the touch, Escape the back key.\n"
    "\n";

/// The window program's flags, reading into `options`.
cli::FlagTable windowFlags(Options& options) {
    cli::FlagTable table;
    table.option("--scene", "NAME", "scene to start in (default: the game's first scene)",
                 [&](const std::string& value) { options.scene = value; });
    volandra::app::addProgramFlags(table, options.program);
    table.option("--size", "WxH", "window size (default 540x960, portrait)",
                 [&](const std::string& value) {
                     const auto [w, h] = cli::pixelSize("--size", value);
                     options.width = w;
                     options.height = h;
                 });
    table.toggle("--fullscreen", "fill the screen", [&] { options.fullscreen = true; });
    table.toggle("--no-vsync", "do not wait for the display; frames are limited to --fps instead",
                 [&] { options.vsync = false; });
    table.option(
        "--fps", "N", "frame limit when vertical sync is off (default 60; 0 for none)",
        [&](const std::string& value) { options.fps = cli::number("--fps", value, 0.0, 1000.0); });
    table.option("--frames", "N", "quit after N frames", [&](const std::string& value) {
        options.frames = cli::integer("--frames", value, 1, 1'000'000'000LL);
    });
    table.option("--input", "FILE",
                 "play an input script instead of the mouse (the lines of\n"
                 "volandra-headless --input)",
                 [&](const std::string& value) { options.inputPath = value; });
    table.toggle("--bot", "the built-in player plays (watch it, or take its screenshots)",
                 [&] { options.bot = true; });
    table.option("--screenshot", "FILE",
                 "run frames of exactly 1/60 s without showing the window, write the\n"
                 "frame reached after --after seconds to FILE as a PNG, and quit",
                 [&](const std::string& value) {
                     if (value.empty())
                         throw cli::UsageError("--screenshot needs a file name");
                     options.screenshot = value;
                 });
    table.option("--after", "SECONDS",
                 "game start to the screenshot's frame (default 0: the first frame)",
                 [&](const std::string& value) {
                     options.after = cli::number("--after", value, 0.0, 36000.0);
                     options.afterGiven = true;
                 });
    table.option("--ready-fd", "FD",
                 "write a line to the open descriptor FD once the first frame is\n"
                 "shown (for start-up timing)",
                 [&](const std::string& value) {
                     options.readyFd =
                         static_cast<int>(cli::integer("--ready-fd", value, 0, 1 << 20));
                     if (fcntl(options.readyFd, F_GETFD) == -1)
                         throw cli::UsageError("--ready-fd " + std::to_string(options.readyFd) +
                                               " is not an open descriptor");
                 });
    return table;
}

/// Reads the command line; false when it asked for the help text, which is then printed.
bool parse(int argc, char** argv, Options& options) {
    // The window draws the house adverts over the game.
    options.program.houseAds = true;
    options.program.desktop = true;
    const cli::FlagTable table = windowFlags(options);
    if (table.parse(argc, argv).helpAsked) {
        std::cout << kUsageHead << table.usage();
        return false;
    }
    if (options.afterGiven && options.screenshot.empty())
        throw cli::UsageError("--after goes with --screenshot");
    if (options.bot && !options.inputPath.empty())
        throw cli::UsageError("give --bot or --input, not both");
    if (!options.screenshot.empty() && options.frames >= 0)
        throw cli::UsageError("give --screenshot or --frames, not both");
    if (!options.screenshot.empty() && options.readyFd >= 0)
        throw cli::UsageError("--ready-fd goes with a shown window, not --screenshot");
    return true;
}

/// Frames of 1/60 s that take the game from its start to `seconds` (the first frame at least).
long long framesUntil(double seconds) {
    return std::max(1LL, static_cast<long long>(std::llround(seconds * 60.0)));
}

class WindowGame {
  public:
    WindowGame(const engine::GameDescription& game, const Options& options,
               engine::GlWindow& window, std::unique_ptr<engine::GlRenderer> renderer,
               std::unique_ptr<engine::AudioDevice> audio)
        : options_(options),
          window_(window),
          renderer_(std::move(renderer)),
          program_(game, options.program, std::move(audio)),
          input_(std::make_shared<engine::SdlInputSource>()),
          limiter_(window.vsyncActive() ? 0.0 : options.fps) {
        engine::Scene& scene = program_.scene();
        if (options.bot)
            scene.system<engine::Input>().setSource(game.makePlayer(options.program.seed).input);
        else if (options.inputPath.empty())
            scene.system<engine::Input>().setSource(input_);
        else
            scene.system<engine::Input>().setSource(
                volandra::app::scriptedPlay(options.script, scene));
        // Made right after Input, so it reads the frame's pointer at the input stage.
        scene.system<engine::UiSystem>();
        program_.log().info("volandra: " + window.description() +
                            (window.vsyncActive() ? ", vsync" : ", no vsync"));
    }

    /// Runs until the window closes, the game quits or the frames asked for have run. Returns
    /// the exit status.
    int run() {
        engine::Scene& scene = program_.scene();
        if (!scene.sceneManager().isRegistered(options_.scene)) {
            std::fprintf(stderr, "volandra: no scene called \"%s\"\n", options_.scene.c_str());
            return 2;
        }
        program_.loadScene(options_.scene);
        const bool capture = !options_.screenshot.empty();
        const long long lastFrame = capture ? framesUntil(options_.after) : options_.frames;
        using Clock = std::chrono::steady_clock;
        Clock::time_point previous = Clock::now();
        for (long long frame = 1;; ++frame) {
            pumpEvents(scene);
            if (input_->quitRequested())
                return 0;
            syncScreenSize(scene);
            const Clock::time_point now = Clock::now();
            const double real = std::chrono::duration<double>(now - previous).count();
            previous = now;
            // The first frame has no real time behind it; a screenshot's frames are exact.
            const double dt = capture
                                  ? 1.0 / 60.0
                                  : (frame == 1 ? 1.0 / 60.0 : engine::Scene::capRealFrame(real));
            program_.runFrame(dt);
            renderer_->render(scene);
            if (capture && frame >= lastFrame)
                return writeScreenshot(scene);
            window_.swap();
            if (frame == 1)
                reportFirstFrame();
            if (program_.quitRequested() || (lastFrame > 0 && frame >= lastFrame))
                return 0;
            limiter_.wait();
            // A minimised window's swaps may not wait for the display: the game goes on at
            // about 60 frames a second instead of spinning.
            if (SDL_GetWindowFlags(window_.handle()) & SDL_WINDOW_MINIMIZED)
                SDL_Delay(16);
        }
    }

  private:
    /// One line on --ready-fd, once. A reader that has gone is no concern of the game's: the
    /// write fails with EPIPE instead of raising SIGPIPE, which is ignored for that.
    void reportFirstFrame() const {
        if (options_.readyFd < 0)
            return;
        std::signal(SIGPIPE, SIG_IGN);
        (void)!write(options_.readyFd, "\n", 1);
    }

    void pumpEvents(engine::Scene& scene) {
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

    void syncScreenSize(engine::Scene& scene) {
        int width = 0, height = 0;
        window_.drawableSize(width, height);
        if (width <= 0 || height <= 0)
            return;  // minimised: keep the last size
        scene.screen().width = width;
        scene.screen().height = height;
        input_->setDrawableSize(width, height);
    }

    int writeScreenshot(engine::Scene& scene) {
        const int width = scene.screen().width, height = scene.screen().height;
        std::string error;
        if (!engine::writePng(options_.screenshot, width, height,
                              renderer_->readPixels(width, height), error)) {
            std::fprintf(stderr, "volandra: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }

    const Options& options_;
    engine::GlWindow& window_;
    std::unique_ptr<engine::GlRenderer> renderer_;
    volandra::app::GameProgram program_;
    std::shared_ptr<engine::SdlInputSource> input_;
    engine::FrameLimiter limiter_;
};

}  // namespace

int main(int argc, char** argv) {
    const engine::GameDescription game = volandra::describeGame();
    Options options;
    options.scene = game.firstScene;
    try {
        if (!parse(argc, argv, options))
            return 0;
        if (!options.inputPath.empty())
            options.script = volandra::app::readInputScript(options.inputPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra: %s\n", e.what());
        return 2;
    }

    const bool capture = !options.screenshot.empty();
    // The game's assets (its sounds) are made on a thread of their own from the first moment, while
    // the window and its context open; it is joined before the game is made (and by
    // std::jthread on every early return), so the game then owns them all.
    std::jthread soundThread([&game] {
        if (game.preloadAssets)
            game.preloadAssets();
    });

    engine::GlWindowOptions windowOptions;
    windowOptions.width = options.width;
    windowOptions.height = options.height;
    windowOptions.fullscreen = options.fullscreen;
    windowOptions.vsync = options.vsync && !capture;
    windowOptions.hidden = capture;
    std::string error;
    std::unique_ptr<engine::GlWindow> window = engine::GlWindow::open(windowOptions, error);
    if (!window) {
        std::fprintf(stderr, "volandra: %s\n", error.c_str());
        return 1;
    }

    try {
        // The mixer reports through a log of its own: the program's log is made with the
        // program, which takes the device. A screenshot is silent and traced like a headless run.
        engine::Log audioLog;
        if (options.program.echoLog)
            audioLog.attach(engine::Log::consoleSink());
        std::unique_ptr<engine::AudioDevice> audio;
        if (!capture) {
            // SDL audio is started here and left running until the process ends: quitting it
            // waits for its device-watching thread to wake, up to a tenth of a second at every
            // exit (and at once when no device opens), for nothing the process needs. Starting
            // it and opening the output take a few milliseconds.
            SDL_InitSubSystem(SDL_INIT_AUDIO);
            audio = engine::SdlAudioDevice::open(audioLog);
        }
        auto renderer = std::make_unique<engine::GlRenderer>(window->gles(),
                                                             std::make_unique<engine::UiOverlay>());
        soundThread.join();
        WindowGame windowGame(game, options, *window, std::move(renderer), std::move(audio));
        return windowGame.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra: %s\n", e.what());
        return 1;
    }
}
