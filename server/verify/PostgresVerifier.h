#pragma once
// Verification over a PostgreSQL job table, for a server whose scores are in PostgreSQL: a
// submitted replay becomes a row of the table (PostgresVerificationQueue) that any verifier
// worker of any server or `volandra-scores verify-worker` may take, and its verdict comes back
// when one has recorded it, the score already stored with it (Verdict::storedId). This server's
// own workers (PostgresVerifierWorkers) take jobs too, unless it is given none.
//
// A job not done within the answer deadline gets an Unavailable verdict here ("ask again"), but
// stays queued: a worker still verifies and stores it, and the same request sent again is the
// same job, answered with its verdict, so a retry never stores a score twice.
//
// Threads: submit() from any thread (it queues in the database: not from an I/O thread);
// verdicts are given on the queue's listening thread, or at once when the database fails.

#include <memory>
#include <optional>

#include "server/store/PostgresVerificationQueue.h"
#include "server/verify/PostgresVerifierWorkers.h"
#include "server/verify/ReplayVerifier.h"

namespace volandra::server {

struct PostgresVerifierSettings {
    VerifierWorkersSettings workers;  ///< `workers.workers` 0 for none on this server
    std::size_t queueCap = 128;       ///< waiting jobs in the table at most; refused beyond
    /// From submit() to an Unavailable verdict when no worker has recorded one.
    std::chrono::milliseconds answerDeadline{60000};
    std::chrono::milliseconds poll{1000};  ///< between reads of every awaited verdict
};

/// The Verdict a recorded one is told as (nothing: the deadline passed first).
Verdict verdictOf(const std::optional<RecordedVerdict>& recorded);

class PostgresVerifier final : public ReplayVerifier {
  public:
    using Log = std::function<void(const std::string& line)>;

    /// Connects the queue and the workers on a database whose tables exist; throws
    /// std::runtime_error. `log` must outlive the verifier.
    PostgresVerifier(const PostgresVerifierSettings& settings, Log log);
    ~PostgresVerifier() override;

    Submission submit(VerificationJob job, Done done) override;
    const VerificationCounters& counters() const override { return counters_; }
    /// Ends this server's workers after their jobs under way and gives up every job waited for
    /// here; the jobs stay queued for the workers elsewhere.
    void stop() override;

  private:
    VerificationCounters counters_;
    // In this order: the queue gives up its waiters (which count in counters_) as it goes,
    // after the workers have ended.
    PostgresVerificationQueue queue_;
    std::unique_ptr<PostgresVerifierWorkers> workers_;
};

}  // namespace volandra::server
