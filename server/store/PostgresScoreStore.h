#pragma once
// Scores in PostgreSQL, shared by any number of stateless servers. Positions come from a count
// tree kept in the database in the same transaction as each add (a Fenwick tree over the 2^32
// possible scores, one row per touched node), so a rank is at most 33 index lookups whatever the
// number of stored scores. One writer thread and connection commits adds in groups; reads use a
// small pool of connections and may block, so the front answers them off its I/O threads.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "server/store/GroupCommitQueue.h"
#include "server/store/ScoreStore.h"

typedef struct pg_conn PGconn;

namespace volandra::server {

class PostgresScoreStore final : public ScoreStore {
  public:
    /// Connects, creates the tables when missing and repairs the count tree when it does not
    /// match the stored scores; throws std::runtime_error on failure.
    PostgresScoreStore(const std::string& connection, std::size_t readers);
    /// Commits every add already queued, then disconnects.
    ~PostgresScoreStore() override;

    PostgresScoreStore(const PostgresScoreStore&) = delete;
    PostgresScoreStore& operator=(const PostgresScoreStore&) = delete;

    std::int64_t add(int difficulty, const std::string& name, std::int32_t score) override;
    void storeWithoutWaiting(ScoreEntry entry, AddDone done) override;
    std::vector<ScoreEntry> top(int difficulty, std::size_t count) override;
    std::int64_t countGreater(int difficulty, std::int32_t score) override;
    std::vector<ScoreEntry> topVerified(int difficulty, std::size_t count) override;
    std::int64_t countGreaterVerified(int difficulty, std::int32_t score) override;
    std::vector<ScoreEntry> all() override;
    bool remove(std::int64_t id) override;
    bool rename(std::int64_t id, const std::string& name) override;
    const Histogram* batchSizes() const override { return &queue_.batchSizes(); }

    /// Creates every table of the score database on `connection` when missing (the verification
    /// jobs' too) and repairs the count tree, under a lock so that processes starting together do
    /// it once, and prepares on it what prepareConnection does; throws std::runtime_error.
    static void prepareTables(PGconn* connection);
    /// Prepares on `connection` what storeInTransaction runs; again after a reconnection.
    static void prepareConnection(PGconn* connection);
    /// Stores one score, its count trees included, inside the transaction the caller holds open
    /// on `connection`, so that it commits or vanishes with the caller's other work; returns its
    /// id. A verified entry marks its sender's plain add of the same score instead, as
    /// storeWithoutWaiting says, and returns that row's id.
    static std::int64_t storeInTransaction(PGconn* connection, const ScoreEntry& entry);

  private:
    class Lease;
    PGconn* connect();
    std::vector<ScoreEntry> readTop(const char* statement, int difficulty, std::size_t count,
                                    bool verified);
    /// How many scores the count tree `tree` holds above `score`.
    std::int64_t countInTree(int tree, std::int32_t score);
    void commit(std::vector<GroupCommitQueue::PendingAdd>& batch);
    /// One transaction storing `batch`; `commitSent` tells whether it got as far as COMMIT.
    void storeBatch(std::vector<GroupCommitQueue::PendingAdd>& batch, bool& commitSent);
    void writerLoop();

    std::string connection_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<PGconn*> idle_;   ///< reader connections not in use
    std::vector<PGconn*> owned_;  ///< every reader connection, closed at destruction
    PGconn* writer_ = nullptr;    ///< used only by the writer thread and by moderation
    std::mutex writerMutex_;
    GroupCommitQueue queue_;
    std::thread writerThread_;
};

}  // namespace volandra::server
