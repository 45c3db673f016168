/*
 * Keeps a set of threads that take queued replays from the job table and turn each into a recorded
 * verdict. Every thread runs its own PostgresVerificationWorker, and all of them share process_
 * and log_. A job goes through verifyQueuedReplay, which asks the header first and starts a
 * verifier only when the header settles nothing. stop() must have joined the threads before the
 * workers they point to are destroyed.
 */
#include "server/verify/PostgresVerifierWorkers.h"

#include <unistd.h>

#include <stdexcept>
#include <system_error>

namespace volandra::server {

namespace {

// Unavailable has no recorded counterpart. verifyQueuedReplay throws on it before calling this, so
// the final return serves OverLimits.
RecordedVerdict::Kind recordedKind(Verdict::Kind kind) {
    switch (kind) {
        case Verdict::Kind::Verified:
            return RecordedVerdict::Kind::Verified;
        case Verdict::Kind::OtherScore:
            return RecordedVerdict::Kind::OtherScore;
        case Verdict::Kind::OtherDifficulty:
            return RecordedVerdict::Kind::OtherDifficulty;
        case Verdict::Kind::Unplayable:
            return RecordedVerdict::Kind::Unplayable;
        case Verdict::Kind::OverLimits:
        case Verdict::Kind::Unavailable:
            break;
    }
    return RecordedVerdict::Kind::OverLimits;
}

/// "host:pid/index", the worker's name in the attempts it leaves.
std::string workerName(std::size_t index) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    return std::string(host) + ":" + std::to_string(getpid()) + "/" + std::to_string(index);
}

}  // namespace

// Copies only the fields that judgeHeader and judge read; the job's name and sender stay empty.
RecordedVerdict verifyQueuedReplay(const VerifierProcess& process, const QueuedReplay& queued) {
    VerificationJob job;
    job.replay = queued.replay;
    job.claimedScore = queued.claimedScore;
    job.claimedDifficulty = queued.difficulty;
    Verdict verdict;
    if (auto byHeader = judgeHeader(job))
        verdict = std::move(*byHeader);
    else
        verdict = judge(job, process.run(job.replay));
    if (verdict.kind == Verdict::Kind::Unavailable)
        throw std::runtime_error("no verifier could be run: " + verdict.reason);
    RecordedVerdict recorded;
    recorded.kind = recordedKind(verdict.kind);
    recorded.replayedScore = verdict.replayedScore;
    recorded.reason = std::move(verdict.reason);
    return recorded;
}

PostgresVerifierWorkers::PostgresVerifierWorkers(const VerifierWorkersSettings& settings, Log log)
    : process_(settings.program, settings.limits, settings.temporaryFolder), log_(std::move(log)) {
    // One settings object serves every worker, with only the name changed per index. The hold
    // limit drops the deadline's fraction before doubling it: 2.9 s gives 2 * 2 + 60 = 64.
    PostgresVerificationWorker::Settings worker;
    worker.database = settings.database;
    worker.attempts = settings.attempts;
    // Past the verifier's own deadline, with room for the database's work around it.
    worker.holdLimitSeconds = static_cast<int>(settings.limits.deadlineSeconds) * 2 + 60;
    // All workers are built before the first thread starts, so a throw here leaves no thread to
    // join.
    for (std::size_t i = 0; i < settings.workers; ++i) {
        worker.name = workerName(i);
        workers_.push_back(std::make_unique<PostgresVerificationWorker>(worker));
    }
    try {
        for (auto& each : workers_) {
            threads_.emplace_back([this, worker = each.get()] {
                worker->run(
                    [this](const QueuedReplay& job) { return verifyQueuedReplay(process_, job); },
                    log_);
            });
        }
    } catch (const std::system_error& error) {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread ends the program, so the threads already started are joined here.
        stop();
        throw std::runtime_error(std::string("cannot start the verifier workers: ") + error.what());
    }
}

PostgresVerifierWorkers::~PostgresVerifierWorkers() {
    stop();
}

void PostgresVerifierWorkers::stop() {
    // Every worker is told to stop before the first join, so they finish side by side, not one
    // after another.
    for (auto& worker : workers_)
        worker->stop();
    for (auto& thread : threads_) {
        // False for a thread that an earlier stop() joined, which lets the destructor call stop()
        // again.
        if (thread.joinable())
            thread.join();
    }
}

}  // namespace volandra::server
