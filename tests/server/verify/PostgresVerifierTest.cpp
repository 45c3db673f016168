#include "server/verify/PostgresVerifier.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

#include "server/store/PostgresScoreStore.h"
#include "support/server/RecordedReplays.h"
#include "support/server/TestDatabases.h"
#include "support/server/VerdictCases.h"

namespace volandra::server {
namespace {

using Kind = Verdict::Kind;
using testing::hostileReplay;

VerificationJob job(std::string replay, std::int32_t claimed, int difficulty,
                    std::string name = "Ana") {
    VerificationJob job;
    job.replay = std::move(replay);
    job.claimedScore = claimed;
    job.claimedDifficulty = difficulty;
    job.name = std::move(name);
    // The same sender for each job; the plain add in the test without local workers uses this
    // address so that its replay can match it.
    job.from = "10.0.0.1";
    return job;
}

/// A fresh PostgreSQL score database, its tables made as the server makes them.
class PostgresVerifierTest : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            database_ = testing::freshPostgresDatabase();
        } catch (const std::exception& error) {
            // FAIL returns from SetUp, so no store is opened on an empty database name, and the
            // test's body is skipped.
            FAIL() << error.what();
        }
        store_ = std::make_unique<PostgresScoreStore>(database_, 1);
    }

    // With `localWorkers` at 0 the verifier only hands jobs over and waits for others to play
    // them.
    PostgresVerifierSettings settings(std::size_t localWorkers) {
        PostgresVerifierSettings settings;
        settings.workers.database = database_;
        settings.workers.program = VOLANDRA_HOSTILE_VERIFIER;
        settings.workers.limits.cpuSeconds = 1;
        settings.workers.limits.memoryMegabytes = 256;
        settings.workers.limits.deadlineSeconds = 3;
        settings.workers.workers = localWorkers;
        settings.workers.temporaryFolder = folder_.path();
        return settings;
    }

    /// Submits `job` and returns where its verdict will be.
    std::future<Verdict> submit(ReplayVerifier& verifier, VerificationJob job) {
        // Shared with the callback because this function returns before the verdict comes; a
        // promise on the stack would be gone by then.
        auto given = std::make_shared<std::promise<Verdict>>();
        auto verdict = given->get_future();
        EXPECT_TRUE(
            verifier.submit(std::move(job), [given](Verdict v) { given->set_value(std::move(v)); })
                .queued);
        return verdict;
    }

    testing::TempFolder folder_;
    std::string database_;
    std::unique_ptr<PostgresScoreStore> store_;
    // A line logged by the verifier or its workers fails the test, so these tests also check that
    // ordinary verdicts log nothing.
    std::function<void(const std::string&)> log_ = [](const std::string& line) {
        ADD_FAILURE() << line;
    };
};

TEST_F(PostgresVerifierTest, JudgesEachReplayAndStoresTheVerifiedScoresWithTheirJobs) {
    PostgresVerifier verifier(settings(2), log_);
    const std::vector<testing::VerdictCase> cases = testing::hostileVerdictCases();
    // The jobs are all submitted before the first verdict is awaited, so the two workers can play
    // side by side; verdicts[i] still belongs to cases[i], whichever ends first.
    std::vector<std::future<Verdict>> verdicts;
    for (const auto& c : cases)
        verdicts.push_back(submit(verifier, job(c.replay, c.claimed, c.difficulty, c.name)));
    for (std::size_t i = 0; i < verdicts.size(); ++i) {
        const auto& c = cases[i];
        const Verdict verdict = verdicts[i].get();
        EXPECT_EQ(verdict.kind, c.kind) << c.name << ": " << verdict.reason;
        EXPECT_EQ(verdict.replayedScore, c.replayed) << c.name;
        // A reason is given exactly when the score was not verified, and a stored id exactly when
        // it was.
        EXPECT_EQ(verdict.reason.empty(), c.kind == Kind::Verified) << c.name;
        EXPECT_EQ(verdict.storedId != 0, c.kind == Kind::Verified) << c.name;
    }
    const auto stored = store_->all();
    // One case alone is verified, so one row is stored; the refused ones leave no trace in the
    // score table.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, "the claimed score");
    EXPECT_TRUE(stored[0].verified);
    // The verified case is stored under difficulty 2, so it is counted there.
    EXPECT_EQ(store_->countGreaterVerified(2, 0), 1);
    EXPECT_EQ(verifier.counters().verified, 1u);
    EXPECT_EQ(verifier.counters().queued, 0u);
}

TEST_F(PostgresVerifierTest, AServerWithoutWorkersIsAnsweredByWorkersElsewhere) {
    PostgresVerifierSettings front = settings(0);
    // Short, because the first job below has to wait it out in full with nobody to play it.
    front.answerDeadline = std::chrono::milliseconds(300);
    PostgresVerifier verifier(front, log_);
    // A plain add of the same score from the same sender, which the replay then marks.
    std::promise<void> added;
    // Difficulty, name, score and sender are those of the jobs submitted below, which is what lets
    // the replay find this row.
    store_->storeWithoutWaiting(ScoreEntry{0, 1, "Ana", 700, false, "10.0.0.1"},
                                [&added](std::int64_t, std::exception_ptr) { added.set_value(); });
    // The row must be stored before the replay is judged, or there would be nothing to mark.
    added.get_future().get();
    const auto replay = hostileReplay(1, "score 700");
    const Verdict late = submit(verifier, job(replay, 700, 1)).get();
    EXPECT_EQ(late.kind, Kind::Unavailable) << "no worker anywhere yet";

    // These workers share nothing with the verifier but the database, as on another machine.
    PostgresVerifierWorkers elsewhere(settings(1).workers, log_);
    const Verdict verdict = submit(verifier, job(replay, 700, 1)).get();
    EXPECT_EQ(verdict.kind, Kind::Verified) << verdict.reason;
    const auto stored = store_->all();
    ASSERT_EQ(stored.size(), 1u) << "the plain add's row is marked, not doubled";
    EXPECT_TRUE(stored[0].verified);
    // The verdict carries the id of the row the plain add made, not a new one.
    EXPECT_EQ(verdict.storedId, stored[0].id);
}

TEST_F(PostgresVerifierTest, VerifiesARecordedMatchWithTheRealVerifier) {
    const testing::RecordedMatch& match = testing::recordedMatch(3, 1);
    PostgresVerifierSettings real = settings(1);
    real.workers.program = VOLANDRA_BIN_DIR "/volandra-verify";
    real.workers.limits = VerifierLimits{};
#if defined(__SANITIZE_ADDRESS__)
    // A limit of 0 means none: the address sanitizer reserves far more address space than a limit
    // would allow.
    real.workers.limits.memoryMegabytes = 0;
#endif
    PostgresVerifier verifier(real, log_);
    const Verdict verdict = submit(verifier, job(match.replay, match.score, 1)).get();
    EXPECT_EQ(verdict.kind, Kind::Verified) << verdict.reason;
    EXPECT_EQ(verdict.replayedScore, match.score);
    // The same replay with a claim 100 too high: the verdict reports the score that was really
    // played, and the table keeps its one row.
    const Verdict forged = submit(verifier, job(match.replay, match.score + 100, 1)).get();
    EXPECT_EQ(forged.kind, Kind::OtherScore);
    EXPECT_EQ(forged.replayedScore, match.score);
    EXPECT_EQ(store_->all().size(), 1u);
}

}  // namespace
}  // namespace volandra::server
