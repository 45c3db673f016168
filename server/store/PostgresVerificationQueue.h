#pragma once
// The server's side of the job table (PostgresVerificationJobs): queues a request's replay and
// hands its verdict back once some worker, here or on another machine, has recorded it. One
// thread listens on "volandra_verification_done" and reads the verdicts of the jobs waited for
// here; it also reads them all every poll interval, in case a notification was missed (its
// connection was cut and made again). A job not done by its deadline is given up here, not in
// the table: its worker still records it, and the same request sent again finds its verdict.
//
// Threads: submit() from any thread (it waits on the database, so not from an I/O thread);
// verdicts are given on the listening thread. Lifecycle: construct (connects, starts the
// thread), stop() or destroy: every job still waited for is given up, then the thread is joined.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "server/store/PostgresVerificationJobs.h"

typedef struct pg_conn PGconn;

namespace volandra::server {

class PostgresVerificationQueue {
  public:
    /// Receives a job's verdict, or nothing when its deadline passed or the queue is going
    /// first. Called on the listening thread; it must not block.
    using Done = std::function<void(std::optional<RecordedVerdict> verdict)>;
    using Log = std::function<void(const std::string& line)>;

    struct Settings {
        std::string database;          ///< postgresql:// connection string
        std::size_t waitingCap = 128;  ///< jobs waiting in the table (all servers') at most
        std::chrono::milliseconds deadline{60000};  ///< from submit() to giving a job up
        std::chrono::milliseconds poll{1000};       ///< between reads of every awaited verdict
    };

    /// Connects on a database whose tables exist (PostgresScoreStore::prepareTables) and starts
    /// listening; throws std::runtime_error.
    PostgresVerificationQueue(Settings settings, Log log);
    ~PostgresVerificationQueue();
    PostgresVerificationQueue(const PostgresVerificationQueue&) = delete;
    PostgresVerificationQueue& operator=(const PostgresVerificationQueue&) = delete;

    /// Queues `replay` (or finds the same request's job) and calls `done` exactly once, later;
    /// false, never calling `done`, when the table holds `waitingCap` waiting jobs. Throws
    /// std::runtime_error when the database fails (and never calls `done`).
    bool submit(const QueuedReplay& replay, Done done);

    /// Gives up every job waited for here and refuses new ones (submit() is then false); any
    /// thread but the listening one. The destructor calls it.
    void stop();

  private:
    struct Waiter {
        std::int64_t job = 0;
        Done done;
    };
    using Deadline = std::chrono::steady_clock::time_point;

    void listen();
    void connectListener();
    /// Gives the verdicts of `jobs` that are done to their waiters.
    void deliver(const std::set<std::int64_t>& jobs);
    /// Gives up every waiter whose deadline is before `now`; returns the next deadline.
    std::optional<Deadline> expire(Deadline now);

    Settings settings_;
    Log log_;
    std::mutex queueMutex_;
    PGconn* queueConnection_ = nullptr;   ///< enqueues; guarded by queueMutex_
    PGconn* listenConnection_ = nullptr;  ///< the listening thread's own
    int wakeFd_ = -1;

    std::mutex mutex_;
    std::multimap<Deadline, Waiter> waiters_;  ///< guarded by mutex_
    std::set<std::int64_t> fresh_;  ///< jobs submitted since the last look; guarded by mutex_
    bool stopping_ = false;         ///< guarded by mutex_
    std::mutex joinMutex_;          ///< one stop() joins the listener
    std::thread listener_;
};

}  // namespace volandra::server
