// The analytics file: one JSON line per event with the values in their order, the size cap with
// rotation, the switch that turns analytics off, and failures that never stop the game.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/FileAnalytics.h"
#include "engine/services/Settings.h"

namespace {

namespace fs = std::filesystem;

// A directory of its own for each test, named after the seed and the running test. It can only be
// made inside a test, as current_test_info() is null elsewhere. Declared first in a test, it is
// destroyed last, after the analytics that write into it.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("volandra-analytics-" +
                std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run that was cut short may have left under the same name; old lines would
        // upset the counts.
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Lines come without their newline. A file that cannot be opened gives an empty list, so callers
// check the size before indexing.
std::vector<std::string> linesOf(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The keys are deliberately out of alphabetical order, so a writer that sorted them would fail the
// comparison.
const engine::Analytics::Values kFinPartida = {
    {"puntuacion", 1234}, {"dificultad", 2}, {"gdpr", 1}, {"ejecuciones", 7}};

TEST(FileAnalytics, EachEventIsOneLineWithNameClockAndValuesInOrder) {
    TempDir dir;
    engine::Log log;
    engine::FileAnalyticsOptions options;
    options.path = (dir.path / "analytics.jsonl").string();
    engine::FileAnalytics analytics(options, log);
    engine::Time clock;
    clock.time = 12.5;
    // The clock is handed over by pointer: the new time set below shows up in the second event
    // without another call.
    analytics.setClock(&clock);

    EXPECT_TRUE(analytics.customEvent("fin_partida", kFinPartida));
    clock.time = 99.0;
    EXPECT_TRUE(analytics.customEvent("fin_partida", {{"z", 1}, {"a", -2}}));

    const auto lines = linesOf(options.path);
    ASSERT_EQ(lines.size(), 2u);
    // Compares the exact text, since parsing would hide a change of order; the two raw strings
    // join into one line.
    EXPECT_EQ(lines[0],
              R"({"name":"fin_partida","t":12.5,"values":{"puntuacion":1234,"dificultad":2,)"
              R"("gdpr":1,"ejecuciones":7}})");
    EXPECT_EQ(lines[1], R"({"name":"fin_partida","t":99.0,"values":{"z":1,"a":-2}})")
        << "order kept even against the alphabet";
    // The line is valid JSON with nothing beyond the event.
    const auto parsed = nlohmann::json::parse(lines[0]);
    // The three members are name, t and values.
    EXPECT_EQ(parsed.size(), 3u);
}

TEST(FileAnalytics, TheFileIsCappedAndRotatedKeepingTheNewestEvents) {
    TempDir dir;
    engine::Log log;
    engine::FileAnalyticsOptions options;
    options.path = (dir.path / "analytics.jsonl").string();
    options.maxBytes = 1024;
    // Two rotated copies besides the current file, three files in all.
    options.keptFiles = 2;
    engine::FileAnalytics analytics(options, log);
    // formatLine() leaves out the newline, hence the 1. This line comes to 40 bytes, so 25 of them
    // (1000 bytes) fit under the cap of 1024.
    const std::size_t lineBytes =
        engine::FileAnalytics::formatLine("e", 0.0, {{"n", 100}}).size() + 1;

    const int events = 200;
    // The values run from 100 to 299, always three digits, so they do not change a line's length.
    // 200 lines of 40 bytes are 8000, far beyond the 3072 that three files may hold, so the oldest
    // events have to go.
    for (int i = 0; i < events; ++i)
        ASSERT_TRUE(analytics.customEvent("e", {{"n", 100 + i}}));

    for (const char* name : {"analytics.jsonl", "analytics.jsonl.1", "analytics.jsonl.2"}) {
        ASSERT_TRUE(fs::exists(dir.path / name)) << name;
        EXPECT_LE(fs::file_size(dir.path / name), options.maxBytes) << name;
    }
    EXPECT_FALSE(fs::exists(dir.path / "analytics.jsonl.3"));
    // Every rotated file is full but for less than a line, and no line is ever split.
    EXPECT_GT(fs::file_size(dir.path / "analytics.jsonl.1") + lineBytes, options.maxBytes);
    const auto newest = linesOf(dir.path / "analytics.jsonl");
    ASSERT_FALSE(newest.empty());
    // The last event written, n = 299, ends the current file.
    EXPECT_EQ(nlohmann::json::parse(newest.back())["values"]["n"], 100 + events - 1);
    const auto older = linesOf(dir.path / "analytics.jsonl.1");
    // The last value in the first copy is one less than the first in the current file: rotation
    // neither loses nor repeats an event.
    EXPECT_EQ(nlohmann::json::parse(older.back())["values"]["n"].get<int>() + 1,
              nlohmann::json::parse(newest.front())["values"]["n"].get<int>())
        << "the copies follow on from one another";
}

// Three ways for analytics to be unable to write, each in its own scope with its own log. In each
// of them customEvent() answers false instead of throwing.
TEST(FileAnalytics, OffOrUnwritableMeansNothingWrittenAndTheGameGoesOn) {
    TempDir dir;
    {
        SCOPED_TRACE("switched off in the settings");
        engine::Log log;
        engine::Settings settings;
        settings.set("analytics.enabled", "0");
        const std::string path = (dir.path / "off.jsonl").string();
        engine::FileAnalytics analytics(
            engine::FileAnalyticsOptions::fromSettings(settings, log, path), log);
        EXPECT_FALSE(analytics.customEvent("fin_partida", kFinPartida));
        // Switched off, it does not even create an empty file.
        EXPECT_FALSE(fs::exists(path));
    }
    {
        SCOPED_TRACE("a directory that cannot hold the file: one error line, not one per event");
        engine::Log log;
        // Capture starts before the analytics exist, so an error logged from the constructor would
        // be counted too.
        log.startCapture();
        engine::FileAnalyticsOptions options;
        // A directory standing where the file should be makes the write fail whatever rights the
        // user has, which removing permissions would not do for root.
        fs::create_directories(dir.path / "taken");
        options.path = (dir.path / "taken").string();  // a directory, not a file
        engine::FileAnalytics analytics(options, log);
        EXPECT_FALSE(analytics.customEvent("fin_partida", kFinPartida));
        EXPECT_FALSE(analytics.customEvent("fin_partida", kFinPartida));
        // Two events were refused, yet the error is logged once; otherwise a long game would fill
        // the log.
        EXPECT_EQ(log.count("analytics: cannot write " + options.path + ": it is a directory"), 1);
    }
    {
        SCOPED_TRACE("no data directory at all");
        engine::Log log;
        engine::FileAnalytics analytics(engine::FileAnalyticsOptions{}, log);
        EXPECT_FALSE(analytics.customEvent("fin_partida", kFinPartida));
    }
}

TEST(FileAnalyticsOptions, SettingsAreCheckedAndTheFileSitsBesideThePreferences) {
    struct Case {
        const char* key;
        const char* value;
        bool enabled;
        std::uintmax_t maxBytes;
        int keptFiles;
        bool warns;
    };
    // The expected values come from the defaults themselves, so the table still holds when those
    // change.
    const engine::FileAnalyticsOptions defaults;
    // A value that is refused leaves the default in place and warns: a word that is neither on nor
    // off, a size that is too small, a number with a letter after it, a negative count. Keeping 0
    // files is valid.
    const Case cases[] = {
        {"analytics.enabled", "1", true, defaults.maxBytes, defaults.keptFiles, false},
        {"analytics.enabled", "false", false, defaults.maxBytes, defaults.keptFiles, false},
        {"analytics.enabled", "perhaps", true, defaults.maxBytes, defaults.keptFiles, true},
        {"analytics.max_bytes", "4096", true, 4096, defaults.keptFiles, false},
        {"analytics.max_bytes", "10", true, defaults.maxBytes, defaults.keptFiles, true},
        {"analytics.max_bytes", "4k", true, defaults.maxBytes, defaults.keptFiles, true},
        {"analytics.kept_files", "0", true, defaults.maxBytes, 0, false},
        {"analytics.kept_files", "-1", true, defaults.maxBytes, defaults.keptFiles, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        engine::Log log;
        log.startCapture();
        engine::Settings settings;
        // Only one key is set in each case, so the other two options must come out at their
        // defaults.
        settings.set(c.key, c.value);
        const auto options = engine::FileAnalyticsOptions::fromSettings(settings, log, "a");
        EXPECT_EQ(options.enabled, c.enabled);
        EXPECT_EQ(options.maxBytes, c.maxBytes);
        EXPECT_EQ(options.keptFiles, c.keptFiles);
        // Any captured line counts as the warning, so a valid value has to leave the log silent.
        EXPECT_EQ(!log.captured().empty(), c.warns);
    }
    // The last part of the path is replaced and the directory kept; a bare file name gives a bare
    // file name.
    EXPECT_EQ(engine::FileAnalyticsOptions::pathBeside("/data/volandra/prefs.sqlite"),
              "/data/volandra/analytics.jsonl");
    EXPECT_EQ(engine::FileAnalyticsOptions::pathBeside("prefs.sqlite"), "analytics.jsonl");
    EXPECT_EQ(engine::FileAnalyticsOptions::pathBeside(""), "");
}

}  // namespace
