#pragma once
// One verifier worker over the job table (PostgresVerificationJobs): takes the oldest waiting
// job no other worker holds, has it verified, and records the outcome, a verified score stored
// with it, in the transaction that holds the job's row lock. Any number of workers, in any
// number of processes and machines, share one database this way:
//
// - Exactly once: a job's outcome and its score commit together, and only while the job is
//   still waiting, under its lock; a second worker never sees a job locked by the first.
// - None lost: a worker that dies (killed, its machine gone) loses its connection, the
//   database ends its transaction and lets go of the lock, and another worker takes the job.
//   A worker that stops answering while holding a job loses it after the hold limit.
// - No job forever: every start on a job is noted outside its transaction, so that it survives
//   the worker; a job begun `attempts` times without an outcome is refused without a further try.
//
// Threads: one thread uses a worker at a time, but stop() may come from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "server/store/PostgresVerificationJobs.h"

typedef struct pg_conn PGconn;

namespace volandra::server {

class PostgresVerificationWorker {
  public:
    /// Plays a job's replay again and says what it is; Verified and OtherScore carry the replayed
    /// score. Throws when it could not verify at all (no verifier could be started): the job
    /// is then let go, uncounted, for a worker that can.
    using Verify = std::function<RecordedVerdict(const QueuedReplay& job)>;
    using Log = std::function<void(const std::string& line)>;

    struct Settings {
        std::string database;  ///< postgresql:// connection string
        std::string name;      ///< this worker, in its attempts (host and process, say)
        int attempts = 3;      ///< starts on one job before it is given up
        /// Longest a worker may hold a job open; past it the database ends its transaction.
        /// Above the verifier's wall deadline.
        int holdLimitSeconds = 300;
    };

    /// Connects (two connections: the job's transaction, and the attempts and the
    /// notifications) on a database whose tables exist (PostgresScoreStore::prepareTables);
    /// throws std::runtime_error.
    explicit PostgresVerificationWorker(Settings settings);
    ~PostgresVerificationWorker();
    PostgresVerificationWorker(const PostgresVerificationWorker&) = delete;
    PostgresVerificationWorker& operator=(const PostgresVerificationWorker&) = delete;

    /// Takes one waiting job, verifies it and records its outcome; false when no job was
    /// waiting. Throws std::runtime_error when the database fails (the job, if any, is let go).
    bool workOne(const Verify& verify);

    /// Works jobs until stop(), sleeping between them until a job is queued (or a poll of
    /// `poll` finds one, in case a notification was missed); a database failure is logged and
    /// retried on a new connection after a second.
    void run(const Verify& verify, const Log& log,
             std::chrono::milliseconds poll = std::chrono::milliseconds(1000));

    /// Makes run() return after the job under way, if any; from any thread.
    void stop();

  private:
    void connect();
    void disconnect();
    /// Waits for a notification, stop() or `timeout`, whichever comes first.
    void waitForWork(std::chrono::milliseconds timeout);
    void finish(const QueuedReplay& job, RecordedVerdict verdict);

    Settings settings_;
    PGconn* jobConnection_ = nullptr;   ///< holds the claimed job's transaction
    PGconn* sideConnection_ = nullptr;  ///< autocommit: attempts, LISTEN
    int wakeFd_ = -1;                   ///< an eventfd written by stop()
    std::atomic<bool> stopping_{false};
};

}  // namespace volandra::server
