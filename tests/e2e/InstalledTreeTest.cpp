// The programs as `cmake --install` lays them out, in a scratch prefix, run from a folder of
// their own. What this shows: the installed layout holds the programs and their data; the
// installed runner plays a seeded bot match with the settings installed beside it (a value
// changed in the installed copy, and only there, reaches the match's trace, so neither the
// source tree's settings nor the build tree's staged copy were read); and no installed program
// holds the source or build folder's path as text (in the release build). What it cannot show: that
// no such path is built in some other form, or that the run would succeed with the source tree gone
// — the tree stays on this machine while the test runs.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RunnerSupport.h"

namespace {

namespace fs = std::filesystem;
using runner_test::Folder;
using runner_test::readText;
using runner_test::runProgram;

constexpr const char* kShippedAppId = "house-pub-4817305926184730~5829301746";
// A well-formed advert application id that appears nowhere but in the copies this test writes.
constexpr const char* kInstalledAppId = "house-pub-1029384756102938~4758473625";
constexpr const char* kChosenAppId = "house-pub-5647382910564738~2910293847";

/// The settings text with the application id `appId` in place of the shipped one.
std::string withAppId(std::string settings, const std::string& appId) {
    const auto at = settings.find(kShippedAppId);
    if (at != std::string::npos)
        settings.replace(at, std::string(kShippedAppId).size(), appId);
    return settings;
}

runner_test::Start inFolder(const std::string& folder) {
    runner_test::Start start;
    start.workingFolder = folder;
    return start;
}

runner_test::Start withDataDir(const std::string& folder) {
    runner_test::Start start;
    start.env.push_back("VOLANDRA_DATA_DIR=" + folder);
    return start;
}

/// Installs the build this test belongs to into `prefix`; returns cmake's exit status.
int install(const Folder& folder, const fs::path& prefix) {
    const std::string build = fs::path(VOLANDRA_BIN_DIR).parent_path().string();
    const auto run =
        runProgram(VOLANDRA_CMAKE, folder, {"--install", build, "--prefix", prefix.string()});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return run.status;
}

TEST(InstalledTree, TheInstalledRunnerPlaysABotMatchWithTheSettingsInstalledBesideIt) {
    Folder folder;
    const fs::path prefix = folder.path() / "prefix";
    ASSERT_EQ(install(folder, prefix), 0);
    for (const char* file : {"games/volandra", "bin/volandra-headless", "bin/volandra-verify",
                             "bin/volandra-scores", "share/volandra/settings/default.conf"})
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
#ifndef __SANITIZE_ADDRESS__
    // A sanitized build, never the one installed, keeps its sources' paths in the sanitizer's
    // records of its globals and in its debug information.
    for (const char* program : {"games/volandra", "bin/volandra-headless", "bin/volandra-scores"}) {
        const std::string bytes = readText((prefix / program).string());
        EXPECT_EQ(bytes.find(VOLANDRA_SOURCE_DIR), std::string::npos) << program;
        EXPECT_EQ(bytes.find(fs::path(VOLANDRA_BIN_DIR).parent_path().string()), std::string::npos)
            << program;
    }
#endif

    const std::string installedSettings =
        (prefix / "share/volandra/settings/default.conf").string();
    const std::string shipped = readText(installedSettings);
    ASSERT_NE(shipped.find(kShippedAppId), std::string::npos);
    folder.write("prefix/share/volandra/settings/default.conf",
                 withAppId(shipped, kInstalledAppId));
    fs::create_directory(folder.path() / "elsewhere");
    const std::string trace = folder.file("trace.jsonl");
    const auto match = runProgram(
        (prefix / "bin/volandra-headless").string(), folder,
        {"--quiet", "--scene", "Juego", "--bot", "--seed", "7", "--pref", "dificultad_actual=1",
         "--prefs", folder.file("prefs.sqlite"), "--trace", trace},
        inFolder(folder.file("elsewhere")));
    ASSERT_EQ(match.status, 0) << match.err;
    EXPECT_EQ(match.out, "score 1188 goals 2 shots 28 frames 7686 game_seconds 128.10\n");
    const std::string traced = readText(trace);
    EXPECT_NE(traced.find(kInstalledAppId), std::string::npos);
    EXPECT_EQ(traced.find(kShippedAppId), std::string::npos);
}

TEST(InstalledTree, VolandraDataDirNamesTheDataFolderAndAFolderWithoutSettingsIsSaidOnce) {
    Folder folder;
    const std::string shipped =
        readText(fs::path(VOLANDRA_BIN_DIR).parent_path() / "share/volandra/settings/default.conf");
    ASSERT_NE(shipped.find(kShippedAppId), std::string::npos) << "the build stages the settings";
    fs::create_directories(folder.path() / "chosen/settings");
    folder.write("chosen/settings/default.conf", withAppId(shipped, kChosenAppId));

    const std::string trace = folder.file("trace.jsonl");
    const std::vector<std::string> args{
        "--quiet", "--scene", "Juego", "--frames", "5", "--prefs", folder.file("prefs.sqlite"),
        "--trace", trace};
    const auto chosen =
        runProgram(runner_test::kRunner, folder, args, withDataDir(folder.file("chosen")));
    ASSERT_EQ(chosen.status, 0) << chosen.err;
    EXPECT_NE(readText(trace).find(kChosenAppId), std::string::npos);

    const auto empty = runProgram(runner_test::kRunner, folder,
                                  {"--frames", "5", "--prefs", folder.file("prefs.sqlite")},
                                  withDataDir(folder.file("nothing")));
    ASSERT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(empty.errLines().front(), "[warning] no settings file at " +
                                            folder.file("nothing/settings/default.conf") +
                                            "; running without settings");
}

}  // namespace
