// volandra-headless: the game with no window. Frames of an exact length are run one after the
// other; input comes from a script or the built-in bot; what the game did goes to a JSON-lines
// trace and, at the end, to a state dump.

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

#include "app/common/GameProgram.h"
#include "app/common/MatchResultLine.h"
#include "app/common/ProgramFlags.h"
#include "app/common/ProgramSettings.h"
#include "app/common/ScriptedPlay.h"
#include "app/common/StateDump.h"
#include "cli/FlagTable.h"
#include "cli/FlagValues.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/GameDescription.h"
#include "engine/ui/LabelTrace.h"
#include "engine/ui/UiSystem.h"
#include "game/VolandraGame.h"

namespace {

namespace cli = volandra::cli;

struct Options {
    volandra::app::GameProgramOptions program;
    std::string scene;  // empty: the game's first scene, or its player's with --bot
    double dt = 1.0 / 60.0;
    double seconds = -1.0;
    long long frames = -1;
    std::string inputPath;
    bool bot = false;
    bool realtime = false;
    std::string dumpPath;
    double bodiesEvery = 0.0;  // game seconds between "bodies" events; 0: none
    std::string replayPath;
};

constexpr const char* kSynopsis = "volandra-headless [options]";
constexpr const char* kDescription =
    "Runs the game without a window, frame by frame with an exact frame time.";

/// The runner's flags, reading into `options`.
cli::FlagTable runnerFlags(Options& options) {
    cli::FlagTable table;
    table.option("--scene", "NAME",
                 "scene to start in (default: the game's first scene; with --bot, its match)",
                 [&](const std::string& value) { options.scene = value; });
    volandra::app::addProgramFlags(table, options.program);
    table.option(
        "--dt", "SECONDS", "real time of each frame (default 1/60)",
        [&](const std::string& value) { options.dt = cli::number("--dt", value, 1e-6, 10.0); });
    table.option("--seconds", "S", "stop after S seconds of real time",
                 [&](const std::string& value) {
                     options.seconds = cli::number("--seconds", value, 0.0, 1e7);
                 });
    table.option("--frames", "N", "stop after N frames", [&](const std::string& value) {
        options.frames = cli::integer("--frames", value, 0, 1'000'000'000LL);
    });
    table.option("--input", "FILE",
                 "input script, one event a line:\n"
                 "  AT_SECONDS press X Y | move X Y | release | key KEY |\n"
                 "  keydown KEY | keyup KEY | secondary down|up |\n"
                 "  click BUTTON_NAME | focus on|off | slider NAME VALUE |\n"
                 "  type TEXT | quit\n"
                 "(pixels from the bottom left of the screen); with --bot, the\n"
                 "script plays from the frame the match is over",
                 [&](const std::string& value) { options.inputPath = value; });
    table.toggle("--bot",
                 "the built-in player plays; the run ends on the frame after the\n"
                 "match is over (with --input, when the script quits) and prints\n"
                 "its result",
                 [&] { options.bot = true; });
    table.toggle("--realtime",
                 "pace the frames to real time, so that network answers arrive at\n"
                 "the game time they would in the window (with --bot and --input,\n"
                 "from the end of the built-in player's match, where the script starts)",
                 [&] { options.realtime = true; });
    table.toggle("--house-ads",
                 "serve the game's own adverts, drawn over the game as in the window\n"
                 "(their loads take real time, so a run may differ from the next)",
                 [&] { options.program.houseAds = true; });
    table.option("--trace", "FILE", "write the JSON-lines trace to FILE",
                 [&](const std::string& value) { options.program.tracePath = value; });
    table.option("--trace-bodies", "SECONDS",
                 "also trace every rigid body's position, rotation and velocities\n"
                 "every SECONDS of game time (\"bodies\" events, floats exact)",
                 [&](const std::string& value) {
                     options.bodiesEvery = cli::number("--trace-bodies", value, 1e-3, 3600.0);
                 });
    table.option("--record-replay", "FILE",
                 "record the match to FILE as a replay (docs/REPLAY.md); the run\n"
                 "starts in the match, ends on the frame after it is over and\n"
                 "prints its result as the game counts it (a shot the built-in\n"
                 "player released as the time ran out is not one), which is what\n"
                 "volandra-verify prints for the replay",
                 [&](const std::string& value) { options.replayPath = value; });
    table.option("--dump", "FILE", "write the final state as JSON to FILE",
                 [&](const std::string& value) { options.dumpPath = value; });
    table.option("--screen", "WxH", "screen size in pixels (default 1080x1920)",
                 [&](const std::string& value) {
                     const auto [w, h] = cli::pixelSize("--screen", value);
                     options.program.screenWidth = w;
                     options.program.screenHeight = h;
                 });
    return table;
}

/// Reads the command line; false when it asked for the help text, which is then printed.
bool parse(int argc, char** argv, Options& options) {
    const cli::FlagTable table = runnerFlags(options);
    const cli::FlagTable::Result read = table.parse(argc, argv);
    if (read.helpAsked) {
        std::cout << "usage: " << kSynopsis << "\n" << kDescription << "\n\n" << table.usage();
        return false;
    }
    if (read.manualAsked) {
        std::cout << table.manualPage({"volandra-headless", 1, "the Volandra game without a window",
                                       kSynopsis, kDescription});
        return false;
    }
    if (options.seconds >= 0.0 && options.frames >= 0)
        throw cli::UsageError("give --seconds or --frames, not both");
    if (!options.replayPath.empty() && options.program.houseAds)
        throw cli::UsageError("--record-replay plays no house adverts: their loads take real time");
    return true;
}

/// Frames the runner runs: `frames` when given, else enough for `seconds`; without either a bot
/// match or a recorded one runs until the match is over (capped at an hour of game time), any other
/// run for ten seconds.
long long framesToRun(const Options& options) {
    if (options.frames >= 0)
        return options.frames;
    double seconds = options.seconds;
    if (seconds < 0.0)
        seconds = options.bot || !options.replayPath.empty() ? 3600.0 : 10.0;
    // A millionth of a frame of rounding in the division is not one more frame.
    return static_cast<long long>(std::ceil(seconds / options.dt - 1e-6));
}

/// One "bodies" event: where every rigid body of the scene is and how it moves, exactly. The
/// finest view of play the trace gives: a last bit that differs between two builds shows here at
/// once, long before it moves a sound or a label.
void traceBodies(engine::Trace& trace, engine::Scene& scene) {
    nlohmann::json bodies = nlohmann::json::array();
    for (engine::Rigidbody* body : scene.findObjectsOfType<engine::Rigidbody>()) {
        const engine::Vec3 p = body->transform().position();
        const engine::Quat q = body->transform().rotation();
        const engine::Vec3 v = body->velocity();
        const engine::Vec3 w = body->angularVelocity();
        bodies.push_back({{"name", body->gameObject().name()},
                          {"position", {p.x, p.y, p.z}},
                          {"rotation", {q.w, q.x, q.y, q.z}},
                          {"velocity", {v.x, v.y, v.z}},
                          {"angular_velocity", {w.x, w.y, w.z}}});
    }
    trace.record("bodies", {{"bodies", std::move(bodies)}});
}

/// Runs the game as the options say; returns the exit status.
int run(const engine::GameDescription& game, const Options& options,
        std::vector<engine::ScriptEvent> script) {
    volandra::app::GameProgram program(game, options.program);
    engine::Scene& scene = program.scene();
    auto& input = scene.system<engine::Input>();
    // Made right after Input, as in the window, so that scripted presses work the buttons.
    scene.system<engine::UiSystem>();
    scene.system<engine::LabelTrace>();  // the screen's labels, as the trace's "label" events
    engine::BuiltInPlayer bot;
    std::shared_ptr<engine::ScriptedInputSource> scripted;
    if (!options.inputPath.empty())
        scripted = volandra::app::scriptedPlay(std::move(script), scene);
    if (options.bot && scripted) {
        bot = game.makePlayer(options.program.seed);
        input.setSource(volandra::app::botThenScript(bot.input, scripted, game.matchOver));
    } else if (options.bot) {
        bot = game.makePlayer(options.program.seed);
        input.setSource(bot.input);
    } else if (scripted) {
        input.setSource(scripted);
    }
    // Made last, around whichever source plays: it notes what the game is given.
    std::shared_ptr<engine::ReplayRecorder> recorder;
    if (!options.replayPath.empty()) {
        engine::Replay header;
        header.simulationVersion = game.simulationVersion;
        header.seed = options.program.seed;
        header.difficulty = game.difficulty();
        header.frameSeconds = options.dt;
        header.screenWidth = static_cast<std::uint16_t>(options.program.screenWidth);
        header.screenHeight = static_cast<std::uint16_t>(options.program.screenHeight);
        recorder = std::make_shared<engine::ReplayRecorder>(input.source(), std::move(header));
        input.setSource(recorder);
    }

    const long long frames = framesToRun(options);
    program.loadScene(options.scene);
    bool matchOverSeen = false;
    long long ran = 0;
    std::string replayResult, replayBytes;
    // The built-in player's match makes no request of its own, so a script after it is paced
    // from its own start: the match runs at full speed and the answers still arrive in time.
    const bool pacedFromTheScript = options.bot && !options.inputPath.empty();
    bool pacing = options.realtime && !pacedFromTheScript;
    long long pacedFrom = 0;
    auto started = std::chrono::steady_clock::now();
    const auto frameTime = std::chrono::duration<double>(options.dt);
    double nextBodies = options.bodiesEvery;
    while (ran < frames) {
        program.runFrame(options.dt);
        ++ran;
        if (options.bodiesEvery > 0.0 && scene.time().time >= nextBodies) {
            traceBodies(program.trace(), scene);
            while (nextBodies <= scene.time().time)
                nextBodies += options.bodiesEvery;
        }
        if (program.quitRequested())
            break;
        if (options.realtime && !pacing && game.matchOver && game.matchOver(scene)) {
            pacing = true;
            pacedFrom = ran;
            started = std::chrono::steady_clock::now();
        }
        if (pacing) {
            // Frame N ends no earlier than N frame times after the start: a slow frame is
            // caught up by the next ones, never by a longer frame time.
            std::this_thread::sleep_until(
                started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                              frameTime * static_cast<double>(ran - pacedFrom)));
        }
        if (recorder && !replayResult.empty()) {
            // The replay is kept; the script plays on over the game-over screen.
        } else if (recorder && matchOverSeen) {
            // As the verifier ends: the replay holds the match up to this frame, and the game
            // may send it from its game-over screen while a script goes on there.
            replayResult = volandra::app::resultLine(game.matchResult(), ran, scene.time().time);
            replayBytes = engine::encode(recorder->replay());
            program.replays().keep({replayBytes, game.matchScore()});
            if (options.inputPath.empty())
                break;
        } else if ((options.bot && options.inputPath.empty()) || recorder) {
            if (matchOverSeen)
                break;
            matchOverSeen = game.matchOver(scene);
        }
    }

    if (!options.dumpPath.empty()) {
        std::ofstream dump(options.dumpPath);
        if (!dump)
            throw std::runtime_error("cannot write the dump file " + options.dumpPath);
        dump << volandra::app::dumpState(scene, game).dump(2) << '\n';
    }
    if (recorder) {
        if (replayBytes.empty())  // the run stopped before the match was over
            replayBytes = engine::encode(recorder->replay());
        std::ofstream out(options.replayPath, std::ios::binary);
        out << replayBytes;
        if (!out.flush())
            throw std::runtime_error("cannot write the replay file " + options.replayPath);
    }
    if (scripted && !scripted->failure().empty()) {
        std::fprintf(stderr, "volandra-headless: %s\n", scripted->failure().c_str());
        return 2;
    }
    if (recorder && !replayResult.empty()) {
        // A replay's result is the game's own count: a verifier has no built-in player to ask.
        std::printf("%s\n", replayResult.c_str());
    } else if (options.bot || recorder) {
        const std::string result = recorder ? game.matchResult() : bot.result();
        std::printf("%s\n", volandra::app::resultLine(result, ran, scene.time().time).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const engine::GameDescription game = volandra::describeGame();
    Options options;
    std::vector<engine::ScriptEvent> script;
    try {
        if (!parse(argc, argv, options))
            return 0;
        if (options.scene.empty())
            options.scene =
                options.bot && !game.playerScene.empty() ? game.playerScene : game.firstScene;
        if (!options.inputPath.empty())
            script = volandra::app::readInputScript(options.inputPath);
        volandra::app::checkProgramSettings(options.program);
        if (!options.replayPath.empty() && options.scene != game.playerScene)
            throw std::runtime_error("--record-replay records a match: it starts in \"" +
                                     game.playerScene + "\"");
        if (!volandra::app::hasScene(game, options.scene))
            throw std::runtime_error("no scene called \"" + options.scene + "\"");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra-headless: %s\n", e.what());
        return 2;
    }

    try {
        return run(game, options, std::move(script));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra-headless: %s\n", e.what());
        return 1;
    }
}
