// Replays end to end: a match recorded by the runner plays again in volandra-verify to the
// runner's own result line; an edited replay plays another match; a replay that does not parse,
// or ends before its match does, is refused with the reason.

#include <gtest/gtest.h>

#include <string>

#include "RunnerSupport.h"
#include "engine/input/Replay.h"
#include "game/VolandraGame.h"

namespace {

using runner_test::Folder;
using runner_test::readText;
using runner_test::runHeadless;
using runner_test::runProgram;

// VOLANDRA_BIN_DIR has to be a quoted string literal, since it is joined to the program name at
// compile time.
const char* kVerifier = VOLANDRA_BIN_DIR "/volandra-verify";

// Taken from the game's own constants, so the replays parsed here follow a change of simulation
// version or longest match with no edit in this file.
const engine::ReplayLimits kLimits{volandra::kVersionSimulacion, volandra::kPartidaMasLarga};

/// A finger that presses on the player's end, slides and lets go every two seconds.
std::string touchScript() {
    std::string script;
    // Sixty shots start from 3 s to 121 s. Each release, 1.2 s after its press, comes before the
    // next press at 2 s, so the lines stay in time order and one finger is enough.
    for (int shot = 0; shot < 60; ++shot) {
        const double at = 3.0 + 2.0 * shot;
        // Presses spread over x from 440 to 639: shot 5 gives 440 + 185 = 625, and shot 6 wraps to
        // 440 + 222 % 200 = 462. The slide adds 40 more.
        const int x = 440 + (shot * 37) % 200;
        script += std::to_string(at) + " press " + std::to_string(x) + " 300\n";
        script += std::to_string(at + 0.3) + " move " + std::to_string(x + 40) + " 310\n";
        script += std::to_string(at + 1.2) + " release\n";
    }
    return script;
}

TEST(ReplayVerify, RecordedMatchesVerifyToTheRunnersResultLine) {
    Folder folder;
    const std::string script = folder.write("touch.txt", touchScript());
    const struct {
        const char* name;
        std::vector<std::string> args;
    } matches[] = {
        {"built-in player", {"--bot", "--seed", "5", "--pref", "dificultad_actual=2"}},
        {"scripted touch", {"--scene", "Juego", "--input", script, "--seed", "3", "--dt", "0.02"}},
    };
    for (const auto& match : matches) {
        const std::string replay = folder.file(std::string(match.name) + ".vrpl");
        std::vector<std::string> args = match.args;
        args.insert(args.end(), {"--quiet", "--record-replay", replay});
        const runner_test::Run recorded = runHeadless(folder, args);
        ASSERT_EQ(recorded.status, 0) << match.name << ": " << recorded.err;
        // Without a result line in the recording, two empty outputs would pass the comparison
        // below.
        ASSERT_NE(recorded.out.find("score "), std::string::npos) << match.name;
        const runner_test::Run verified = runProgram(kVerifier, folder, {replay});
        EXPECT_EQ(verified.status, 0) << match.name << ": " << verified.err;
        // The whole output is compared, so any difference in the replayed result fails, not only
        // another score.
        EXPECT_EQ(verified.out, recorded.out) << match.name;
        EXPECT_LE(readText(replay).size(), 32u * 1024) << match.name;
    }
}

TEST(ReplayVerify, AMovedFingerPlaysAnotherMatch) {
    Folder folder;
    const std::string path = folder.file("bot.vrpl");
    const runner_test::Run recorded =
        runHeadless(folder, {"--bot", "--seed", "7", "--quiet", "--record-replay", path});
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    engine::Replay replay = engine::parse(readText(path), kLimits);
    for (engine::ReplayEvent& event : replay.events) {
        // Only moves shift; presses and releases keep their places, and every event keeps its
        // frame. The cap makes an x of 1050 become 1080, not 1110.
        if (event.kind == engine::ReplayEvent::Kind::Move)
            event.position.x = std::min(event.position.x + 60.0f, 1080.0f);
    }
    // Room for the other match to end: the clock gains seconds with every goal.
    replay.frames += 3600;
    // The last run grows by the same 3600 frames as the total, to keep the two in step. back()
    // needs at least one run in the recording.
    replay.frameRuns.back().frames += 3600;
    const std::string edited = folder.write("edited.vrpl", engine::encode(replay));
    const runner_test::Run verified = runProgram(kVerifier, folder, {edited});
    // The edited replay is well formed and plays to an end, so it is accepted; the edit shows only
    // in the result line.
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_NE(verified.out, recorded.out);
}

TEST(ReplayVerify, RefusesAReplayItCannotPlayToTheEnd) {
    Folder folder;
    const std::string path = folder.file("bot.vrpl");
    ASSERT_EQ(runHeadless(folder, {"--bot", "--quiet", "--record-replay", path}).status, 0);
    engine::Replay replay = engine::parse(readText(path), kLimits);
    // Each bad replay starts from its own copy, so it differs from the good one only in what its
    // case is about.
    engine::Replay cut = replay;
    cut.frames = 600;
    cut.frameRuns.clear();  // every frame the runner's frame time
    // Events after the new last frame go too, while one on frame 600 itself stays. That leaves the
    // unfinished match as the reason for refusal.
    std::erase_if(cut.events, [](const engine::ReplayEvent& e) { return e.frame > 600; });
    engine::Replay unknownDifficulty = replay;
    unknownDifficulty.difficulty = 9;
    const struct {
        const char* name;
        std::string bytes;
        // A part of the error text is enough to match.
        const char* reason;
    } cases[] = {
        {"cut short", engine::encode(cut), "the match is not over when the replay ends"},
        {"truncated", readText(path).substr(0, readText(path).size() - 1), "truncated"},
        {"a text file", "score 99999 goals 99\n", "not a replay"},
        {"unknown difficulty", engine::encode(unknownDifficulty), "difficulty 9"},
    };
    for (const auto& c : cases) {
        const std::string file = folder.write("bad.vrpl", c.bytes);
        const runner_test::Run run = runProgram(kVerifier, folder, {file});
        EXPECT_EQ(run.status, 1) << c.name;
        // A refused replay must print no result that a caller could take for a score.
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << ": " << run.err;
    }
    // Status 2 marks a call with no replay named; a named file that is missing gives 1, like a
    // refused one.
    EXPECT_EQ(runProgram(kVerifier, folder, {}).status, 2);
    EXPECT_EQ(runProgram(kVerifier, folder, {folder.file("missing.vrpl")}).status, 1);
}

}  // namespace
