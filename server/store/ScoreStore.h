#pragma once
// Durable storage of the high scores, ranked per difficulty: best score first, equal scores in the
// order they were stored. An add is acknowledged only once it is committed and synced, so no
// acknowledged score is lost to a crash. Every method may be called from any thread at once.
// A new store is a subclass here and a branch of openScoreStore.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/metrics/Histogram.h"

namespace volandra::server {

/// One stored score.
struct ScoreEntry {
    ScoreEntry() = default;
    ScoreEntry(std::int64_t id, int difficulty, std::string name, std::int32_t score,
               bool verified = false, std::string from = {})
        : id(id),
          difficulty(difficulty),
          name(std::move(name)),
          score(score),
          verified(verified),
          from(std::move(from)) {}

    std::int64_t id = 0;  ///< assigned at storage, increasing: a smaller id was stored earlier
    int difficulty = 0;   ///< 0 easy, 1 medium, 2 hard
    std::string name;     ///< UTF-8, as typed by the player
    std::int32_t score = 0;
    /// A verifier played the match's replay again to this very score.
    bool verified = false;
    /// The client address key it was sent from (protocol/ClientAddress), so that the replay
    /// that follows a plain add can mark that add's row; empty when not known.
    std::string from;
};

/// How long after a plain add its replay may still mark the add's row verified.
inline constexpr int kMarkVerifiedWithinSeconds = 3600;

class ScoreStore {
  public:
    /// Called once an add is committed and synced (with its id and no error), or has failed
    /// (with the error). Called on a thread of the store's own; it must not block.
    using AddDone = std::function<void(std::int64_t id, std::exception_ptr error)>;

    virtual ~ScoreStore() = default;

    /// Stores a score and returns only once it is committed and synced; returns its id.
    /// Throws std::runtime_error when it could not be stored.
    virtual std::int64_t add(int difficulty, const std::string& name, std::int32_t score) = 0;

    /// Stores a score without waiting for it: `done` is called exactly once, when it is
    /// committed or has failed.
    void addWithoutWaiting(int difficulty, std::string name, std::int32_t score, AddDone done) {
        storeWithoutWaiting(ScoreEntry{0, difficulty, std::move(name), score}, std::move(done));
    }

    /// Stores `entry` (its id ignored) without waiting: `done` is called exactly once, when it is
    /// committed or has failed. A verified entry whose difficulty, name, score and sender equal
    /// an unverified row's stored in the last kMarkVerifiedWithinSeconds marks the newest such
    /// row verified instead of adding one, and `done` gets that row's id. A store that cannot do
    /// better calls add() and then `done` before returning; it keeps no verified scores and
    /// fails a verified entry.
    virtual void storeWithoutWaiting(ScoreEntry entry, AddDone done);

    /// False when every read is answered from memory; true when a read may wait on another
    /// process (a database server), and should be kept off threads that must not block.
    virtual bool readsMayBlock() const { return true; }

    /// The best `count` entries of `difficulty`, best first.
    virtual std::vector<ScoreEntry> top(int difficulty, std::size_t count) = 0;

    /// How many stored scores of `difficulty` are strictly greater than `score`.
    virtual std::int64_t countGreater(int difficulty, std::int32_t score) = 0;

    /// top() and countGreater() over the verified scores alone. A store that cannot do better
    /// reads all() for each.
    virtual std::vector<ScoreEntry> topVerified(int difficulty, std::size_t count);
    virtual std::int64_t countGreaterVerified(int difficulty, std::int32_t score);

    /// Every stored entry, by id (for moderation).
    virtual std::vector<ScoreEntry> all() = 0;

    /// Deletes an entry; false when no entry has that id.
    virtual bool remove(std::int64_t id) = 0;

    /// Renames an entry; false when no entry has that id.
    virtual bool rename(std::int64_t id, const std::string& name) = 0;

    /// Asks the database a trivial question that it answers only when it can serve (the
    /// health check); throws std::runtime_error saying why not. The default asks for a count.
    virtual void ping() { countGreater(0, INT32_MAX); }

    /// How many adds each commit held, for a store that commits adds in groups; else null.
    virtual const Histogram* batchSizes() const { return nullptr; }

  protected:
    /// add() for a store whose own way is addWithoutWaiting(): queues the score and waits for
    /// its commit, rethrowing the store's error.
    std::int64_t addAndWait(int difficulty, const std::string& name, std::int32_t score);
};

/// Opens the store that `database` names: a "postgresql://" or "postgres://" connection string
/// for PostgreSQL, anything else is an SQLite file path (created when missing).
/// `connections` bounds the PostgreSQL reader connections.
std::unique_ptr<ScoreStore> openScoreStore(const std::string& database,
                                           std::size_t connections = 8);

}  // namespace volandra::server
