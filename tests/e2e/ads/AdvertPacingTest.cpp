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

TEST(AdvertPacing, OneInterstitialInARunOfMatchesOnceTheIntervalHasPassed) {
    const fs::path dir =
        fs::temp_directory_path() / ("volandra_advert_pacing_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    {
        // Nobody plays; a second after each match's game-over screen appears, another starts.
        std::ofstream script(dir / "input.txt");
        for (int t = 34; t < 445; ++t)
            script << t << " click BotonJugar\n";
    }
    std::ostringstream command;
    command << VOLANDRA_BIN_DIR "/volandra-headless --quiet --scene Juego --dt 0.02 --seconds 445"
            << " --input " << (dir / "input.txt") << " --prefs " << (dir / "prefs.sqlite")
            << " --trace " << (dir / "trace.jsonl");
    ASSERT_EQ(std::system(command.str().c_str()), 0);

    std::vector<double> bannersGone, shown;
    int matches = 0;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
        const json event = json::parse(line);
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
}

}  // namespace
