// volandra-verify: plays a replay (docs/REPLAY.md) again with no window and prints the result
// line of the match it plays, as volandra-headless prints its own. A replay is a claim made
// elsewhere, so nothing in it is trusted: it is read by the one parser, which refuses what does
// not fit the game, and the match is played from the replay's input alone, with its own
// preferences in a scratch folder that goes with the run.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/common/GameProgram.h"
#include "app/common/MatchResultLine.h"
#include "cli/FlagTable.h"
#include "common/RegularFile.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"
#include "engine/platform/GameDescription.h"
#include "engine/ui/LabelTrace.h"
#include "engine/ui/UiSystem.h"
#include "game/VolandraGame.h"

namespace {

namespace cli = volandra::cli;

/// Far more than an hour's replay takes; a larger file is refused unread.
constexpr std::uint64_t kMaxReplayBytes = 256 * 1024;

struct Options {
    std::string replayPath;
    std::string tracePath;
    bool echoLog = false;
};

constexpr const char* kSynopsis = "volandra-verify [options] FILE";
constexpr const char* kDescription =
    "Plays the replay FILE (made by volandra-headless --record-replay) again without a window\n"
    "and prints the result of its match as the runner does: score S goals G shots N frames F\n"
    "game_seconds T. Exits 1 when the replay cannot be read or its match does not end, 2 on a\n"
    "wrong command line.";

cli::FlagTable verifierFlags(Options& options) {
    cli::FlagTable table;
    table.option("--trace", "FILE", "write the JSON-lines trace of the match to FILE",
                 [&](const std::string& value) { options.tracePath = value; });
    table.toggle("--log", "echo the game's log lines on standard error",
                 [&] { options.echoLog = true; });
    table.positional([&](const std::string& value) {
        if (!options.replayPath.empty())
            throw cli::UsageError("give one replay file");
        options.replayPath = value;
    });
    return table;
}

/// A folder of the run's own, removed with everything in it.
class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "volandra-verify-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder in " +
                                     std::filesystem::temp_directory_path().string());
        path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

/// Plays `replay`; prints its result and returns 0, or says why on standard error and returns 1.
int verify(const engine::GameDescription& game, const engine::Replay& replay,
           const Options& options) {
    ScratchFolder scratch;
    volandra::app::GameProgramOptions settings;
    settings.seed = replay.seed;
    settings.prefsPath = (scratch.path() / "prefs.sqlite").string();
    settings.tracePath = options.tracePath;
    settings.screenWidth = replay.screenWidth;
    settings.screenHeight = replay.screenHeight;
    settings.echoLog = options.echoLog;
    volandra::app::GameProgram program(game, settings);
    game.setDifficulty(replay.difficulty);
    engine::Scene& scene = program.scene();
    // The systems the runner makes, in its order, so that a frame runs as it did there.
    auto& input = scene.system<engine::Input>();
    scene.system<engine::UiSystem>();
    scene.system<engine::LabelTrace>();
    auto player = std::make_shared<engine::ReplayInputSource>(replay);
    input.setSource(player);
    // The screen, the clock and the input the match began with, before its first frame.
    replay.firstScreen().applyTo(scene.screen());
    scene.time().time = replay.startSeconds;
    player->start(input, scene);
    program.loadScene(game.playerScene);

    // As the runner: the run ends on the frame after the match is over.
    bool matchOverSeen = false, ended = false;
    std::uint32_t ran = 0;
    const std::vector<double> frameTimes = replay.frameTimes();
    while (ran < replay.frames) {
        program.runFrame(frameTimes[ran]);
        ++ran;
        if (program.quitRequested())
            break;
        if (matchOverSeen) {
            ended = true;
            break;
        }
        matchOverSeen = game.matchOver(scene);
    }
    if (!ended) {
        std::fprintf(stderr,
                     "volandra-verify: %s: the match is not over when the replay ends (frame "
                     "%u of %u)\n",
                     options.replayPath.c_str(), ran, replay.frames);
        return 1;
    }
    // The match's own seconds, from its start on the clock.
    const double seconds = scene.time().time - replay.startSeconds;
    std::printf("%s\n", volandra::app::resultLine(game.matchResult(), ran, seconds).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const engine::GameDescription game = volandra::describeGame();
    Options options;
    try {
        const cli::FlagTable table = verifierFlags(options);
        const cli::FlagTable::Result read = table.parse(argc, argv);
        if (read.helpAsked) {
            std::cout << "usage: " << kSynopsis << "\n" << kDescription << "\n\n" << table.usage();
            return 0;
        }
        if (read.manualAsked) {
            std::cout << table.manualPage(
                {"volandra-verify", 1, "play a Volandra replay again", kSynopsis, kDescription});
            return 0;
        }
        if (options.replayPath.empty())
            throw cli::UsageError("give the replay file to play (see --help)");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra-verify: %s\n", e.what());
        return 2;
    }
    try {
        const volandra::FileRead file =
            volandra::readRegularFile(options.replayPath, {"replay", kMaxReplayBytes});
        if (!file.ok())
            throw std::runtime_error(file.error);
        engine::Replay replay;
        try {
            replay = engine::parse(file.text, {game.simulationVersion, game.longestMatchSeconds});
        } catch (const engine::ReplayError& e) {
            throw std::runtime_error(options.replayPath + ": " + e.what());
        }
        return verify(game, replay, options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "volandra-verify: %s\n", e.what());
        return 1;
    }
}
