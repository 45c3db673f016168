// The interstitial's pacing over one run of the headless game: match after match (the game-over
// screen's button starts the next), the banner comes and goes with each match, and the
// interstitial shows only at the first end of match more than 225 s of game clock after launch,
// then not again within the next 225 s.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>
#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr double kFrameSeconds = 0.02;
constexpr double kRunSeconds = 445.0;

/// Runs the match with `clicks` on the game-over screen's "BotonJugar" (real seconds) and a
/// fresh preferences file; returns the trace's events.
std::vector<json> runWithClicks(const fs::path& dir, const std::vector<double>& clicks) {
    {
        std::ofstream script(dir / "input.txt");
        for (const double t : clicks)
            script << t << " click BotonJugar\n";
    }
    for (const char* file : {"prefs.sqlite", "prefs.sqlite-wal", "prefs.sqlite-shm"})
        fs::remove(dir / file);
    std::ostringstream command;
    command << VOLANDRA_BIN_DIR "/volandra-headless --quiet --scene Juego --dt " << kFrameSeconds
            << " --seconds " << kRunSeconds << " --input " << (dir / "input.txt") << " --prefs "
            << (dir / "prefs.sqlite") << " --trace " << (dir / "trace.jsonl");
    EXPECT_EQ(std::system(command.str().c_str()), 0);
    std::vector<json> events;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);)
        events.push_back(json::parse(line));
    return events;
}

TEST(AdvertPacing, OneInterstitialInARunOfMatchesOnceTheIntervalHasPassed) {
    const fs::path dir =
        fs::temp_directory_path() / ("volandra_advert_pacing_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Nobody plays; a second after each match's game-over screen appears, its button starts
    // another. A click must meet its button, so each run adds the click for the game-over screen
    // the one before reached (the runs are the same up to there), until none is left in time.
    std::vector<double> clicks;
    std::vector<json> trace;
    for (;;) {
        trace = runWithClicks(dir, clicks);
        ASSERT_FALSE(HasFailure());
        std::vector<double> gameOvers;  // real seconds: the frame that loaded it
        for (const json& event : trace)
            if (event.value("kind", "") == "scene" && event.value("name", "") == "GameOver")
                gameOvers.push_back(event["frame"].get<double>() * kFrameSeconds);
        if (gameOvers.size() <= clicks.size() || gameOvers[clicks.size()] + 1.0 >= kRunSeconds)
            break;
        clicks.push_back(gameOvers[clicks.size()] + 1.0);
    }

    std::vector<double> bannersGone, shown;
    int matches = 0;
    for (const json& event : trace) {
        const std::string kind = event.value("kind", "");
        if (kind == "scene" && event.value("name", "") == "Juego")
            ++matches;
        if (kind != "ad")
            continue;
        const std::string what = event.value("event", "");
        if (what == "banner_destroy")
            bannersGone.push_back(event["t"].get<double>());
        if (what == "interstitial_show" || what == "video_show")
            shown.push_back(event["t"].get<double>());
    }
    // An idle match lasts about 110 s: three ends, the second the first whose advert moment
    // falls past 225 s, the third within 225 s of that advert.
    ASSERT_GE(matches, 4) << "the run should reach well past the interval";
    ASSERT_GE(bannersGone.size(), 3u);
    ASSERT_EQ(shown.size(), 1u) << "one advert in the run";
    // The advert comes 3 s after a match's banner went, at the first such moment past 225 s.
    double endOfThatMatch = -1.0;
    for (double t : bannersGone) {
        if (t + 3.0 > 225.0) {
            endOfThatMatch = t;
            break;
        }
    }
    EXPECT_NEAR(shown[0], endOfThatMatch + 3.0, 0.05);
    fs::remove_all(dir);
}

}  // namespace
