/*
 * Queues replays in the database and calls each submitter back once a verdict is recorded, its
 * deadline passes or the queue stops. submit stores the job on one connection, registers a waiter
 * and wakes the listener thread through an eventfd. The listener, on a second connection, gathers
 * job ids from new waiters, notifications and a periodic poll, then lets deliver read the verdicts
 * and expire answer the late ones. mutex_ guards the waiters, the fresh ids and the stop flag, and
 * is never held during a query or a callback; queueMutex_ serializes use of the queueing
 * connection.
 */
#include "server/store/PostgresVerificationQueue.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "server/store/PostgresScoreStore.h"
#include "server/store/PostgresSql.h"

namespace volandra::server {

namespace {

/// Reconnects a connection found cut and prepares it again; throws when it cannot.
void reopen(PGconn* connection) {
    // The reset opens a new server session, which has none of the old one's prepared statements.
    PQreset(connection);
    if (PQstatus(connection) != CONNECTION_OK) {
        throw std::runtime_error(std::string("cannot reconnect to PostgreSQL: ") +
                                 PQerrorMessage(connection));
    }
    PostgresScoreStore::prepareConnection(connection);
}

}  // namespace

PostgresVerificationQueue::PostgresVerificationQueue(Settings settings, Log log)
    : settings_(std::move(settings)), log_(std::move(log)) {
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::runtime_error("cannot make the verification queue's wake-up descriptor");
    // A constructor that throws gets no destructor call, so everything opened so far is released
    // here. The thread starts last because it uses both the listening connection and the
    // descriptor.
    try {
        queueConnection_ = postgres::connect(settings_.database);
        PostgresScoreStore::prepareConnection(queueConnection_);
        connectListener();
        listener_ = std::thread([this] { listen(); });
    } catch (...) {
        PQfinish(queueConnection_);
        PQfinish(listenConnection_);
        close(wakeFd_);
        throw;
    }
}

PostgresVerificationQueue::~PostgresVerificationQueue() {
    // The listener must have ended before its connection and descriptor are closed under it.
    stop();
    PQfinish(queueConnection_);
    PQfinish(listenConnection_);
    close(wakeFd_);
}

// The flag is set before the wake-up, so the listener sees it on its next pass. A write that lands
// before the listener reaches poll is not lost, as the eventfd keeps its count until read.
// Concurrent calls queue on joinMutex_, and the later one finds nothing left to join. It must not
// be called from a callback, which runs on the listener thread and would be joining itself.
void PostgresVerificationQueue::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
    std::lock_guard lock(joinMutex_);
    if (listener_.joinable())
        listener_.join();
}

void PostgresVerificationQueue::connectListener() {
    PQfinish(listenConnection_);
    // Cleared before connecting, which may throw: otherwise the pointer to the closed connection
    // would be closed again later. The new one is stored only once LISTEN has succeeded.
    listenConnection_ = nullptr;
    PGconn* connection = postgres::connect(settings_.database);
    try {
        PostgresScoreStore::prepareConnection(connection);
        postgres::execute(connection, "LISTEN volandra_verification_done");
    } catch (...) {
        PQfinish(connection);
        throw;
    }
    listenConnection_ = connection;
}

// Blocks on the database. When it returns false (stopped, or waitingCap reached) or throws, `done`
// is never called; when it returns true, the listener thread calls it.
bool PostgresVerificationQueue::submit(const QueuedReplay& replay, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_)
            return false;
    }
    std::optional<std::int64_t> job;
    {
        // Apart from mutex_, so that the listener can go on answering others while this query
        // runs.
        std::lock_guard lock(queueMutex_);
        try {
            job = PostgresVerificationJobs::enqueue(queueConnection_, replay, settings_.waitingCap);
        } catch (const std::runtime_error&) {
            // Cut since its last use (the database restarted): queueing again is harmless,
            // since the same request is the same job.
            if (PQstatus(queueConnection_) == CONNECTION_OK)
                throw;
            // Tried once more only; a second failure goes to the caller.
            reopen(queueConnection_);
            job = PostgresVerificationJobs::enqueue(queueConnection_, replay, settings_.waitingCap);
        }
    }
    if (!job)
        return false;
    {
        std::lock_guard lock(mutex_);
        // Checked under the same lock as the insertion: the listener empties waiters_ after seeing
        // the flag, so a waiter added later would never be answered.
        if (stopping_) {
            // Stopped while this was queued: the job stays for the workers, unanswered here.
            return false;
        }
        // Keyed by deadline, so the earliest comes first. Two requests for the same job each keep
        // their own entry.
        waiters_.emplace(std::chrono::steady_clock::now() + settings_.deadline,
                         Waiter{*job, std::move(done)});
        // Looked at once: a fast worker (or an earlier request's) may have done it already,
        // its notification gone before this waiter was here to hear it.
        fresh_.insert(*job);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
    return true;
}

void PostgresVerificationQueue::listen() {
    using Clock = std::chrono::steady_clock;
    auto nextPoll = Clock::now() + settings_.poll;
    bool broken = false;
    // Notifications libpq has read, while running a query, since the last look.
    std::set<std::int64_t> notified;
    for (;;) {
        std::set<std::int64_t> look;
        look.swap(notified);
        {
            std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            // merge leaves behind ids that `look` already holds, hence the clear.
            look.merge(fresh_);
            fresh_.clear();
        }
        auto now = Clock::now();
        bool pollAll = now >= nextPoll;
        try {
            // Ids gathered in a pass that fails are dropped with `look`; the full poll after
            // reconnecting finds them again through waiters_.
            if (broken) {
                connectListener();
                broken = false;
                pollAll = true;  // whatever was notified meanwhile is lost
            }
            if (!PQconsumeInput(listenConnection_) || PQstatus(listenConnection_) != CONNECTION_OK)
                throw std::runtime_error(std::string("PostgreSQL: ") +
                                         PQerrorMessage(listenConnection_));
            while (PGnotify* notification = PQnotifies(listenConnection_)) {
                // The payload is the job's id in decimal. Jobs queued by other servers are
                // announced here too, and deliver ignores those nobody here awaits.
                look.insert(std::atoll(notification->extra));
                PQfreemem(notification);
            }
            if (pollAll) {
                std::lock_guard lock(mutex_);
                for (const auto& [deadline, waiter] : waiters_)
                    look.insert(waiter.job);
                nextPoll = now + settings_.poll;
            }
            deliver(look);
        } catch (const std::exception& error) {
            log_(std::string("verification queue: ") + error.what());
            broken = true;
            // Retries after a second at the latest, whatever the poll interval; a submit wakes the
            // loop sooner.
            nextPoll = Clock::now() + std::chrono::seconds(1);
        }
        now = Clock::now();
        Deadline wakeAt = nextPoll;
        // Outside the try, so waiters still expire after a pass that failed.
        if (const auto next = expire(now))
            wakeAt = std::min(wakeAt, *next);
        // The cast drops fractions: with 2.7 ms left it gives 2, and waking then would be too
        // early, so one is added to make 3. A moment already past can come out negative, which
        // poll would take as no time limit; the clamp to 0 below prevents that.
        auto timeout =
            std::chrono::duration_cast<std::chrono::milliseconds>(wakeAt - now).count() + 1;
        // A notification that came in during a query is in libpq's buffer, no longer on the
        // socket: the wait below would not see it.
        if (!broken) {
            while (PGnotify* notification = PQnotifies(listenConnection_)) {
                notified.insert(std::atoll(notification->extra));
                PQfreemem(notification);
            }
            if (!notified.empty())
                timeout = 0;
        }
        // poll skips a negative descriptor, so while the connection is broken only the eventfd or
        // the timeout ends the wait.
        pollfd descriptors[2] = {{wakeFd_, POLLIN, 0},
                                 {broken ? -1 : PQsocket(listenConnection_), POLLIN, 0}};
        ::poll(descriptors, 2, static_cast<int>(std::max<long long>(0, timeout)));
        std::uint64_t count = 0;
        // Resets the count so the next poll can sleep; being non-blocking, it returns at once when
        // there was no wake-up. Several submits may fold into one read, which loses nothing since
        // their ids were put in fresh_ before the write.
        [[maybe_unused]] const auto read = ::read(wakeFd_, &count, sizeof count);
    }
    std::multimap<Deadline, Waiter> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(waiters_);
    }
    for (auto& [deadline, waiter] : left)
        waiter.done(std::nullopt);
}

// Answers the waiters whose job is among `jobs` and done; the others stay for a later look. It
// uses the listening connection, so it belongs to the listener thread.
void PostgresVerificationQueue::deliver(const std::set<std::int64_t>& jobs) {
    std::vector<std::int64_t> awaited;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [deadline, waiter] : waiters_) {
            if (jobs.contains(waiter.job))
                awaited.push_back(waiter.job);
        }
    }
    if (awaited.empty())
        return;
    std::sort(awaited.begin(), awaited.end());
    // Two waiters on job 7 put it in twice; it is asked for once.
    awaited.erase(std::unique(awaited.begin(), awaited.end()), awaited.end());
    const auto done = PostgresVerificationJobs::verdicts(listenConnection_, awaited);
    if (done.empty())
        return;
    const std::map<std::int64_t, RecordedVerdict> verdicts(done.begin(), done.end());
    std::vector<std::pair<Done, RecordedVerdict>> answers;
    {
        std::lock_guard lock(mutex_);
        // Scanned afresh, as submit may have added waiters during the query; one for a job just
        // read is answered too.
        for (auto it = waiters_.begin(); it != waiters_.end();) {
            if (const auto found = verdicts.find(it->second.job); found != verdicts.end()) {
                // The verdict is copied, not moved, since another waiter may share the job.
                answers.emplace_back(std::move(it->second.done), found->second);
                it = waiters_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Called without the lock, so a callback may itself submit without deadlocking on mutex_.
    for (auto& [reply, verdict] : answers)
        reply(std::move(verdict));
}

// Answers nullopt to waiters whose deadline is `now` or earlier and returns the earliest one left,
// if any. The map's order lets the loop stop at the first deadline still ahead.
std::optional<PostgresVerificationQueue::Deadline> PostgresVerificationQueue::expire(Deadline now) {
    std::vector<Done> late;
    std::optional<Deadline> next;
    {
        std::lock_guard lock(mutex_);
        while (!waiters_.empty() && waiters_.begin()->first <= now) {
            late.push_back(std::move(waiters_.begin()->second.done));
            waiters_.erase(waiters_.begin());
        }
        if (!waiters_.empty())
            next = waiters_.begin()->first;
    }
    for (auto& reply : late)
        reply(std::nullopt);
    return next;
}

}  // namespace volandra::server
