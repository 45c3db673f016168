#pragma once
// The preferences store's background writer: one thread with its own connection to the store's
// file, so that nothing the disk or another program does can hold up a frame.
//
// It does two jobs, both in the order the main thread handed them over:
//  - writes the main thread could not commit at once because another program holds the file's
//    write lock: each is retried with a bounded busy wait (the first failure of a streak is
//    reported as a warning) until it commits;
//  - syncs of the write-ahead log after the main thread's own commits, which reach the log
//    without a sync (enough to survive a killed process), so that they survive a power cut too,
//    and checkpoints that keep the log short.
// The main thread writes directly only while the writer is idle (nothing queued, nothing being
// written), so the file always receives the writes in the order they were made.
//
// Messages for the log are kept until the main thread takes them (the log is the main thread's).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/core/Log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

struct SqlitePrefsWriterOptions {
    /// How long one attempt on a locked file waits for the lock (SQLite's busy timeout).
    std::chrono::milliseconds busyWait{2000};
    /// How long the pause between two attempts on a locked file is.
    std::chrono::milliseconds retryPause{100};
    /// How long the shutdown keeps retrying writes on a file that stays locked before it gives
    /// them up (with an error naming how many).
    std::chrono::milliseconds drainLimit{10000};
};

class SqlitePrefsWriter {
  public:
    using Value = std::variant<std::int32_t, float, std::string>;
    /// The one statement that writes a value: the key as ?1, the value as ?2.
    static constexpr const char* kUpsert =
        "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
        "ON CONFLICT (key) DO UPDATE SET value = excluded.value";
    /// Binds `value` to parameter `index` of `statement`; a text is bound without a copy, so it
    /// must live until the statement has run.
    static void bind(sqlite3_stmt* statement, int index, const Value& value);
    /// Frames in the write-ahead log past which the writer folds it back into the file.
    static constexpr int kCheckpointFrames = 1000;

    /// Starts the thread for the file at `path` (already opened and checked by the store).
    /// `walFile`: the path of its write-ahead log, or "" when the file keeps a rollback journal
    /// (whose commits the main thread syncs itself).
    SqlitePrefsWriter(std::string path, std::string walFile, SqlitePrefsWriterOptions options);
    /// Drains (see drain()) and stops the thread.
    ~SqlitePrefsWriter();
    SqlitePrefsWriter(const SqlitePrefsWriter&) = delete;
    SqlitePrefsWriter& operator=(const SqlitePrefsWriter&) = delete;

    /// Whether nothing is queued or being written: the main thread may then commit directly.
    bool idle() const;
    /// Whether the writer is idle and every write handed to it was committed (none failed or
    /// was given up): the record of pending writes may then be emptied.
    bool everythingCommitted() const;
    /// Queues a write that the main thread could not commit at once.
    void enqueue(std::string key, Value value);
    /// After a commit of the main thread to the write-ahead log, which now holds `walFrames`
    /// frames: the log is synced soon, and checkpointed once it is long.
    void syncSoon(int walFrames);
    /// Blocks until every queued write has committed (or, after `limit`, been given up) and the
    /// last commit is synced. For the end of the program and for tests.
    void drain(std::chrono::milliseconds limit);
    /// The lines the writer has to say since the last call, in order.
    std::vector<LogLine> takeMessages();

  private:
    struct Write {
        std::string key;
        Value value;
    };
    /// Committed; failed for a fault other than the lock (logged); given up on a file that stayed
    /// locked until the shutdown's retries ran out.
    enum class Outcome { Committed, Failed, GivenUp };
    void run();
    /// Commits `write` on the writer's connection, retrying while the file is locked.
    Outcome commit(const Write& write);
    bool openConnection();
    void syncLog(int walFrames);
    void say(LogLevel level, std::string text);
    /// Whether the shutdown's retries ran out. Called with `mutex_` held.
    bool drainExpired() const;

    const std::string path_;
    const std::string walFile_;
    const SqlitePrefsWriterOptions options_;

    // The writer thread's own: its connection and statement.
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    bool lockedStreak_ = false;

    // Shared with the main thread, under `mutex_`.
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::deque<Write> queue_;
    /// A write taken from the queue and not yet committed or given up.
    bool writing_ = false;
    /// Frames in the log at the latest commit not yet synced; 0 when none is due.
    int syncDue_ = 0;
    bool syncing_ = false;
    /// Writes handed over that failed or were given up, in this run.
    std::size_t notCommitted_ = 0;
    bool stopping_ = false;
    std::chrono::steady_clock::time_point drainUntil_{};
    std::vector<LogLine> messages_;

    std::thread thread_;
};

}  // namespace engine
