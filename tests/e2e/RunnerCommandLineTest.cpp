// The headless runner's command line: --help, bad arguments refused with one line and status 2
// before anything stored changes, and the number of frames that --seconds, --frames and --dt
// give.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerSupport.h"
#include "engine/core/Log.h"
#include "engine/services/SqlitePrefsStore.h"

namespace {

using runner_test::Folder;
using runner_test::runHeadless;

// Starts the real runner as a child process through runHeadless and judges it from outside: by
// exit status, by the two output streams and by the files it leaves. Two of the tests walk a table
// of cases and append each case's arguments to a fixed set. The rejected command lines share one
// folder and one preferences file, so a value written by mistake stays visible to the cases after
// it. The frame counts take a new folder for each case, so a dump read there can't be left over
// from an earlier run.
TEST(RunnerCommandLine, HelpListsEveryFlagAndExitsZero) {
    Folder folder;
    const auto run = runHeadless(folder, {"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.rfind("usage: volandra-headless", 0), 0u) << run.out;
    for (const char* flag :
         {"--scene", "--seed", "--dt", "--seconds", "--frames", "--input", "--bot", "--prefs",
          "--pref", "--settings", "--trace", "--dump", "--screen", "--help"}) {
        EXPECT_NE(run.out.find(flag), std::string::npos) << flag;
    }
    // runHeadless sends the child's output to .runner-out and .runner-err in this same folder,
    // which is also its data folder, so those names are expected and any other entry came from the
    // run.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".runner-", 0), 0u)
            << "--help made " << entry.path();
    }
}

struct BadArguments {
    const char* name;
    std::vector<std::string> args;
    /// A piece of the one line printed.
    const char* says;
};

TEST(RunnerCommandLine, BadArgumentsStopWithOneLineAndStatusTwoChangingNothing) {
    Folder folder;
    const std::string prefs = folder.file("prefs.sqlite");
    {
        // The inner block destroys the store before the runner opens the same file. "Ana" is the
        // value that some cases try to replace with "Eva".
        engine::Log log;
        engine::SqlitePrefsStore store(prefs, log);
        store.setString("user_name", "Ana");
    }
    const std::string script = folder.write("script.txt", "0 release\n");
    // Several cases put valid --pref pairs ahead of the failure: user_name=Eva and skip_help=1 are
    // fine, then "broken" has no '='. They catch a runner that stores pairs as it parses them.
    // 99999999999 is well formed but above 2147483647, the largest 32-bit integer.
    const std::vector<BadArguments> cases = {
        {"an unknown flag", {"--nope"}, "unknown option --nope"},
        {"a word that is not a flag", {"Prueba"}, "unexpected argument \"Prueba\""},
        {"a flag without its value", {"--dt"}, "--dt needs a value"},
        {"a frame time of zero", {"--dt", "0"}, "--dt needs a number"},
        {"a frame time that is not a number", {"--dt", "fast"}, "--dt needs a number"},
        {"seconds that are not a number", {"--seconds", "nan"}, "--seconds needs a number"},
        {"a negative frame count", {"--frames", "-1"}, "--frames needs a whole number"},
        {"a fractional frame count", {"--frames", "2.5"}, "--frames needs a whole number"},
        {"a negative seed", {"--seed", "-3"}, "--seed needs a non-negative whole number"},
        {"a screen without a height", {"--screen", "1080"}, "--screen needs WIDTHxHEIGHT"},
        {"a screen of no width", {"--screen", "0x1920"}, "--screen sizes go from 1"},
        {"both --seconds and --frames", {"--seconds", "1", "--frames", "2"}, "not both"},
        {"a --pref without '='", {"--pref", "user_name"}, "--pref needs KEY=VALUE"},
        {"a --pref without a key", {"--pref", "=Ana"}, "--pref needs KEY=VALUE"},
        {"a --pref integer out of range",
         {"--pref", "score_max=99999999999"},
         "does not fit a 32-bit integer"},
        {"a --pref float out of range", {"--pref", "fx_volume=1.0e99"}, "does not fit"},
        {"a bad --pref after good ones",
         {"--pref", "user_name=Eva", "--pref", "skip_help=1", "--pref", "broken"},
         "--pref needs KEY=VALUE"},
        {"a scene that does not exist",
         {"--pref", "user_name=Eva", "--scene", "Nope"},
         "no scene called \"Nope\""},
        {"an input script that cannot be read",
         {"--input", folder.file("missing.txt")},
         "cannot read the input script"},
        {"a settings file that cannot be read",
         {"--settings", folder.file("missing.conf")},
         "cannot read the settings file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--prefs", prefs, "--quiet"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runHeadless(folder, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // ASSERT leaves the whole test, so the cases after a failing one don't run.
        ASSERT_EQ(run.errLines().size(), 1u) << run.err;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(run.err.rfind("volandra-headless: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;

        engine::Log log;
        // Capture starts before the store is built, so a message logged while opening the file
        // counts too.
        log.startCapture();
        engine::SqlitePrefsStore store(prefs, log);
        EXPECT_EQ(store.getString("user_name"), "Ana");
        EXPECT_FALSE(store.hasKey("skip_help"));
        EXPECT_TRUE(log.captured().empty());
    }
}

struct FrameCount {
    std::vector<std::string> args;
    long long frames;
    // Not passed to the runner: it has to agree with --dt in args, or with the default 1/60 when
    // that is absent.
    double dt;
};

TEST(RunnerCommandLine, SecondsFramesAndDtGiveTheFramesExpected) {
    // 0.3 s in steps of 0.1 must give exactly 3 frames although neither number is exact in binary:
    // rounding may not add or drop one. With no end given, 10 s make 10 / 0.5 = 20 frames, or 10 ×
    // 60 = 600 at the default step.
    const std::vector<FrameCount> cases = {
        {{"--frames", "7"}, 7, 1.0 / 60.0},
        {{"--frames", "0"}, 0, 1.0 / 60.0},
        {{"--seconds", "2", "--dt", "0.25"}, 8, 0.25},
        {{"--seconds", "1"}, 60, 1.0 / 60.0},
        {{"--seconds", "0.3", "--dt", "0.1"}, 3, 0.1},
        // Frames of 0.3 s: the run goes on until its time has reached the second asked for.
        {{"--seconds", "1", "--dt", "0.3"}, 4, 0.3},
        {{"--seconds", "0.1", "--dt", "0.3"}, 1, 0.3},
        {{"--frames", "5", "--dt", "0.5"}, 5, 0.5},
        // Without an end: ten seconds.
        {{"--dt", "0.5"}, 20, 0.5},
        {{}, 600, 1.0 / 60.0},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const auto& arg : c.args)
            name += arg + " ";
        SCOPED_TRACE(name);
        Folder folder;
        std::vector<std::string> args = {"--quiet", "--scene", "Prueba", "--dump",
                                         folder.file("dump.json")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = runHeadless(folder, args);
        // Stops here on failure because readJson throws when the dump is missing or empty.
        ASSERT_EQ(run.status, 0) << run.err;
        const auto dump = runner_test::readJson(folder.file("dump.json"));
        EXPECT_EQ(dump["frame"].get<long long>(), c.frames);
        // The time follows the frames run, not the seconds asked for: 1 s in steps of 0.3 ends at
        // 4 × 0.3 = 1.2. The tolerance absorbs floating-point rounding.
        EXPECT_NEAR(dump["time"].get<double>(), static_cast<double>(c.frames) * c.dt, 1e-6);
    }
}

}  // namespace
