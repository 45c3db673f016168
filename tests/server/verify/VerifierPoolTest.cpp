#include "server/verify/VerifierPool.h"

#include "support/server/RecordedReplays.h"
#include "support/server/TestDatabases.h"
#include "support/server/VerdictCases.h"

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace volandra::server {
namespace {

using Kind = Verdict::Kind;
using testing::hostileReplay;

VerifierPoolSettings hostileSettings(const testing::TempFolder& folder) {
    VerifierPoolSettings settings;
    settings.program = VOLANDRA_HOSTILE_VERIFIER;
    // One second of CPU but three of waiting: a replay that sleeps uses hardly any CPU, so the
    // deadline is what ends it.
    settings.limits.cpuSeconds = 1;
    settings.limits.memoryMegabytes = 256;
    settings.limits.deadlineSeconds = 3;
    settings.workers = 2;
    // Enough for a test that waits for each verdict before its next job; the queue test sets its
    // own.
    settings.queueCap = 4;
    settings.temporaryFolder = folder.path();
    return settings;
}

VerificationJob job(std::string replay, std::int32_t claimed, int difficulty) {
    VerificationJob job;
    job.replay = std::move(replay);
    job.claimedScore = claimed;
    job.claimedDifficulty = difficulty;
    job.name = "Ana";
    job.from = "10.0.0.1";
    return job;
}

/// Submits `job` and waits for its verdict.
Verdict verdictOf(ReplayVerifier& verifier, VerificationJob job) {
    // Safe on the stack only because get() below waits for the callback, which refers to it.
    std::promise<Verdict> given;
    auto verdict = given.get_future();
    EXPECT_TRUE(
        verifier.submit(std::move(job), [&given](Verdict v) { given.set_value(std::move(v)); })
            .queued);
    return verdict.get();
}

TEST(VerifierPool, JudgesTheReplayedScoreAgainstTheClaim) {
    testing::TempFolder folder;
    VerifierPool pool(hostileSettings(folder));
    const std::vector<testing::VerdictCase> cases = testing::hostileVerdictCases();
    // One job at a time, so the counters below are read with nothing left in the pool.
    for (const auto& c : cases) {
        const Verdict verdict = verdictOf(pool, job(c.replay, c.claimed, c.difficulty));
        EXPECT_EQ(verdict.kind, c.kind) << c.name << ": " << verdict.reason;
        EXPECT_EQ(verdict.replayedScore, c.replayed) << c.name;
        EXPECT_EQ(verdict.reason.empty(), c.kind == Kind::Verified) << c.name;
    }
    const VerificationCounters& counters = pool.counters();
    EXPECT_EQ(counters.verified, 1u);
    EXPECT_EQ(counters.otherScore, 1u);
    EXPECT_EQ(counters.otherDifficulty, 1u);
    EXPECT_EQ(counters.unplayable, 2u);
    EXPECT_EQ(counters.crashed, 1u);
    // Read straight after the last verdict, so the pool must have taken the job off its counts
    // before giving it.
    EXPECT_EQ(counters.queued, 0u);
    EXPECT_EQ(counters.running, 0u);
}

TEST(VerifierPool, RefusesJobsBeyondItsQueueAndDropsTheQueuedOnesWhenStopped) {
    testing::TempFolder folder;
    VerifierPoolSettings settings = hostileSettings(folder);
    // One worker and two places in the queue: three jobs are accepted and the fourth is refused.
    settings.workers = 1;
    settings.queueCap = 2;
    VerifierPool pool(settings);
    std::vector<std::future<Verdict>> verdicts;
    auto submit = [&] {
        // The futures are read long after this lambda has returned, so the callback shares
        // ownership of its promise.
        auto given = std::make_shared<std::promise<Verdict>>();
        verdicts.push_back(given->get_future());
        // A sleeping replay keeps the worker busy until its deadline, which leaves the queue full
        // while it is examined.
        return pool.submit(job(hostileReplay(1, "sleep"), 0, 1),
                           [given](Verdict verdict) { given->set_value(std::move(verdict)); });
    };
    ASSERT_TRUE(submit().queued);
    // The worker takes the first; two more fill the queue.
    while (pool.counters().running == 0)
        std::this_thread::yield();
    ASSERT_TRUE(submit().queued);
    ASSERT_TRUE(submit().queued);
    const auto full = submit();
    // The refused job's future is dropped, so that indexes 0 to 2 stand for the running job and
    // the two queued ones.
    verdicts.pop_back();
    EXPECT_FALSE(full.queued);
    // A refusal has to tell the sender to wait at least a second, not to try again at once.
    EXPECT_GE(full.retryAfterSeconds, 1);
    EXPECT_EQ(pool.counters().queueFull, 1u);
    EXPECT_EQ(pool.counters().queued, 2u);

    pool.stop();
    // Jobs still queued are not played when the pool stops, but their callbacks are called all the
    // same, so no sender is left waiting.
    EXPECT_EQ(verdicts[1].get().kind, Kind::Unavailable);
    EXPECT_EQ(verdicts[2].get().kind, Kind::Unavailable);
    // The one being played ends at its deadline.
    EXPECT_EQ(verdicts[0].get().end, VerifierOutcome::End::WallDeadline);
    // A stopped pool takes no more jobs, even though its queue is empty by now.
    EXPECT_FALSE(submit().queued);
    verdicts.pop_back();
}

TEST(VerifierPool, VerifiesARecordedMatchWithTheRealVerifier) {
    testing::TempFolder folder;
    VerifierPoolSettings settings;
    settings.program = VOLANDRA_BIN_DIR "/volandra-verify";
#if defined(__SANITIZE_ADDRESS__)
    // No memory limit under the address sanitizer, which reserves more address space than one
    // would allow.
    settings.limits.memoryMegabytes = 0;
#endif
    settings.temporaryFolder = folder.path();
    VerifierPool pool(settings);
    const auto& match = testing::recordedMatch(5, 2);
    EXPECT_EQ(verdictOf(pool, job(match.replay, match.score, 2)).kind, Kind::Verified);
    // A claim 100 above the recorded score: the verdict names the score the replay gives, not the
    // one claimed.
    const Verdict other = verdictOf(pool, job(match.replay, match.score + 100, 2));
    EXPECT_EQ(other.kind, Kind::OtherScore);
    EXPECT_EQ(other.replayedScore, match.score);
}

}  // namespace
}  // namespace volandra::server
