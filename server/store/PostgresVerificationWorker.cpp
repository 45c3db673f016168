/*
 * Works through a PostgreSQL job table on two connections. run() calls workOne() until the table
 * yields nothing, then sleeps in waitForWork(). The job connection keeps one transaction open from
 * the claim, through the verify callback, to the commit in finish(), so an exception anywhere
 * between undoes the claim and the outcome together. The side connection commits each statement by
 * itself: attempt notes written there survive that rollback, and notifications arrive there.
 */
#include "server/store/PostgresVerificationWorker.h"

#include <libpq-fe.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "server/store/PostgresScoreStore.h"
#include "server/store/PostgresSql.h"

namespace volandra::server {

PostgresVerificationWorker::PostgresVerificationWorker(Settings settings)
    : settings_(std::move(settings)) {
    // Non-blocking, so the write in stop() cannot hang its caller. Nothing reads the descriptor
    // afterwards, so once written it stays readable and later polls return at once.
    wakeFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd_ < 0)
        throw std::runtime_error("cannot make the verification worker's wake-up descriptor");
    // A constructor that throws gets no destructor call, so the descriptor has to be closed here;
    // connect() has already released its own connections.
    try {
        connect();
    } catch (...) {
        close(wakeFd_);
        throw;
    }
}

PostgresVerificationWorker::~PostgresVerificationWorker() {
    disconnect();
    close(wakeFd_);
}

void PostgresVerificationWorker::connect() {
    disconnect();
    try {
        jobConnection_ = postgres::connect(settings_.database);
        PostgresScoreStore::prepareConnection(jobConnection_);
        // The worker waits inside the job's transaction while the verifier plays; one that
        // stops answering there (a frozen machine) must not hold its job for ever.
        const std::string hold = "SET idle_in_transaction_session_timeout = '" +
                                 std::to_string(settings_.holdLimitSeconds) + "s'";
        // A session setting, so each new connection needs it again. With the default of 300 the
        // value sent is '300s'.
        postgres::execute(jobConnection_, hold.c_str());
        sideConnection_ = postgres::connect(settings_.database);
        PostgresScoreStore::prepareConnection(sideConnection_);
        // LISTEN belongs on this connection because PostgreSQL delivers no notifications to a
        // session in the middle of a transaction, where the job connection spends its
        // verifications.
        postgres::execute(sideConnection_, "LISTEN volandra_verification_waiting");
    } catch (...) {
        disconnect();
        throw;
    }
}

// PQfinish accepts null, so this may run on half-made or already closed connections. The null left
// in jobConnection_ is what tells run() to connect again.
void PostgresVerificationWorker::disconnect() {
    PQfinish(jobConnection_);
    PQfinish(sideConnection_);
    jobConnection_ = nullptr;
    sideConnection_ = nullptr;
}

bool PostgresVerificationWorker::workOne(const Verify& verify) {
    postgres::execute(jobConnection_, "BEGIN");
    try {
        const auto claimed = postgres::run(jobConnection_, "job_claim", {});
        if (PQntuples(claimed.get()) == 0) {
            postgres::rollback(jobConnection_);
            return false;
        }
        QueuedReplay job;
        job.id = std::stoll(PQgetvalue(claimed.get(), 0, 0));
        job.replay = postgres::byteaValue(PQgetvalue(claimed.get(), 0, 1));
        job.difficulty = std::stoi(PQgetvalue(claimed.get(), 0, 2));
        job.name = PQgetvalue(claimed.get(), 0, 3);
        job.claimedScore = static_cast<std::int32_t>(std::stol(PQgetvalue(claimed.get(), 0, 4)));
        job.clientAddress = PQgetvalue(claimed.get(), 0, 5);
        const std::string id = std::to_string(job.id);

        const auto begun = postgres::run(jobConnection_, "job_attempts", {id});
        const long long before = std::stoll(PQgetvalue(begun.get(), 0, 0));
        // The count excludes the start about to be made. With attempts = 3, counts of 0, 1 and 2
        // go on to verify, and 3 records OverLimits without calling the verifier.
        if (before >= settings_.attempts) {
            RecordedVerdict verdict;
            verdict.kind = RecordedVerdict::Kind::OverLimits;
            verdict.reason = "its verification was cut short " + std::to_string(before) +
                             " times (the verifier or its worker was lost); given up";
            finish(job, std::move(verdict));
            return true;
        }
        // Committed at once, on the other connection: the note outlives this worker.
        const auto noted =
            postgres::run(sideConnection_, "job_attempt_begun", {id, settings_.name});
        const std::string attempt = PQgetvalue(noted.get(), 0, 0);
        RecordedVerdict verdict;
        try {
            // The job's transaction sits idle during this call, which is the time the hold limit
            // measures. If the limit ends the session, finish() fails on its first statement and
            // the noted attempt stays counted.
            verdict = verify(job);
        } catch (...) {
            // This worker could not verify; the job is no worse for it.
            postgres::run(sideConnection_, "job_attempt_withdrawn", {attempt}, PGRES_COMMAND_OK);
            throw;
        }
        finish(job, std::move(verdict));
        return true;
    } catch (...) {
        postgres::rollback(jobConnection_);
        throw;
    }
}

void PostgresVerificationWorker::finish(const QueuedReplay& job, RecordedVerdict verdict) {
    if (verdict.kind == RecordedVerdict::Kind::Verified) {
        // Stores the score the replay produced, not the claimed one, inside the job's open
        // transaction.
        verdict.scoreId = PostgresScoreStore::storeInTransaction(
            jobConnection_, ScoreEntry{0, job.difficulty, job.name, verdict.replayedScore, true,
                                       job.clientAddress});
    }
    const auto finished = postgres::run(
        jobConnection_, "job_finish",
        {std::to_string(job.id), PostgresVerificationJobs::kindName(verdict.kind),
         std::to_string(verdict.replayedScore), verdict.reason, std::to_string(verdict.scoreId)});
    // Throwing before COMMIT lets workOne() roll back, which also removes a score stored just
    // above.
    if (PQntuples(finished.get()) != 1)
        throw std::runtime_error("PostgreSQL: the verification job was no longer waiting");
    postgres::execute(jobConnection_, "COMMIT");
}

void PostgresVerificationWorker::run(const Verify& verify, const Log& log,
                                     std::chrono::milliseconds poll) {
    while (!stopping_) {
        try {
            if (!jobConnection_)
                connect();
            while (!stopping_ && workOne(verify)) {
            }
            if (!stopping_)
                waitForWork(poll);
        } catch (const std::exception& error) {
            log("verification worker " + settings_.name + ": " + error.what());
            // Whatever broke, the next round starts on new connections.
            disconnect();
            // With both connections gone only the wake-up descriptor is polled, so stop() still
            // cuts the second short.
            waitForWork(std::chrono::seconds(1));
        }
    }
}

void PostgresVerificationWorker::stop() {
    // Set before the write, so that a thread woken by the descriptor already sees the flag.
    stopping_ = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write(wakeFd_, &one, sizeof one);
}

void PostgresVerificationWorker::waitForWork(std::chrono::milliseconds timeout) {
    // A notification read by libpq during the last statement is no longer on the socket.
    bool notified = false;
    if (sideConnection_) {
        while (PGnotify* notification = PQnotifies(sideConnection_)) {
            notified = true;
            PQfreemem(notification);
        }
    }
    if (notified)
        return;
    pollfd descriptors[2] = {{wakeFd_, POLLIN, 0}, {-1, POLLIN, 0}};
    if (sideConnection_)
        descriptors[1].fd = PQsocket(sideConnection_);
    ::poll(descriptors, descriptors[1].fd >= 0 ? 2 : 1, static_cast<int>(timeout.count()));
    // Drains all notifications together: one wake-up is enough for several jobs, since run() keeps
    // calling workOne() until none is left.
    if (sideConnection_ && PQconsumeInput(sideConnection_)) {
        while (PGnotify* notification = PQnotifies(sideConnection_))
            PQfreemem(notification);
    }
}

}  // namespace volandra::server
