#include "server/verify/VerifierProcess.h"

#include "support/server/RecordedReplays.h"
#include "support/server/TestDatabases.h"

#include <gtest/gtest.h>

#include <chrono>

namespace volandra::server {
namespace {

using End = VerifierOutcome::End;
using testing::hostileReplay;

constexpr const char* kVerifier = VOLANDRA_BIN_DIR "/volandra-verify";
constexpr const char* kHostile = VOLANDRA_HOSTILE_VERIFIER;

/// Limits small enough for a test to see each one passed quickly. The sanitizer's build of
/// the real verifier reserves terabytes of address space, so it runs with no memory limit.
VerifierLimits quickLimits() {
    VerifierLimits limits;
    limits.cpuSeconds = 1;
    limits.memoryMegabytes = 256;
    limits.deadlineSeconds = 3;
    return limits;
}

VerifierLimits realVerifierLimits() {
    VerifierLimits limits;
#if defined(__SANITIZE_ADDRESS__)
    limits.memoryMegabytes = 0;
#endif
    return limits;
}

TEST(VerifierProcess, PlaysARecordedMatchToTheRunnersResultLine) {
    testing::TempFolder folder;
    const auto& match = testing::recordedMatch(3, 1);
    const VerifierProcess verifier(kVerifier, realVerifierLimits(), folder.path());
    const VerifierOutcome outcome = verifier.run(match.replay);
    ASSERT_EQ(outcome.end, End::Played) << outcome.reason;
    EXPECT_EQ(outcome.match.line, match.resultLine);
    EXPECT_EQ(outcome.match.score, match.score);
}

TEST(VerifierProcess, SaysWhyTheVerifierRefusedAReplay) {
    testing::TempFolder folder;
    const VerifierProcess verifier(kVerifier, realVerifierLimits(), folder.path());
    const auto& match = testing::recordedMatch(3, 1);
    const struct {
        const char* name;
        std::string replay;
        const char* reason;
    } cases[] = {
        {"garbage", "PK\x03\x04 not a replay at all", "not a replay"},
        {"truncated", match.replay.substr(0, match.replay.size() / 2), "truncated"},
        {"a match that does not end",
         [&] {
             // Ten seconds of no input: the match is still on at its last frame.
             ReplayHeader header = *readReplayHeader(match.replay).header;
             header.formatVersion = 1;  // whose events follow the head at once
             header.frames = 600;
             return writeReplayHeader(header) + std::string(1, '\0');
         }(),
         "the match is not over when the replay ends"},
    };
    for (const auto& c : cases) {
        const VerifierOutcome outcome = verifier.run(c.replay);
        EXPECT_EQ(outcome.end, End::Refused) << c.name << ": " << outcome.reason;
        EXPECT_NE(outcome.reason.find(c.reason), std::string::npos)
            << c.name << ": " << outcome.reason;
        // The run's private file is never named to the sender.
        EXPECT_EQ(outcome.reason.find(folder.path().string()), std::string::npos) << c.name;
    }
}

TEST(VerifierProcess, EndsAHostileVerifierWithinItsLimits) {
    testing::TempFolder folder;
    // A deadline far beyond the CPU limit, so that a loaded machine still shows the CPU limit;
    // and one well within it for a verifier that waits without using any.
    VerifierLimits cpuBound = quickLimits();
    cpuBound.deadlineSeconds = 60;
    VerifierLimits wallBound = quickLimits();
    wallBound.cpuSeconds = 30;
    wallBound.deadlineSeconds = 2;
    const VerifierProcess byCpu(kHostile, cpuBound, folder.path());
    const VerifierProcess byWall(kHostile, wallBound, folder.path());
    const struct {
        const char* word;
        End end;
        const VerifierProcess& verifier;
    } cases[] = {
        {"crash", End::Crashed, byCpu},  {"spin", End::CpuLimit, byCpu},
        {"spam", End::CpuLimit, byCpu},  {"eat", End::MemoryLimit, byCpu},
        {"refuse", End::Refused, byCpu}, {"sleep", End::WallDeadline, byWall},
        {"garble", End::Crashed, byCpu},  // exits 0 without a result line
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const VerifierOutcome outcome = c.verifier.run(hostileReplay(1, c.word));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(outcome.end, c.end)
            << c.word << ": " << endName(outcome.end) << ", " << outcome.reason;
        EXPECT_FALSE(outcome.reason.empty()) << c.word;
        EXPECT_LT(took.count(), c.verifier.limits().deadlineSeconds + 1) << c.word;
    }
}

TEST(VerifierProcess, LeavesNothingRunningBehindAVerifierThatEnded) {
    testing::TempFolder folder;
    const VerifierProcess verifier(kHostile, quickLimits(), folder.path());
    // Its child holds the output open for ever: the run ends with the verifier all the same.
    const auto started = std::chrono::steady_clock::now();
    const VerifierOutcome outcome = verifier.run(hostileReplay(1, "orphan"));
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    EXPECT_EQ(outcome.end, End::Played) << outcome.reason;
    EXPECT_LT(took.count(), 1.0);
}

TEST(VerifierProcess, GivesTheVerifierNothingOfTheServersButItsReplay) {
    testing::TempFolder folder;
    ::setenv("VOLANDRA_SCORE_KEY", "a secret the verifier must not see", 1);
    const VerifierProcess verifier(kHostile, quickLimits(), folder.path());
    // Only TMPDIR, its run's own folder.
    EXPECT_EQ(verifier.run(hostileReplay(1, "environment")).match.score, 1);
    // Standard input, output and error only.
    EXPECT_EQ(verifier.run(hostileReplay(1, "descriptors")).match.score, 0);
    ::unsetenv("VOLANDRA_SCORE_KEY");
    // Each run's folder goes with it.
    std::size_t left = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        left += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(left, 0u);
}

TEST(VerifierProcess, SaysWhenTheVerifierCannotBeRun) {
    testing::TempFolder folder;
    const VerifierProcess verifier((folder.path() / "no-such-verifier").string(), quickLimits(),
                                   folder.path());
    const VerifierOutcome outcome = verifier.run(hostileReplay(1, "score 1"));
    EXPECT_EQ(outcome.end, End::NotStarted);
    EXPECT_NE(outcome.reason.find("No such file"), std::string::npos) << outcome.reason;
    EXPECT_TRUE(verifierProblem((folder.path() / "no-such-verifier").string()));
    EXPECT_EQ(verifierProblem(kHostile), std::nullopt);
}

TEST(VerifierProcess, ReadsOnlyAWholeResultLine) {
    const auto match = parseResultLine("score -40 goals 2 shots 9 frames 600 game_seconds 10.00\n");
    ASSERT_TRUE(match);
    EXPECT_EQ(match->score, -40);
    EXPECT_EQ(match->frames, 600);
    EXPECT_EQ(match->gameSeconds, "10.00");
    for (const char* wrong : {"", "score 1", "score 1 goals 2 shots 3 frames 4 game_seconds",
                              "score 1 goals 2 shots 3 frames 4 game_seconds 5 more",
                              "score 99999999999 goals 0 shots 0 frames 1 game_seconds 0",
                              "score 1 goals 2 shots 3 frames 4 game_seconds 5\nscore 2",
                              "score  1 goals 2 shots 3 frames 4 game_seconds 5"})
        EXPECT_FALSE(parseResultLine(wrong)) << wrong;
}

}  // namespace
}  // namespace volandra::server
