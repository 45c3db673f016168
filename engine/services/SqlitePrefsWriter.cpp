#include "engine/services/SqlitePrefsWriter.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <type_traits>

namespace engine {

namespace {

bool isLocked(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

}  // namespace

SqlitePrefsWriter::SqlitePrefsWriter(std::string path, std::string walFile,
                                     SqlitePrefsWriterOptions options)
    : path_(std::move(path)), walFile_(std::move(walFile)), options_(options) {
    thread_ = std::thread([this] { run(); });
}

SqlitePrefsWriter::~SqlitePrefsWriter() {
    drain(options_.drainLimit);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    sqlite3_finalize(upsert_);
    if (db_)
        sqlite3_close_v2(db_);
}

void SqlitePrefsWriter::bind(sqlite3_stmt* statement, int index, const Value& value) {
    std::visit(
        [statement, index](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::int32_t>)
                sqlite3_bind_int(statement, index, held);
            else if constexpr (std::is_same_v<T, float>)
                sqlite3_bind_double(statement, index, held);
            else
                sqlite3_bind_text(statement, index, held.data(), static_cast<int>(held.size()),
                                  SQLITE_STATIC);
        },
        value);
}

bool SqlitePrefsWriter::idle() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && !writing_;
}

bool SqlitePrefsWriter::everythingCommitted() const {
    std::lock_guard lock(mutex_);
    return queue_.empty() && !writing_ && notCommitted_ == 0;
}

void SqlitePrefsWriter::enqueue(std::string key, Value value) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(Write{std::move(key), std::move(value)});
    }
    wake_.notify_all();
}

void SqlitePrefsWriter::syncSoon(int walFrames) {
    if (walFile_.empty())
        return;
    {
        std::lock_guard lock(mutex_);
        syncDue_ = std::max(walFrames, 1);
    }
    wake_.notify_all();
}

void SqlitePrefsWriter::drain(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    drainUntil_ = std::chrono::steady_clock::now() + limit;
    wake_.notify_all();
    done_.wait(lock, [this] { return queue_.empty() && !writing_ && syncDue_ == 0 && !syncing_; });
    drainUntil_ = {};
}

std::vector<LogLine> SqlitePrefsWriter::takeMessages() {
    std::lock_guard lock(mutex_);
    std::vector<LogLine> taken;
    taken.swap(messages_);
    return taken;
}

bool SqlitePrefsWriter::drainExpired() const {
    return drainUntil_ != std::chrono::steady_clock::time_point{} &&
           std::chrono::steady_clock::now() >= drainUntil_;
}

void SqlitePrefsWriter::say(LogLevel level, std::string text) {
    std::lock_guard lock(mutex_);
    messages_.push_back(LogLine{level, std::move(text)});
}

void SqlitePrefsWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty() || syncDue_ > 0; });
        if (!queue_.empty()) {
            // The write stays at the front (and the writer busy) until it is done, so that the
            // main thread never commits a later write before it.
            writing_ = true;
            const Write write = queue_.front();
            lock.unlock();
            const Outcome outcome = commit(write);
            lock.lock();
            queue_.pop_front();
            writing_ = false;
            if (outcome == Outcome::Failed)
                ++notCommitted_;
            if (outcome == Outcome::GivenUp) {
                // The shutdown's time ran out: what waits behind it would wait in vain too.
                const auto left = queue_.size() + 1;
                notCommitted_ += left;
                queue_.clear();
                messages_.push_back(LogLine{
                    LogLevel::Error, "prefs: " + std::to_string(left) + " writes to " + path_ +
                                         " were given up: the file stayed locked by another "
                                         "program"});
            }
            // A commit of the writer's own is synced by SQLite (synchronous=FULL).
        } else if (syncDue_ > 0) {
            const int frames = syncDue_;
            syncDue_ = 0;
            syncing_ = true;
            lock.unlock();
            syncLog(frames);
            lock.lock();
            syncing_ = false;
        } else if (stopping_) {
            return;
        }
        done_.notify_all();
    }
}

bool SqlitePrefsWriter::openConnection() {
    if (db_)
        return true;
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        say(LogLevel::Error, "prefs: the background writer cannot open " + path_ + " (" +
                                 (db_ ? sqlite3_errmsg(db_) : "out of memory") + ")");
        sqlite3_close_v2(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Its commits are the ones the main thread handed over unsynced: they are synced here.
    sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    if (sqlite3_prepare_v3(db_, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_, nullptr) !=
        SQLITE_OK) {
        say(LogLevel::Error,
            "prefs: the background writer cannot use " + path_ + " (" + sqlite3_errmsg(db_) + ")");
        return false;
    }
    return true;
}

SqlitePrefsWriter::Outcome SqlitePrefsWriter::commit(const Write& write) {
    bool firstTry = !lockedStreak_;
    for (;;) {
        if (!openConnection() || !upsert_) {
            // Without a connection there is nothing to retry with until the shutdown gives up.
            std::unique_lock lock(mutex_);
            if (drainExpired())
                return Outcome::GivenUp;
            wake_.wait_for(lock, options_.retryPause);
            continue;
        }
        // The first try does not wait, so that a lock is reported as soon as it is met; the
        // tries after it wait for the lock up to the bounded busy wait.
        sqlite3_busy_timeout(db_, lockedStreak_ ? static_cast<int>(options_.busyWait.count()) : 0);
        sqlite3_bind_text(upsert_, 1, write.key.data(), static_cast<int>(write.key.size()),
                          SQLITE_STATIC);
        bind(upsert_, 2, write.value);
        const int code = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (code == SQLITE_DONE) {
            if (lockedStreak_) {
                lockedStreak_ = false;
                say(LogLevel::Info,
                    "prefs: " + path_ + " is free again; the waiting writes are saved");
            }
            return Outcome::Committed;
        }
        if (!isLocked(code)) {
            say(LogLevel::Error, "prefs: could not save " + write.key + " to " + path_ + " (" +
                                     sqlite3_errmsg(db_) + "); keeping it for this run only");
            return Outcome::Failed;
        }
        if (!lockedStreak_) {
            lockedStreak_ = true;
            say(LogLevel::Warning, "prefs: " + path_ + " is locked by another program; saving " +
                                       write.key +
                                       " and the writes after it is retried in the background");
        }
        std::unique_lock lock(mutex_);
        if (drainExpired())
            return Outcome::GivenUp;
        if (!firstTry)
            wake_.wait_for(lock, options_.retryPause, [this] { return drainExpired(); });
        firstTry = false;
    }
}

void SqlitePrefsWriter::syncLog(int walFrames) {
    const int fd = ::open(walFile_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // The log's bytes are the file's whatever descriptor syncs them. SQLite locks the file
        // and its shared-memory index, never the log, so closing this descriptor drops none of
        // its locks.
        if (::fsync(fd) != 0)
            say(LogLevel::Error,
                "prefs: syncing " + walFile_ + " failed (" + std::strerror(errno) + ")");
        ::close(fd);
    }
    if (walFrames >= kCheckpointFrames && openConnection()) {
        // Passive: folds what no reader still needs into the file and never waits for a lock.
        sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    }
}

}  // namespace engine
