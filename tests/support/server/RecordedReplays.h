#pragma once
// Replays for the server's verification tests: real matches recorded at test time by the built
// volandra-headless (the built-in player, a whole match of some 130 game seconds, a quarter of a
// second to record), kept for the test program's life; and replays that only carry a head and
// a word for the hostile verifier (support/server/HostileVerifier.cpp).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>

#include "common/ReplayHeader.h"
#include "support/server/TestDatabases.h"

namespace volandra::server::testing {

/// A match recorded by the runner.
struct RecordedMatch {
    std::string replay;      ///< the replay file's bytes
    std::string resultLine;  ///< what the runner printed, without its line break
    std::int32_t score = 0;
};

/// The built-in player's match of `seed` on `difficulty`, recorded once per test program.
inline const RecordedMatch& recordedMatch(int seed, int difficulty) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, RecordedMatch> recorded;
    static TempFolder folder;
    std::lock_guard lock(mutex);
    const auto key = std::make_pair(seed, difficulty);
    if (auto found = recorded.find(key); found != recorded.end())
        return found->second;
    const std::filesystem::path run =
        folder.path() / ("match-" + std::to_string(seed) + "-" + std::to_string(difficulty));
    std::filesystem::create_directories(run);
    // Our own paths and numbers only; the runner's analytics file goes in the run's folder.
    const std::string command =
        "cd '" + run.string() +
        "' && '" VOLANDRA_BIN_DIR "/volandra-headless' --quiet --scene Juego --bot --seed " +
        std::to_string(seed) + " --pref dificultad_actual=" + std::to_string(difficulty) +
        " --prefs prefs.sqlite --record-replay replay.vrpl";
    FILE* runner = ::popen(command.c_str(), "r");
    if (!runner)
        throw std::runtime_error("cannot run volandra-headless");
    std::string out;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, runner))
        out += chunk;
    if (::pclose(runner) != 0)
        throw std::runtime_error("volandra-headless did not record a replay: " + out);
    RecordedMatch match;
    std::ifstream file(run / "replay.vrpl", std::ios::binary);
    match.replay.assign(std::istreambuf_iterator<char>(file), {});
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    match.resultLine = out;
    if (std::sscanf(out.c_str(), "score %d", &match.score) != 1)
        throw std::runtime_error("volandra-headless printed no result: " + out);
    return recorded.emplace(key, std::move(match)).first->second;
}

/// A replay's head for `difficulty` followed by `word`: what the hostile verifier acts on.
inline std::string hostileReplay(int difficulty, const std::string& word) {
    ReplayHeader header;
    header.difficulty = difficulty;
    header.frameSeconds = 1.0 / 60.0;
    header.screenWidth = 1080;
    header.screenHeight = 1920;
    header.frames = 60;
    return writeReplayHeader(header) + word;
}

}  // namespace volandra::server::testing
