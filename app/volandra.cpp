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

#include "app/common/CommandLine.h"
#include "app/common/GameProgram.h"
#include "app/common/ProgramFlags.h"
#include "app/common/ScriptedPlay.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "engine/render/FrameLimiter.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlWindow.h"
#include "engine/render/PngFile.h"
#include "engine/ui/UiSystem.h"
#include "game/assets/SoundBank.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/BotJugador.h"

namespace {

const char* kUsage =
    "usage: volandra [options]\n"
    "Plays the game in a window: the mouse (or a finger) is the touch, Escape the back key.\n"
    "\n"
    "  --scene NAME        scene to start in (default: the game's first scene)\n"
    "  --seed N            seed of the random source (default 1)\n"
    "  --prefs FILE        preferences file (default: $XDG_DATA_HOME/volandra/prefs.sqlite)\n"
    "  --pref KEY=VALUE    write a stored preference before the first scene (repeatable):\n"
    "                      an integer, a float when VALUE has a decimal point, else a text\n"
    "  --settings FILE     settings file (default: the one shipped with the game)\n"
    "  --size WxH          window size (default 540x960, portrait)\n"
    "  --fullscreen        fill the screen\n"
    "  --no-vsync          do not wait for the display; frames are limited to --fps instead\n"
    "  --fps N             frame limit when vertical sync is off (default 60; 0 for none)\n"
    "  --frames N          quit after N frames\n"
    "  --input FILE        play an input script instead of the mouse (the lines of\n"
    "                      volandra-headless --input)\n"
    "  --bot               the built-in player plays (watch it, or take its screenshots)\n"
    "  --screenshot FILE   run frames of exactly 1/60 s without showing the window, write the\n"
    "                      frame reached after --after seconds to FILE as a PNG, and quit\n"
    "  --after SECONDS     game start to the screenshot's frame (default 0: the first frame)\n"
    "  --ready-fd FD       write a line to the open descriptor FD once the first frame is\n"
    "                      shown (for start-up timing)\n"
    "  --region NAME       the region's English name instead of the locale's (\"Spain\")\n"
    "  --language NAME     the language's English name instead of the locale's\n"
    "  --quiet             do not echo log lines on standard error\n"
    "  --help              this text\n";

struct Options {
    volandra::app::GameProgramOptions program;
    std::string scene = volandra::kEscenaInicial;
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

Options parse(int argc, char** argv) {
    using volandra::app::CommandLineError;
    volandra::app::CommandLine line(argc, argv);
    Options options;
    // The window draws the house adverts over the game.
    options.program.houseAds = true;
    options.program.desktop = true;
    while (!line.done()) {
        const std::string flag = line.flag();
        if (flag == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (volandra::app::readProgramFlag(line, flag, options.program)) {
            continue;
        } else if (flag == "--scene") {
            options.scene = line.value(flag);
        } else if (flag == "--size") {
            const auto [w, h] = volandra::app::parseScreenSize(line.value(flag));
            options.width = w;
            options.height = h;
        } else if (flag == "--fullscreen") {
            options.fullscreen = true;
        } else if (flag == "--no-vsync") {
            options.vsync = false;
        } else if (flag == "--fps") {
            options.fps = line.number(flag, 0.0, 1000.0);
        } else if (flag == "--frames") {
            options.frames = line.integer(flag, 1, 1'000'000'000LL);
        } else if (flag == "--screenshot") {
            options.screenshot = line.value(flag);
            if (options.screenshot.empty())
                throw CommandLineError("--screenshot needs a file name");
        } else if (flag == "--input") {
            options.inputPath = line.value(flag);
        } else if (flag == "--bot") {
            options.bot = true;
        } else if (flag == "--after") {
            options.after = line.number(flag, 0.0, 36000.0);
            options.afterGiven = true;
        } else if (flag == "--ready-fd") {
            options.readyFd = static_cast<int>(line.integer(flag, 0, 1 << 20));
            if (fcntl(options.readyFd, F_GETFD) == -1)
                throw CommandLineError("--ready-fd " + std::to_string(options.readyFd) +
                                       " is not an open descriptor");
        } else {
            throw CommandLineError("unknown option " + flag + " (see --help)");
        }
    }
    if (options.afterGiven && options.screenshot.empty())
        throw CommandLineError("--after goes with --screenshot");
    if (options.bot && !options.inputPath.empty())
        throw CommandLineError("give --bot or --input, not both");
    if (!options.screenshot.empty() && options.frames >= 0)
        throw CommandLineError("give --screenshot or --frames, not both");
    if (!options.screenshot.empty() && options.readyFd >= 0)
        throw CommandLineError("--ready-fd goes with a shown window, not --screenshot");
    return options;
}

/// Frames of 1/60 s that take the game from its start to `seconds` (the first frame at least).
long long framesUntil(double seconds) {
    return std::max(1LL, static_cast<long long>(std::llround(seconds * 60.0)));
}

class WindowGame {
  public:
    WindowGame(const Options& options, engine::GlWindow& window,
               std::unique_ptr<engine::GlRenderer> renderer,
               std::unique_ptr<engine::AudioDevice> audio)
        : options_(options),
          window_(window),
          renderer_(std::move(renderer)),
          program_(options.program, std::move(audio)),
          input_(std::make_shared<engine::SdlInputSource>()),
          limiter_(window.vsyncActive() ? 0.0 : options.fps) {
        engine::Scene& scene = program_.scene();
        if (options.bot)
            scene.system<engine::Input>().setSource(
                std::make_shared<volandra::BotJugador>(options.program.seed));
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
    Options options;
    try {
        options = parse(argc, argv);
        if (!options.inputPath.empty())
            options.script = volandra::app::readInputScript(options.inputPath);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra: %s\n", e.what());
        return 2;
    }

    const bool capture = !options.screenshot.empty();
    // The game's sounds are synthesized on a thread of their own from the first moment, while
    // the window and its context open; it is joined before the game is made (and by
    // std::jthread on every early return), so the game then owns them all.
    std::jthread soundThread([] {
        for (int i = 0; i < volandra::assets::kNumeroSonidos; ++i)
            volandra::assets::clip(static_cast<volandra::assets::Sonido>(i));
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
        auto renderer = std::make_unique<engine::GlRenderer>(window->gles());
        soundThread.join();
        WindowGame game(options, *window, std::move(renderer), std::move(audio));
        return game.run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra: %s\n", e.what());
        return 1;
    }
}
