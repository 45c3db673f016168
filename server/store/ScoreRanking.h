#pragma once
// An in-memory order-statistic index of the stored scores, one tree per difficulty (and one more
// per difficulty for the verified scores alone): a table read
// walks the first entries and a position is one O(log N) rank query. Thread-safe (a reader-writer
// lock that lets a waiting writer in first); its owner, the SQLite store, keeps it in step with
// the database.

#include <pthread.h>
#include <ext/pb_ds/assoc_container.hpp>
#include <ext/pb_ds/tree_policy.hpp>

#include <array>
#include <cstdint>
#include <shared_mutex>
#include <utility>
#include <vector>

#include "server/store/ScoreStore.h"

namespace volandra::server {

/// A reader-writer lock that lets a waiting writer in before new readers: reads come by the
/// ten thousand a second and would otherwise keep an add's ranking update (which its answer
/// waits for) out indefinitely. Meets the SharedMutex requirements of std::shared_lock.
class WriterFirstSharedMutex {
  public:
    WriterFirstSharedMutex() {
        pthread_rwlockattr_t attributes;
        pthread_rwlockattr_init(&attributes);
        pthread_rwlockattr_setkind_np(&attributes, PTHREAD_RWLOCK_PREFER_WRITER_NONRECURSIVE_NP);
        pthread_rwlock_init(&lock_, &attributes);
        pthread_rwlockattr_destroy(&attributes);
    }
    ~WriterFirstSharedMutex() { pthread_rwlock_destroy(&lock_); }
    WriterFirstSharedMutex(const WriterFirstSharedMutex&) = delete;
    WriterFirstSharedMutex& operator=(const WriterFirstSharedMutex&) = delete;

    void lock() { pthread_rwlock_wrlock(&lock_); }
    void unlock() { pthread_rwlock_unlock(&lock_); }
    void lock_shared() { pthread_rwlock_rdlock(&lock_); }
    void unlock_shared() { pthread_rwlock_unlock(&lock_); }

  private:
    pthread_rwlock_t lock_;
};

class ScoreRanking {
  public:
    /// Which entries a read ranks.
    enum class Rows { All, Verified };

    /// Replaces the whole index with `entries` (at start, or after an outside change).
    void rebuild(const std::vector<ScoreEntry>& entries);

    /// Adds entries just committed.
    void insert(const std::vector<ScoreEntry>& entries);

    /// Ranks among the verified entries too those of `entries` (rows already ranked among all,
    /// just marked verified).
    void markVerified(const std::vector<ScoreEntry>& entries);

    /// The best `count` entries of `difficulty`, best first.
    std::vector<ScoreEntry> top(int difficulty, std::size_t count, Rows rows = Rows::All) const;

    /// How many entries of `difficulty` are strictly greater than `score`.
    std::int64_t countGreater(int difficulty, std::int32_t score, Rows rows = Rows::All) const;

  private:
    // Ordered best first: higher score first, then the earlier (smaller) id first.
    using Key = std::pair<std::int64_t, std::int64_t>;  // (-score, id)
    struct Stored {
        std::string name;
        bool verified = false;
    };
    using Tree = __gnu_pbds::tree<Key, Stored, std::less<Key>, __gnu_pbds::rb_tree_tag,
                                  __gnu_pbds::tree_order_statistics_node_update>;

    static void insertInto(std::array<Tree, 3>& trees, const ScoreEntry& entry);

    mutable WriterFirstSharedMutex mutex_;
    std::array<Tree, 3> trees_;          ///< every entry
    std::array<Tree, 3> verifiedTrees_;  ///< the verified entries alone
};

}  // namespace volandra::server
