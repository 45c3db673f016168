#pragma once
// Scores in an SQLite file (WAL, every commit synced). One writer thread commits adds in groups;
// reads are answered from an in-memory ranking (ScoreRanking) rebuilt at start and whenever
// another process (the admin command) has changed the file, so they never block on the disk.

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "server/store/GroupCommitQueue.h"
#include "server/store/ScoreRanking.h"
#include "server/store/ScoreStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace volandra::server {

class SqliteScoreStore final : public ScoreStore {
  public:
    /// Opens or creates the file; throws std::runtime_error when it cannot.
    explicit SqliteScoreStore(const std::string& path);
    /// Commits every add already queued, then closes the file.
    ~SqliteScoreStore() override;

    SqliteScoreStore(const SqliteScoreStore&) = delete;
    SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

    std::int64_t add(int difficulty, const std::string& name, std::int32_t score) override;
    void storeWithoutWaiting(ScoreEntry entry, AddDone done) override;
    bool readsMayBlock() const override { return false; }
    std::vector<ScoreEntry> top(int difficulty, std::size_t count) override;
    std::int64_t countGreater(int difficulty, std::int32_t score) override;
    std::vector<ScoreEntry> topVerified(int difficulty, std::size_t count) override;
    std::int64_t countGreaterVerified(int difficulty, std::int32_t score) override;
    std::vector<ScoreEntry> all() override;
    bool remove(std::int64_t id) override;
    bool rename(std::int64_t id, const std::string& name) override;
    /// Reads the file's last entry id, under the writer's lock.
    void ping() override;
    const Histogram* batchSizes() const override { return &queue_.batchSizes(); }

  private:
    void execute(const char* sql);
    /// Adds the columns a database made before verified scores lacks; their rows unverified.
    void migrate();
    /// The id of the row `entry` (verified) marks verified, or 0 when there is none.
    std::int64_t markVerified(const ScoreEntry& entry);
    std::vector<ScoreEntry> readAll();
    /// Rebuilds the ranking when another connection has committed since the last look.
    void followOutsideChanges();
    void commit(std::vector<GroupCommitQueue::PendingAdd>& batch);
    void writerLoop();

    sqlite3* database_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;  ///< prepared once on database_, used by commit()
    sqlite3_stmt* mark_ = nullptr;    ///< marks a plain add's row verified; as insert_
    std::mutex databaseMutex_;        ///< guards database_ and dataVersion_
    std::int64_t dataVersion_ = -1;
    ScoreRanking ranking_;
    GroupCommitQueue queue_;
    std::thread writer_;
};

}  // namespace volandra::server
