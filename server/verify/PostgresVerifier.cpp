/*
 * Passes replays to a database queue and turns what comes back into verdicts, keeping the counters
 * in step. submit() queues a job with a callback; when the callback runs, verdictOf() translates
 * the recorded result, or its absence, and the caller's done receives it.
 */
#include "server/verify/PostgresVerifier.h"

#include <stdexcept>

namespace volandra::server {

namespace {

Verdict::Kind verdictKind(RecordedVerdict::Kind kind) {
    switch (kind) {
        case RecordedVerdict::Kind::Verified:
            return Verdict::Kind::Verified;
        case RecordedVerdict::Kind::OtherScore:
            return Verdict::Kind::OtherScore;
        case RecordedVerdict::Kind::OtherDifficulty:
            return Verdict::Kind::OtherDifficulty;
        case RecordedVerdict::Kind::Unplayable:
            return Verdict::Kind::Unplayable;
        case RecordedVerdict::Kind::OverLimits:
            break;
    }
    // Reached by OverLimits and by a value outside the enum.
    return Verdict::Kind::OverLimits;
}

/// A full table's Retry-After: the work waiting is shared by workers this server cannot count.
constexpr int kFullRetrySeconds = 5;

}  // namespace

Verdict verdictOf(const std::optional<RecordedVerdict>& recorded) {
    Verdict verdict;
    if (!recorded) {
        verdict.kind = Verdict::Kind::Unavailable;
        verdict.reason = "no verdict yet; send the same replay again for it";
        return verdict;
    }
    verdict.kind = verdictKind(recorded->kind);
    verdict.replayedScore = recorded->replayedScore;
    verdict.reason = recorded->reason;
    // OtherScore is Played like Verified, since the replay ran and gave a score; the other kinds
    // are Refused.
    verdict.end =
        verdict.kind == Verdict::Kind::Verified || verdict.kind == Verdict::Kind::OtherScore
            ? VerifierOutcome::End::Played
            : VerifierOutcome::End::Refused;
    verdict.storedId = recorded->scoreId;
    return verdict;
}

PostgresVerifier::PostgresVerifier(const PostgresVerifierSettings& settings, Log log)
    : queue_({settings.workers.database, settings.queueCap, settings.answerDeadline, settings.poll},
             log) {
    // The queue was built first with its own copy of log, so moving it here is harmless. With 0
    // workers the pointer stays null, which stop() checks.
    if (settings.workers.workers > 0)
        workers_ = std::make_unique<PostgresVerifierWorkers>(settings.workers, std::move(log));
}

PostgresVerifier::~PostgresVerifier() {
    // Stops while counters_ still exists, because waiting callbacks use it through this.
    stop();
}

void PostgresVerifier::stop() {
    if (workers_)
        workers_->stop();
    queue_.stop();
}

ReplayVerifier::Submission PostgresVerifier::submit(VerificationJob job, Done done) {
    QueuedReplay queued;
    queued.replay = std::move(job.replay);
    queued.difficulty = job.claimedDifficulty;
    queued.name = std::move(job.name);
    queued.claimedScore = job.claimedScore;
    queued.clientAddress = std::move(job.from);
    // Counted before queueing: the callback may run on another thread before submit() returns, and
    // its decrement must not come first.
    ++counters_.queued;
    bool taken = false;
    try {
        // done is copied, not moved, so that the handler below can still call it.
        taken = queue_.submit(queued, [this, done](std::optional<RecordedVerdict> recorded) {
            Verdict verdict = verdictOf(recorded);
            --counters_.queued;
            count(counters_, verdict);
            done(std::move(verdict));
        });
    } catch (const std::exception& error) {
        --counters_.queued;
        Verdict verdict;
        verdict.reason = std::string("the verification queue failed: ") + error.what();
        count(counters_, verdict);
        done(std::move(verdict));
        // Reported as taken because done already has its verdict.
        return {true, 0};
    }
    if (!taken) {
        --counters_.queued;
        ++counters_.queueFull;
        // Here done is not called; the caller learns of the refusal from this result alone.
        return {false, kFullRetrySeconds};
    }
    return {true, 0};
}

}  // namespace volandra::server
