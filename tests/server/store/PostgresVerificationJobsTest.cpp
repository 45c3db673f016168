/*
 * Runs verification jobs through a real PostgreSQL database: jobs are enqueued on the fixture's
 * connection, workers take them with workOne or run, and verdicts and scores are read back from
 * the tables. Callbacks that decide from the job's name take the place of replay checking, so a
 * test knows the verdict beforehand. Loops over workOne end when it returns false, which the tests
 * take as no job left to do. The last tests put PostgresVerificationQueue in front and gather its
 * callbacks in Answers, guarded by a mutex because they arrive while the test thread waits.
 */
#include "server/store/PostgresVerificationJobs.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "server/store/PostgresScoreStore.h"
#include "server/store/PostgresSql.h"
#include "server/store/PostgresVerificationQueue.h"
#include "server/store/PostgresVerificationWorker.h"
#include "support/server/TestDatabases.h"

namespace volandra::server {
namespace {

using Kind = RecordedVerdict::Kind;
using Connection = std::unique_ptr<PGconn, decltype(&PQfinish)>;

// The explicit length 8 keeps the bytes after the zero; built from the bare literal, the string
// would end after 4. The name is appended so that different names give different replays, and
// equal arguments give equal jobs, which the tests of repeated requests rely on.
QueuedReplay jobFor(const std::string& name, std::int32_t score, int difficulty = 1) {
    QueuedReplay job;
    // Bytes a text parameter could not carry: a zero, a quote, a backslash, high bytes.
    job.replay = std::string("VRPL\0'\\\xff", 8) + name;
    job.difficulty = difficulty;
    job.name = name;
    job.claimedScore = score;
    job.clientAddress = "192.0.2.7";
    return job;
}

/// A verifier that believes the name: "right" replays the claimed score, "wrong" one less,
/// anything else does not parse.
RecordedVerdict verdictByName(const QueuedReplay& job) {
    RecordedVerdict verdict;
    if (job.name.starts_with("right")) {
        verdict.kind = Kind::Verified;
        verdict.replayedScore = job.claimedScore;
    } else if (job.name.starts_with("wrong")) {
        verdict.kind = Kind::OtherScore;
        // A claim of 90 is recorded as replayed at 89.
        verdict.replayedScore = job.claimedScore - 1;
        verdict.reason = "another score";
    } else {
        verdict.kind = Kind::Unplayable;
        verdict.reason = "not a replay";
    }
    return verdict;
}

/// A fresh database with the score tables made, a connection to queue on and read from.
class VerificationJobs : public ::testing::Test {
  protected:
    void SetUp() override {
        try {
            database_ = testing::freshPostgresDatabase();
        } catch (const std::exception& error) {
            // FAIL returns from SetUp at once, and googletest does not run the test body after a
            // fatal failure here, so no test starts without a database.
            FAIL() << error.what();
        }
        connection_.reset(postgres::connect(database_));
        // Tests enqueue before any worker or store object exists, so making the tables cannot be
        // left to those.
        PostgresScoreStore::prepareTables(connection_.get());
    }

    // The default cap of 1000 lies well above the 200 jobs of the largest test, so a refusal here
    // counts as a failure. EXPECT does not end the test, hence the 0 in place of a missing id.
    std::int64_t enqueue(const QueuedReplay& job, std::size_t cap = 1000) {
        const auto id = PostgresVerificationJobs::enqueue(connection_.get(), job, cap);
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }

    // Only finished jobs are listed by verdicts, so an empty list means the job still waits. That
    // fails the test, and the default verdict keeps front() from being called on an empty list.
    RecordedVerdict verdictOf(std::int64_t id) {
        const auto done = PostgresVerificationJobs::verdicts(connection_.get(), {id});
        EXPECT_EQ(done.size(), 1u) << "job " << id << " is not done";
        return done.empty() ? RecordedVerdict{} : done.front().second;
    }

    /// The stored rows, "name score" each, by id.
    std::vector<std::string> storedScores() {
        // The store opened here reads over its own connection, so a score shows up only once the
        // worker's transaction is committed.
        std::vector<std::string> rows;
        PostgresScoreStore store(database_, 1);
        for (const auto& entry : store.all())
            rows.push_back(entry.name + " " + std::to_string(entry.score));
        return rows;
    }

    long long count(const char* sql) {
        postgres::Result result(PQexec(connection_.get(), sql), &PQclear);
        EXPECT_EQ(PQresultStatus(result.get()), PGRES_TUPLES_OK) << sql;
        return std::stoll(PQgetvalue(result.get(), 0, 0));
    }

    PostgresVerificationWorker::Settings workerSettings(const std::string& name, int attempts = 3) {
        // Appending with & works only while database_ is a connection URI that already has a query
        // part. The application_name appears in pg_stat_activity, which is how the test of lost
        // workers finds the connections to cut.
        return {database_ + "&application_name=" + name, name, attempts, 60};
    }

    std::string database_;
    // The deleter is a function pointer, so it has to be given at construction; SetUp later
    // replaces only the pointer.
    Connection connection_{nullptr, &PQfinish};
};

TEST_F(VerificationJobs, AWorkerRecordsEachVerdictAndStoresOnlyVerifiedScores) {
    const std::int64_t right = enqueue(jobFor("right one", 70));
    const std::int64_t wrong = enqueue(jobFor("wrong one", 90));
    const std::int64_t broken = enqueue(jobFor("broken", 50));
    // Jobs without a verdict are left out of the answer instead of being listed as unfinished.
    EXPECT_TRUE(PostgresVerificationJobs::verdicts(connection_.get(), {right, wrong}).empty());

    PostgresVerificationWorker worker(workerSettings("w1"));
    std::vector<std::string> replays;
    auto verify = [&](const QueuedReplay& job) {
        replays.push_back(job.replay);
        EXPECT_EQ(job.clientAddress, "192.0.2.7");
        return verdictByName(job);
    };
    while (worker.workOne(verify)) {
    }
    // Equal in bytes and in order: a single worker takes the jobs in the order they were enqueued,
    // and the zero, quote, backslash and high byte come back unchanged.
    EXPECT_EQ(replays, (std::vector<std::string>{jobFor("right one", 70).replay,
                                                 jobFor("wrong one", 90).replay,
                                                 jobFor("broken", 50).replay}));

    const RecordedVerdict verified = verdictOf(right);
    EXPECT_EQ(verified.kind, Kind::Verified);
    EXPECT_EQ(verified.replayedScore, 70);
    EXPECT_GT(verified.scoreId, 0);
    const RecordedVerdict mismatch = verdictOf(wrong);
    EXPECT_EQ(mismatch.kind, Kind::OtherScore);
    EXPECT_EQ(mismatch.replayedScore, 89);
    EXPECT_EQ(mismatch.reason, "another score");
    EXPECT_EQ(verdictOf(broken).kind, Kind::Unplayable);
    EXPECT_EQ(verdictOf(broken).reason, "not a replay");
    EXPECT_EQ(storedScores(), std::vector<std::string>{"right one 70"});
    // The stored score is ranked like any other.
    PostgresScoreStore store(database_, 1);
    // The only stored score is 70, so exactly one is greater than 69.
    EXPECT_EQ(store.countGreater(1, 69), 1);
}

TEST_F(VerificationJobs, TheSameRequestAgainIsTheSameJobAndStoresNothingMore) {
    const std::int64_t first = enqueue(jobFor("right", 70));
    EXPECT_EQ(enqueue(jobFor("right", 70)), first);
    // Any difference in what is claimed is another job.
    EXPECT_NE(enqueue(jobFor("right", 71)), first);
    EXPECT_NE(enqueue(jobFor("right", 70, 2)), first);
    PostgresVerificationWorker worker(workerSettings("w1"));
    while (worker.workOne(verdictByName)) {
    }
    // A finished job still answers for its request: the same id comes back, and the worker then
    // finds nothing to do.
    EXPECT_EQ(enqueue(jobFor("right", 70)), first);
    EXPECT_FALSE(worker.workOne(verdictByName));
    EXPECT_EQ(verdictOf(first).kind, Kind::Verified);
    // "right 70" is there twice because difficulty 2 made a job of its own; the repeated requests
    // added no row.
    EXPECT_EQ(storedScores(), (std::vector<std::string>{"right 70", "right 71", "right 70"}));
    EXPECT_EQ(count("SELECT count(*) FROM verification_jobs"), 3);
}

TEST_F(VerificationJobs, AFullQueueTakesNoNewJobButLetsARetryThrough) {
    const std::int64_t waiting = enqueue(jobFor("right a", 1), 2);
    enqueue(jobFor("right b", 2), 2);
    // Two jobs wait and the cap is 2, so a third gets no id, while the repeat of "right a" adds
    // nothing and gets its old id back.
    EXPECT_FALSE(PostgresVerificationJobs::enqueue(connection_.get(), jobFor("right c", 3), 2));
    EXPECT_EQ(PostgresVerificationJobs::enqueue(connection_.get(), jobFor("right a", 1), 2),
              waiting);
    PostgresVerificationWorker worker(workerSettings("w1"));
    EXPECT_TRUE(worker.workOne(verdictByName));
    // One job is done and one still waits, which is below the cap of 2: finished jobs do not count
    // against it.
    EXPECT_TRUE(PostgresVerificationJobs::enqueue(connection_.get(), jobFor("right c", 3), 2));
}

TEST_F(VerificationJobs, WorkersTogetherVerifyEveryJobExactlyOnce) {
    constexpr int kJobs = 200;
    std::vector<std::int64_t> ids;
    for (int i = 0; i < kJobs; ++i)
        ids.push_back(enqueue(jobFor("right " + std::to_string(i), i)));

    std::mutex mutex;
    std::map<std::int64_t, int> verifiedTimes;
    auto verify = [&](const QueuedReplay& job) {
        // Four threads call this and share the map. Sleeping before taking the lock lets the
        // workers overlap; inside it, they would take turns and hardly compete for jobs.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::lock_guard lock(mutex);
        ++verifiedTimes[job.id];
        return verdictByName(job);
    };
    std::vector<std::thread> threads;
    for (int w = 0; w < 4; ++w) {
        threads.emplace_back([&, w] {
            PostgresVerificationWorker worker(workerSettings("w" + std::to_string(w)));
            while (worker.workOne(verify)) {
            }
        });
    }
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ(verifiedTimes.size(), std::size_t{kJobs});
    for (const auto& [id, times] : verifiedTimes)
        EXPECT_EQ(times, 1) << "job " << id;
    EXPECT_EQ(PostgresVerificationJobs::verdicts(connection_.get(), ids).size(),
              std::size_t{kJobs});
    EXPECT_EQ(count("SELECT count(*) FROM scores"), kJobs);
    // Each job has its own name, so 200 distinct names in 200 rows rule out one score stored twice
    // while another is lost.
    EXPECT_EQ(count("SELECT count(DISTINCT name) FROM scores"), kJobs);
}

TEST_F(VerificationJobs, AJobWhoseWorkerIsLostGoesToAnotherAndIsGivenUpAfterItsAttempts) {
    const std::int64_t deadly = enqueue(jobFor("right deadly", 5));
    // Cuts the worker's connections while it verifies, as its process dying would.
    auto loseWorker = [&](const QueuedReplay& job) {
        // The server ends every session named 'doomed' while the worker is between taking the job
        // and recording its verdict. The test's own connection has another name and survives. The
        // verdict is returned as usual, so it is the recording that fails and makes workOne throw.
        postgres::Result cut(PQexec(connection_.get(),
                                    "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                    " WHERE application_name = 'doomed'"),
                             &PQclear);
        return verdictByName(job);
    };
    // Each round needs a new worker, as the connections of the one before are gone. Two rounds use
    // up the 2 attempts allowed.
    for (int attempt = 0; attempt < 2; ++attempt) {
        PostgresVerificationWorker doomed(workerSettings("doomed", 2));
        EXPECT_THROW(doomed.workOne(loseWorker), std::runtime_error);
    }
    EXPECT_TRUE(PostgresVerificationJobs::verdicts(connection_.get(), {deadly}).empty());
    // Both attempts stay counted although the connections were cut before a verdict could be
    // recorded.
    EXPECT_EQ(count("SELECT count(*) FROM verification_attempts"), 2);

    int verified = 0;
    PostgresVerificationWorker survivor(workerSettings("survivor", 2));
    // Giving a job up counts as work done: workOne returns true and records OverLimits without
    // calling the verifier.
    EXPECT_TRUE(survivor.workOne([&](const QueuedReplay& job) {
        ++verified;
        return verdictByName(job);
    }));
    EXPECT_EQ(verified, 0) << "a job begun as many times as allowed is not begun again";
    EXPECT_EQ(verdictOf(deadly).kind, Kind::OverLimits);
    EXPECT_EQ(verdictOf(deadly).reason,
              "its verification was cut short 2 times (the verifier or its worker was lost); "
              "given up");
    EXPECT_TRUE(storedScores().empty());

    // Lost once only, the job is verified by the next worker.
    const std::int64_t unlucky = enqueue(jobFor("right unlucky", 6));
    {
        PostgresVerificationWorker doomed(workerSettings("doomed", 2));
        EXPECT_THROW(doomed.workOne(loseWorker), std::runtime_error);
    }
    // Attempts are counted for each job, and this one has spent one of its two, so the same worker
    // that gave up the other job may begin it.
    EXPECT_TRUE(survivor.workOne(verdictByName));
    EXPECT_EQ(verdictOf(unlucky).kind, Kind::Verified);
    EXPECT_EQ(storedScores(), std::vector<std::string>{"right unlucky 6"});
}

TEST_F(VerificationJobs, AWorkerThatCannotVerifyLetsTheJobGoUncounted) {
    const std::int64_t id = enqueue(jobFor("right", 9));
    // With a single attempt allowed, counting even one of the failures below would have the job
    // given up instead of verified at the end.
    PostgresVerificationWorker worker(workerSettings("w1", 1));
    for (int i = 0; i < 3; ++i) {
        EXPECT_THROW(worker.workOne([](const QueuedReplay&) -> RecordedVerdict {
            throw std::runtime_error("no verifier");
        }),
                     std::runtime_error);
    }
    // An exception from the verifier passes through workOne and leaves no attempt behind, unlike a
    // lost connection, so the job can be taken again.
    EXPECT_EQ(count("SELECT count(*) FROM verification_attempts"), 0);
    EXPECT_TRUE(worker.workOne(verdictByName));
    EXPECT_EQ(verdictOf(id).kind, Kind::Verified);
}

TEST_F(VerificationJobs, ARunningWorkerWakesForANewJobAndStops) {
    PostgresVerificationWorker worker(workerSettings("w1"));
    // Written on the worker's thread and polled on the test's, hence atomic.
    std::atomic<int> verified{0};
    std::thread running([&] {
        worker.run(
            [&](const QueuedReplay& job) {
                ++verified;
                return verdictByName(job);
            },
            [](const std::string& line) { ADD_FAILURE() << line; },
            // A poll too slow for the test: the notification must wake it.
            std::chrono::minutes(10));
    });
    // Gives the worker time to go idle. A job enqueued sooner could be found on its first look,
    // and the wake-up would go untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::int64_t id = enqueue(jobFor("right", 3));
    // Waits at most 500 times 10 ms, about 5 seconds and far less than the 10-minute poll, so a
    // missed notification shows up as a failed expectation.
    for (int i = 0; i < 500 && verified == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The counter rises inside the callback, before the verdict is recorded. The test therefore
    // relies on run finishing the job in hand after stop, and reads the verdict only after the
    // join.
    worker.stop();
    running.join();
    EXPECT_EQ(verified, 1);
    EXPECT_EQ(verdictOf(id).kind, Kind::Verified);
}

/// Verdicts as a queue hands them over, waited for by the test.
class Answers {
  public:
    // The callback holds a plain pointer to this object, so Answers must outlive the queue. The
    // tests declare it before the queue, which makes it the last to be destroyed.
    PostgresVerificationQueue::Done collector() {
        return [this](std::optional<RecordedVerdict> verdict) {
            std::lock_guard lock(mutex_);
            // An empty optional is kept as well: it is the answer to a request the queue gave up
            // on.
            verdicts_.push_back(std::move(verdict));
            arrived_.notify_all();
        };
    }
    /// The first `count` answers, failing the test when they take longer than `limit`.
    std::vector<std::optional<RecordedVerdict>> wait(
        std::size_t count, std::chrono::seconds limit = std::chrono::seconds(10)) {
        // The count covers all answers since the start, so a test asks for 2 and later for 3. What
        // comes back is a copy made under the lock, and after a timeout it may be shorter than
        // asked, so callers check its size before indexing.
        std::unique_lock lock(mutex_);
        EXPECT_TRUE(arrived_.wait_for(lock, limit, [&] { return verdicts_.size() >= count; }))
            << verdicts_.size() << " of " << count << " answers";
        return verdicts_;
    }

  private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::vector<std::optional<RecordedVerdict>> verdicts_;
};

TEST_F(VerificationJobs, TheQueueAnswersEachRequestWithItsVerdictAndARetryAtOnce) {
    Answers answers;
    // After the database come the cap on waiting jobs, the time a request may wait, and the
    // interval at which the queue looks for verdicts unprompted. With 5 minutes for the last, the
    // first two answers must come through notifications to arrive within the 10 seconds of wait.
    PostgresVerificationQueue queue(
        {database_, 100, std::chrono::seconds(30), std::chrono::minutes(5)},
        [](const std::string& line) { ADD_FAILURE() << line; });
    ASSERT_TRUE(queue.submit(jobFor("right", 40), answers.collector()));
    ASSERT_TRUE(queue.submit(jobFor("wrong", 40), answers.collector()));
    PostgresVerificationWorker worker(workerSettings("w1"));
    while (worker.workOne(verdictByName)) {
    }
    auto got = answers.wait(2);
    ASSERT_EQ(got.size(), 2u);
    // The two answers may arrive in either order, so they are compared without regard to it.
    std::multiset<Kind> kinds{got[0]->kind, got[1]->kind};
    EXPECT_EQ(kinds, (std::multiset<Kind>{Kind::Verified, Kind::OtherScore}));

    // Sent again once done: answered from the table, nothing played or stored again.
    ASSERT_TRUE(queue.submit(jobFor("right", 40), answers.collector()));
    got = answers.wait(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2]->kind, Kind::Verified);
    EXPECT_FALSE(worker.workOne(verdictByName));
    EXPECT_EQ(storedScores(), std::vector<std::string>{"right 40"});
}

TEST_F(VerificationJobs, TheQueueGivesUpAtTheDeadlineWhileTheJobWaitsOn) {
    Answers answers;
    PostgresVerificationQueue queue(
        {database_, 100, std::chrono::milliseconds(200), std::chrono::minutes(5)},
        [](const std::string& line) { ADD_FAILURE() << line; });
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(queue.submit(jobFor("right", 8), answers.collector()));
    auto got = answers.wait(1);
    // No worker exists yet, so nothing but the 200 ms deadline can end the wait. The clock is read
    // before submit, so the measured time cannot fall short.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].has_value());

    PostgresVerificationWorker worker(workerSettings("w1"));
    // Only the waiting request was given up. The job stayed in the table, where a worker still
    // finds it, and the retry below gets the recorded verdict.
    EXPECT_TRUE(worker.workOne(verdictByName));
    ASSERT_TRUE(queue.submit(jobFor("right", 8), answers.collector()));
    got = answers.wait(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]->kind, Kind::Verified);
    EXPECT_EQ(storedScores(), std::vector<std::string>{"right 8"});
}

TEST_F(VerificationJobs, TheQueueFindsAVerdictItWasNeverToldOfAndGivesUpWhenItGoes) {
    Answers answers;
    {
        // The cap of 1 makes a second waiting job too many, and the look every 100 ms finds the
        // verdict written by hand long before the 30-second deadline.
        PostgresVerificationQueue queue(
            {database_, 1, std::chrono::seconds(30), std::chrono::milliseconds(100)},
            [](const std::string& line) { ADD_FAILURE() << line; });
        ASSERT_TRUE(queue.submit(jobFor("quiet", 1), answers.collector()));
        // A refused submit does not run its callback either; otherwise the check for exactly one
        // answer below would see two.
        ASSERT_FALSE(queue.submit(jobFor("pending", 2), answers.collector()))
            << "a queue of one waiting job is full";
        // Recorded without a notification, as if it was lost with a cut connection.
        postgres::execute(connection_.get(),
                          "UPDATE verification_jobs SET state = 'done', verdict = 'unplayable',"
                          " reason = 'by hand' WHERE name = 'quiet'");
        auto got = answers.wait(1);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0]->kind, Kind::Unplayable);
        EXPECT_EQ(got[0]->reason, "by hand");
        // The finished job has freed the only place. No worker runs in this test, so this request
        // is still waiting when the block destroys the queue.
        ASSERT_TRUE(queue.submit(jobFor("left behind", 3), answers.collector()));
    }
    // Destroying the queue answered the waiting request with an empty optional instead of dropping
    // it. Answers lives outside the block to receive that.
    const auto got = answers.wait(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(got[1].has_value());
}

}  // namespace
}  // namespace volandra::server
