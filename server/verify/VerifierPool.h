#pragma once
// Verification on this machine: a bounded queue of jobs and a fixed number of worker threads,
// each playing one job at a time in a verifier process of its own (VerifierProcess), so that at
// most `workers` verifiers run at once. A job's header is judged first (common/ReplayHeader):
// one that does not parse or claims another difficulty than its replay's is refused without a
// verifier.
//
// Threads: submit() and stop() from any thread; verdicts are given on the workers' threads.
// Lifecycle: construct (starts the workers), stop() or destroy: jobs still queued get an
// Unavailable verdict ("the server is stopping"), the ones being played end within their
// deadline, and the workers are joined.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "server/verify/ReplayVerifier.h"
#include "server/verify/VerifierProcess.h"

namespace volandra::server {

struct VerifierPoolSettings {
    std::string program;         ///< the verifier's path
    VerifierLimits limits;       ///< for each verifier process
    std::size_t workers = 2;     ///< verifiers running at once, at least 1
    std::size_t queueCap = 128;  ///< jobs waiting at most; one more is refused
    std::filesystem::path temporaryFolder = std::filesystem::temp_directory_path();
};

class VerifierPool final : public ReplayVerifier {
  public:
    /// Starts the workers; throws std::runtime_error when the runner's folder or a thread
    /// cannot be made.
    explicit VerifierPool(VerifierPoolSettings settings);
    ~VerifierPool() override;

    VerifierPool(const VerifierPool&) = delete;
    VerifierPool& operator=(const VerifierPool&) = delete;

    Submission submit(VerificationJob job, Done done) override;
    const VerificationCounters& counters() const override { return counters_; }

    /// Refuses new jobs and gives every queued one its Unavailable verdict; the jobs being
    /// played finish. Any thread; the destructor calls it.
    void stop() override;

  private:
    struct Pending {
        VerificationJob job;
        Done done;
    };
    void work();
    /// Seconds for the queue as it is now to be played, by the recent time per job.
    int secondsToDrain() const;

    VerifierPoolSettings settings_;
    VerifierProcess process_;
    VerificationCounters counters_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending> queue_;
    bool stopping_ = false;
    /// A moving average of a job's wall time, for Retry-After; guarded by mutex_.
    double secondsPerJob_ = 0.5;
    std::vector<std::thread> workers_;
};

}  // namespace volandra::server
