// A seeded bot match, run whole in the real runner at its fixed frame time of 1/60 s, gives one
// exact result line and one exact trace. Both are held as golden files in
// tests/e2e/data/determinism/ (result.txt, trace.jsonl): anything that changes what the match
// does (the bot, the physics, the timings, a label, a sound) changes them, and the commit that
// updates them says why. A failure names the first line of the trace that differs, with both
// texts, and leaves the run's whole trace beside the test program for a diff.
//
// To make the golden files again from the build at hand (then read `git diff` on them):
//
//   VOLANDRA_UPDATE_GOLDEN=1 build/release/tests/test_e2e --gtest_filter='Determinism.*'

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "RunnerSupport.h"
#include "support/TraceDifference.h"

namespace {

using runner_test::Folder;
using runner_test::readText;
using runner_test::runHeadless;

const std::filesystem::path kGoldenFolder =
    std::filesystem::path(VOLANDRA_SOURCE_DIR) / "tests/e2e/data/determinism";

bool updatingGolden() {
    const char* value = std::getenv("VOLANDRA_UPDATE_GOLDEN");
    return value && *value && std::string(value) != "0";
}

void writeText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    ASSERT_TRUE(out.good()) << "cannot write " << path;
}

TEST(Determinism, ASeededBotMatchGivesTheGoldenResultLineAndTrace) {
    // The match as README's example runs it, with a fresh preferences file and the game's own
    // settings.
    Folder folder;
    const std::string tracePath = folder.file("trace.jsonl");
    const auto result = runHeadless(folder, {"--quiet", "--scene", "Juego", "--bot", "--seed", "7",
                                             "--pref", "dificultad_actual=1", "--prefs",
                                             folder.file("prefs.sqlite"), "--trace", tracePath});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string trace = readText(tracePath);

    if (updatingGolden()) {
        writeText(kGoldenFolder / "result.txt", result.out);
        writeText(kGoldenFolder / "trace.jsonl", trace);
        GTEST_SKIP() << "golden files written in " << kGoldenFolder << ": " << result.out;
    }

    ASSERT_TRUE(std::filesystem::exists(kGoldenFolder / "trace.jsonl"))
        << "no golden trace in " << kGoldenFolder << ": make it with VOLANDRA_UPDATE_GOLDEN=1";
    EXPECT_EQ(result.out, readText((kGoldenFolder / "result.txt").string()));
    const std::string difference = volandra::test_support::firstTraceDifference(
        readText((kGoldenFolder / "trace.jsonl").string()), trace);
    if (!difference.empty()) {
        const std::filesystem::path kept = std::filesystem::absolute("determinism-trace.jsonl");
        writeText(kept, trace);
        ADD_FAILURE() << "the trace is not the golden one (tests/e2e/data/determinism/"
                         "trace.jsonl), "
                      << difference << "\nthe run's trace: " << kept.string();
    }
}

}  // namespace
