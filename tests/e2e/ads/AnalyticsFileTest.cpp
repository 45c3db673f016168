// The end-of-match analytics event delivered by the real headless runner: appended to the
// analytics file of the user's data directory (beside the preferences), once per match, with its
// four values in order, and also written to the run's trace; the settings switch turns the file
// off.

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

/// A fresh directory for one case, of this process alone: another build tree running the same
/// case at once must not append to the same analytics file.
fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() /
                         ("volandra_analytics_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<json> jsonLines(const fs::path& file) {
    std::vector<json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(json::parse(line));
    return lines;
}

/// One match in "Juego" with nobody playing: the clock runs out and the game-over scene follows
/// well within the run's 60 s. `environment` is put before the command (VAR=value …).
int playMatch(const std::string& environment, const std::string& arguments, const fs::path& trace) {
    std::ostringstream command;
    command << environment << " " VOLANDRA_BIN_DIR "/volandra-headless --quiet --scene Juego"
            << " --dt 0.02 --seconds 120 --pref dificultad_actual=1 --pref gdpr_respuesta=2"
            << " --pref numero_ejecuciones=4 --trace " << trace << " " << arguments;
    return std::system(command.str().c_str());
}

/// The analytics file's lines, their values kept in file order.
std::vector<nlohmann::ordered_json> analyticsLines(const fs::path& file) {
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(nlohmann::ordered_json::parse(line));
    return lines;
}

std::vector<json> analyticsInTrace(const fs::path& trace) {
    std::vector<json> events;
    for (const json& event : jsonLines(trace))
        if (event.value("kind", "") == "analytics")
            events.push_back(event);
    return events;
}

TEST(AnalyticsFile, TwoMatchesAppendTwoEventsWithTheirValuesInOrder) {
    const fs::path dir = freshDir("two");
    const std::string prefs = "--prefs " + (dir / "prefs.sqlite").string();
    ASSERT_EQ(playMatch("", prefs, dir / "first.jsonl"), 0);
    ASSERT_EQ(playMatch("", prefs, dir / "second.jsonl"), 0);

    const auto lines = analyticsLines(dir / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 2u);
    const fs::path traces[] = {dir / "first.jsonl", dir / "second.jsonl"};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE("match " + std::to_string(i + 1));
        const nlohmann::ordered_json& line = lines[i];
        EXPECT_EQ(line["name"], "fin_partida");
        ASSERT_EQ(line.size(), 3u) << "name, clock and values only: " << line.dump();
        std::vector<std::string> keys;
        for (const auto& item : line["values"].items())
            keys.push_back(item.key());
        EXPECT_EQ(keys,
                  (std::vector<std::string>{"puntuacion", "dificultad", "gdpr", "ejecuciones"}));
        EXPECT_GT(line["values"]["puntuacion"].get<int>(), 0);
        EXPECT_EQ(line["values"]["dificultad"], 1);
        EXPECT_EQ(line["values"]["gdpr"], 2);
        EXPECT_EQ(line["values"]["ejecuciones"], 4);

        const auto traced = analyticsInTrace(traces[i]);
        ASSERT_EQ(traced.size(), 1u);
        EXPECT_EQ(traced[0]["values"], json::parse(line["values"].dump()))
            << "the trace saw the same event";
        // Stamped with the game clock of the end of the match, as the trace is.
        EXPECT_NEAR(line["t"].get<double>(), traced[0]["t"].get<double>(), 1e-6);
        EXPECT_GT(line["t"].get<double>(), 2.0);
    }
}

TEST(AnalyticsFile, TheDataDirectoryComesFromXdgAndTheSettingTurnsTheFileOff) {
    {
        SCOPED_TRACE("no --prefs: the user's data directory");
        const fs::path dir = freshDir("xdg");
        ASSERT_EQ(playMatch("XDG_DATA_HOME=" + dir.string(), "", dir / "trace.jsonl"), 0);
        EXPECT_EQ(analyticsLines(dir / "volandra" / "analytics.jsonl").size(), 1u);
    }
    {
        SCOPED_TRACE("analytics off: no file, the game goes on the same");
        const fs::path dir = freshDir("off");
        ASSERT_EQ(playMatch("VOLANDRA_ANALYTICS_ENABLED=0",
                            "--prefs " + (dir / "prefs.sqlite").string(), dir / "trace.jsonl"),
                  0);
        EXPECT_FALSE(fs::exists(dir / "analytics.jsonl"));
        EXPECT_EQ(analyticsInTrace(dir / "trace.jsonl").size(), 1u);
        bool gameOver = false;
        for (const json& event : jsonLines(dir / "trace.jsonl"))
            gameOver |= event.value("kind", "") == "scene" && event.value("name", "") == "GameOver";
        EXPECT_TRUE(gameOver);
    }
}

}  // namespace
