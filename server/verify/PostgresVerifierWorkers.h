#pragma once
// Verifier workers of this process over a PostgreSQL job table: threads that each run a
// PostgresVerificationWorker, playing every job they take in a verifier process of its own
// (VerifierProcess) and judging it as the local pool does (judgeHeader, judge). The server runs
// them beside its queue (PostgresVerifier); `volandra-scores verify-worker` runs them alone, on
// any machine that reaches the database.
//
// A job no verifier could be started for (Verdict::Kind::Unavailable, this machine's fault, not
// the replay's) is let go for another worker rather than recorded.
//
// Threads: stop() from any thread. Lifecycle: construct (connects every worker, starts the
// threads), stop() or destroy: every worker ends after the job under way, if any.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "server/store/PostgresVerificationJobs.h"
#include "server/store/PostgresVerificationWorker.h"
#include "server/verify/ReplayVerifier.h"
#include "server/verify/VerifierProcess.h"

namespace volandra::server {

struct VerifierWorkersSettings {
    std::string database;     ///< postgresql:// connection string
    std::string program;      ///< the verifier's path
    VerifierLimits limits;    ///< for each verifier process
    std::size_t workers = 1;  ///< verifiers running at once
    int attempts = 3;         ///< starts on one job before it is given up
    std::filesystem::path temporaryFolder = std::filesystem::temp_directory_path();
};

/// `job` played in `process` and judged, as the job table records it; throws when no verifier
/// could be run.
RecordedVerdict verifyQueuedReplay(const VerifierProcess& process, const QueuedReplay& job);

class PostgresVerifierWorkers {
  public:
    using Log = std::function<void(const std::string& line)>;

    /// Connects the workers and starts them; throws std::runtime_error. `log` must outlive them.
    PostgresVerifierWorkers(const VerifierWorkersSettings& settings, Log log);
    ~PostgresVerifierWorkers();
    PostgresVerifierWorkers(const PostgresVerifierWorkers&) = delete;
    PostgresVerifierWorkers& operator=(const PostgresVerifierWorkers&) = delete;

    /// Makes every worker end after its job under way, and waits for them.
    void stop();

  private:
    VerifierProcess process_;
    Log log_;
    std::vector<std::unique_ptr<PostgresVerificationWorker>> workers_;
    std::vector<std::thread> threads_;
};

}  // namespace volandra::server
