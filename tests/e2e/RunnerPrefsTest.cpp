// Stored preferences through the real runner: --pref writes typed values before the first
// scene, a second process reads them back from the file, and a corrupt file is reported once and
// kept aside while the game goes on.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerSupport.h"
#include "engine/core/Log.h"
#include "engine/services/SqlitePrefsStore.h"

namespace {

using runner_test::Folder;
using runner_test::logLines;
using runner_test::ofKind;
using runner_test::readJson;
using runner_test::readTrace;
using runner_test::runHeadless;

std::vector<std::string> withPrefs(const Folder& folder, std::vector<std::string> args) {
    std::vector<std::string> all = {"--quiet",
                                    "--scene",
                                    "Prueba",
                                    "--prefs",
                                    folder.file("prefs.sqlite"),
                                    "--dump",
                                    folder.file("dump.json"),
                                    "--trace",
                                    folder.file("trace.jsonl")};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

TEST(RunnerPrefs, PrefWritesAreStoredAndASecondProcessReadsThem) {
    Folder folder;
    auto run = runHeadless(
        folder, withPrefs(folder, {"--pref", "user_name=Ana María", "--pref", "fx_volume=0.5",
                                   "--pref", "music_volume=.25", "--pref", "score_max=1200",
                                   "--pref", "dificultad_actual=1", "--pref", "dificultad_actual=2",
                                   "--pref", "gdpr_respuesta=1"}));
    ASSERT_EQ(run.status, 0) << run.err;
    const auto first = readJson(folder.file("dump.json"))["preferencias"];
    EXPECT_EQ(first["user_name"], "Ana María");
    EXPECT_EQ(first["fx_volume"].get<float>(), 0.5f);
    EXPECT_EQ(first["music_volume"].get<float>(), 0.25f);
    EXPECT_EQ(first["score_max"], 1200);
    EXPECT_EQ(first["dificultad_actual"], 2) << "the last --pref of a key wins";
    EXPECT_EQ(first["gdpr_respuesta"], 1);
    EXPECT_EQ(first["numero_ejecuciones"], 0);

    // A second process with no --pref at all finds them in the file.
    run = runHeadless(folder, withPrefs(folder, {}));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readJson(folder.file("dump.json"))["preferencias"], first);
}

struct Typed {
    const char* assignment;
    const char* key;
    enum { Int, Float, Text } type;
    std::int32_t i = 0;
    float f = 0.0f;
    const char* s = "";
};

TEST(RunnerPrefs, ValuesAreIntegersFloatsOrTextsByTheirForm) {
    const std::vector<Typed> cases = {
        {"a=7", "a", Typed::Int, 7},
        {"b=-3", "b", Typed::Int, -3},
        {"c=+12", "c", Typed::Int, 12},
        {"d=0.7", "d", Typed::Float, 0, 0.7f},
        {"e=.5", "e", Typed::Float, 0, 0.5f},
        {"f=2.", "f", Typed::Float, 0, 2.0f},
        {"g=-1.5e2", "g", Typed::Float, 0, -150.0f},
        {"h=Noname", "h", Typed::Text, 0, 0.0f, "Noname"},
        {"i=1e5", "i", Typed::Text, 0, 0.0f, "1e5"},
        {"j=", "j", Typed::Text, 0, 0.0f, ""},
        {"k=a=b", "k", Typed::Text, 0, 0.0f, "a=b"},
        {"l=12 monos", "l", Typed::Text, 0, 0.0f, "12 monos"},
    };
    Folder folder;
    std::vector<std::string> args;
    for (const auto& c : cases) {
        args.push_back("--pref");
        args.push_back(c.assignment);
    }
    const auto run = runHeadless(folder, withPrefs(folder, args));
    ASSERT_EQ(run.status, 0) << run.err;

    engine::Log log;
    engine::SqlitePrefsStore store(folder.file("prefs.sqlite"), log);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.assignment);
        ASSERT_TRUE(store.hasKey(c.key));
        // A key read with another type than the one stored reads its default.
        EXPECT_EQ(store.getInt(c.key), c.type == Typed::Int ? c.i : 0);
        EXPECT_EQ(store.getFloat(c.key), c.type == Typed::Float ? c.f : 0.0f);
        EXPECT_EQ(store.getString(c.key), c.type == Typed::Text ? c.s : "");
    }
}

TEST(RunnerPrefs, CorruptFileIsReportedOnceKeptAsideAndTheGameGoesOn) {
    Folder folder;
    const std::string path = folder.file("prefs.sqlite");
    const std::string bytes = "not a preferences file\n" + std::string(3000, '#');
    folder.write("prefs.sqlite", bytes);

    auto run = runHeadless(
        folder, withPrefs(folder, {"--seconds", "1.5", "--dt", "0.25", "--pref", "user_name=Eva"}));
    ASSERT_EQ(run.status, 0) << run.err;
    auto trace = readTrace(folder.file("trace.jsonl"));
    std::vector<nlohmann::json> errors;
    for (const auto& line : ofKind(trace, "log"))
        if (line["level"] == "error")
            errors.push_back(line);
    ASSERT_EQ(errors.size(), 1u);
    const std::string report = errors[0]["text"];
    EXPECT_NE(report.find(path), std::string::npos) << report;

    // Kept aside beside the preferences, byte for byte, under the name the report gives.
    std::vector<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().string();
        if (name.rfind(path + ".corrupt-", 0) == 0)
            aside.push_back(name);
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_NE(report.find(aside[0]), std::string::npos) << report;
    EXPECT_EQ(runner_test::readText(aside[0]), bytes);

    // The game went on: its scene ran, and the --pref is in the fresh store.
    EXPECT_EQ(logLines(trace, "prueba tick 1").size(), 1u);
    EXPECT_EQ(readJson(folder.file("dump.json"))["preferencias"]["user_name"], "Eva");

    // The next run finds a sound file: nothing to report, the value still there.
    run = runHeadless(folder, withPrefs(folder, {}));
    ASSERT_EQ(run.status, 0) << run.err;
    trace = readTrace(folder.file("trace.jsonl"));
    for (const auto& line : ofKind(trace, "log"))
        EXPECT_NE(line["level"], "error") << line.dump();
    EXPECT_EQ(readJson(folder.file("dump.json"))["preferencias"]["user_name"], "Eva");
    EXPECT_EQ(runner_test::readText(aside[0]), bytes);
}

}  // namespace
