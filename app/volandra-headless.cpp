// volandra-headless: the game with no window. Frames of an exact length are run one after the
// other; input comes from a script or the built-in bot; what the game did goes to a JSON-lines
// trace and, at the end, to a state dump.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/common/CommandLine.h"
#include "app/common/GameProgram.h"
#include "app/common/ProgramFlags.h"
#include "app/common/ScriptedPlay.h"
#include "app/common/StateDump.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/LabelTrace.h"
#include "engine/ui/UiSystem.h"
#include "game/core/ClaseEstatica.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/BotJugador.h"

namespace {

const char* kUsage =
    "usage: volandra-headless [options]\n"
    "Runs the game without a window, frame by frame with an exact frame time.\n"
    "\n"
    "  --scene NAME      scene to start in (default: the game's first scene)\n"
    "  --seed N          seed of the random source (default 1)\n"
    "  --dt SECONDS      real time of each frame (default 1/60)\n"
    "  --seconds S       stop after S seconds of real time\n"
    "  --frames N        stop after N frames\n"
    "  --input FILE      input script, one event a line:\n"
    "                      AT_SECONDS press X Y | move X Y | release | key escape |\n"
    "                      click BUTTON_NAME | focus on|off\n"
    "                    (pixels from the bottom left of the screen)\n"
    "  --bot             the built-in player plays; the run ends on the frame after\n"
    "                    \"GameOver\" has loaded and prints the score and the goals\n"
    "  --prefs FILE      preferences file (default: $XDG_DATA_HOME/volandra/prefs.sqlite)\n"
    "  --pref KEY=VALUE  write a stored preference before the first scene (repeatable):\n"
    "                    an integer, a float when VALUE has a decimal point, else a text\n"
    "  --settings FILE   settings file (default: the one shipped with the game)\n"
    "  --trace FILE      write the JSON-lines trace to FILE\n"
    "  --dump FILE       write the final state as JSON to FILE\n"
    "  --screen WxH      screen size in pixels (default 1080x1920)\n"
    "  --region NAME     the region's English name instead of the locale's (\"Spain\")\n"
    "  --language NAME   the language's English name instead of the locale's\n"
    "  --quiet           do not echo log lines on standard error\n"
    "  --help            this text\n";

struct Options {
    volandra::app::GameProgramOptions program;
    std::string scene = volandra::kEscenaInicial;
    double dt = 1.0 / 60.0;
    double seconds = -1.0;
    long long frames = -1;
    std::string inputPath;
    bool bot = false;
    std::string dumpPath;
};

Options parse(int argc, char** argv) {
    using volandra::app::CommandLineError;
    volandra::app::CommandLine line(argc, argv);
    Options options;
    while (!line.done()) {
        const std::string flag = line.flag();
        if (flag == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (volandra::app::readProgramFlag(line, flag, options.program)) {
            continue;
        } else if (flag == "--scene") {
            options.scene = line.value(flag);
        } else if (flag == "--dt") {
            options.dt = line.number(flag, 1e-6, 10.0);
        } else if (flag == "--seconds") {
            options.seconds = line.number(flag, 0.0, 1e7);
        } else if (flag == "--frames") {
            options.frames = line.integer(flag, 0, 1'000'000'000LL);
        } else if (flag == "--input") {
            options.inputPath = line.value(flag);
        } else if (flag == "--bot") {
            options.bot = true;
        } else if (flag == "--trace") {
            options.program.tracePath = line.value(flag);
        } else if (flag == "--dump") {
            options.dumpPath = line.value(flag);
        } else if (flag == "--screen") {
            const auto [w, h] = volandra::app::parseScreenSize(line.value(flag));
            options.program.screenWidth = w;
            options.program.screenHeight = h;
        } else {
            throw CommandLineError("unknown option " + flag + " (see --help)");
        }
    }
    if (options.seconds >= 0.0 && options.frames >= 0) {
        throw CommandLineError("give --seconds or --frames, not both");
    }
    if (options.bot && !options.inputPath.empty()) {
        throw CommandLineError("give --bot or --input, not both");
    }
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::vector<engine::ScriptEvent> script;
    try {
        options = parse(argc, argv);
        if (!options.inputPath.empty())
            script = volandra::app::readInputScript(options.inputPath);
        if (!options.program.settingsPath.empty() && !std::ifstream(options.program.settingsPath))
            throw std::runtime_error("cannot read the settings file " +
                                     options.program.settingsPath);
        // Checked before the program opens anything, so that a wrong name changes no stored
        // preference (--pref writes happen at start-up).
        engine::Log quiet;
        engine::SceneManager scenes(quiet);
        volandra::registerGameScenes(scenes);
        if (!scenes.isRegistered(options.scene))
            throw std::runtime_error("no scene called \"" + options.scene + "\"");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra-headless: %s\n", e.what());
        return 2;
    }

    try {
        volandra::app::GameProgram program(options.program);
        engine::Scene& scene = program.scene();
        auto& input = scene.system<engine::Input>();
        // Made right after Input, as in the window, so that scripted presses work the buttons.
        scene.system<engine::UiSystem>();
        scene.system<engine::LabelTrace>();  // the screen's labels, as the trace's "label" events
        std::shared_ptr<volandra::BotJugador> bot;
        if (options.bot) {
            bot = std::make_shared<volandra::BotJugador>(options.program.seed);
            input.setSource(bot);
        } else if (!options.inputPath.empty()) {
            input.setSource(volandra::app::scriptedPlay(std::move(script), scene));
        }

        // Without an end given, a bot match runs until the game-over screen (capped at an hour of
        // game time), any other run for ten seconds.
        double seconds = options.seconds;
        if (seconds < 0.0 && options.frames < 0)
            seconds = options.bot ? 3600.0 : 10.0;
        // Enough frames for the run's time to reach the seconds asked for (a millionth of a
        // frame of rounding in the division is not one more frame).
        const long long frames =
            options.frames >= 0 ? options.frames
                                : static_cast<long long>(std::ceil(seconds / options.dt - 1e-6));

        program.loadScene(options.scene);
        bool gameOverSeen = false;
        long long ran = 0;
        while (ran < frames) {
            program.runFrame(options.dt);
            ++ran;
            if (program.quitRequested())
                break;
            if (options.bot) {
                if (gameOverSeen)
                    break;
                gameOverSeen = program.activeScene() == "GameOver";
            }
        }

        if (!options.dumpPath.empty()) {
            std::ofstream dump(options.dumpPath);
            if (!dump)
                throw std::runtime_error("cannot write the dump file " + options.dumpPath);
            dump << volandra::app::dumpState(scene).dump(2) << '\n';
        }
        if (options.bot) {
            std::printf("score %d goals %d frames %lld game_seconds %.2f\n",
                        volandra::ClaseEstatica::Puntuacion(), bot->goles(), ran,
                        scene.time().time);
        }
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra-headless: %s\n", e.what());
        return 1;
    }
}
