/*
 * Puts all disk work on one SQLite connection and answers the ranking reads from memory. An add
 * goes into queue_, the writer thread picks it up in writerLoop(), and commit() stores a batch in
 * one transaction, brings the ranking into line and then tells each add its outcome. The calls
 * all(), remove(), rename() and ping() use the connection from the caller's own thread, so
 * databaseMutex_ is held around its use while the writer runs. The private helpers readAll(),
 * markVerified() and followOutsideChanges() take no lock themselves: their caller must hold it.
 */
#include "server/store/SqliteScoreStore.h"

#include <sqlite3.h>

#include <stdexcept>
#include <system_error>

namespace volandra::server {

namespace {

// The most adds asked for in one batch, and so in one transaction. It bounds how long a commit
// holds databaseMutex_ and the file's write lock.
constexpr std::size_t kMaxBatch = 4096;
// How often an idle writer looks for changes made by another process (the admin command).
constexpr std::chrono::milliseconds kOutsideChangePoll{100};

// Reads the connection's latest error, so call it before other work on that connection replaces
// the text. The ROLLBACKs in this file run later, once the message is copied into the exception.
[[noreturn]] void fail(sqlite3* database, const std::string& what) {
    throw std::runtime_error(what + ": " + (database ? sqlite3_errmsg(database) : "out of memory"));
}

/// A prepared statement, finalized on scope exit.
class Statement {
  public:
    Statement(sqlite3* database, const char* sql) : database_(database) {
        // A failed prepare leaves statement_ null, so nothing leaks although the destructor does
        // not run after this throw.
        if (sqlite3_prepare_v2(database, sql, -1, &statement_, nullptr) != SQLITE_OK)
            fail(database, "preparing a statement");
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, std::int64_t value) {
        check(sqlite3_bind_int64(statement_, index, value));
    }
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's string may go before the
    // statement is stepped.
    void bind(int index, const std::string& text) {
        check(sqlite3_bind_text(statement_, index, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    }
    /// Steps once: true while a row is available, false when done.
    bool step() {
        const int result = sqlite3_step(statement_);
        if (result == SQLITE_ROW)
            return true;
        if (result != SQLITE_DONE)
            fail(database_, "running a statement");
        return false;
    }
    /// Makes the statement ready to run again with new values.
    void reset() { sqlite3_reset(statement_); }
    std::int64_t integer(int column) { return sqlite3_column_int64(statement_, column); }
    std::string text(int column) {
        // A NULL column becomes an empty string. The length comes from SQLite and not from a
        // terminator, so a zero byte inside a name is kept.
        const auto* bytes = sqlite3_column_text(statement_, column);
        return bytes
                   ? std::string(reinterpret_cast<const char*>(bytes),
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)))
                   : std::string();
    }

  private:
    void check(int result) {
        if (result != SQLITE_OK)
            fail(database_, "binding a value");
    }
    sqlite3* database_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace

namespace {

sqlite3* openFile(const std::string& path, int flags) {
    sqlite3* database = nullptr;
    // FULLMUTEX serializes single calls on the connection; it does not keep a transaction of
    // several calls together, which is what databaseMutex_ is for.
    if (sqlite3_open_v2(path.c_str(), &database, flags | SQLITE_OPEN_FULLMUTEX, nullptr) !=
        SQLITE_OK) {
        // SQLite can hand back a handle even when opening fails. The message belongs to that
        // handle, so it is copied before the close.
        const std::string message = "cannot open score database " + path + ": " +
                                    (database ? sqlite3_errmsg(database) : "out of memory");
        sqlite3_close(database);
        throw std::runtime_error(message);
    }
    // A lock held by another process is waited for up to 5 seconds before a call gives
    // SQLITE_BUSY.
    sqlite3_busy_timeout(database, 5000);
    return database;
}

}  // namespace

SqliteScoreStore::SqliteScoreStore(const std::string& path) {
    database_ = openFile(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The destructor does not run when a constructor throws, so the handlers here release what was
    // made so far; finalizing a statement still null does nothing.
    try {
        // WAL with synchronous=FULL syncs the log at every commit: a committed add survives a
        // crash or a power cut.
        execute("PRAGMA journal_mode=WAL");
        execute("PRAGMA synchronous=FULL");
        // The CHECKs are enforced at the insert: a difficulty of 3 fails there, and as commit()
        // uses one transaction, it fails every add of its batch.
        execute(
            "CREATE TABLE IF NOT EXISTS scores ("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " difficulty INTEGER NOT NULL CHECK (difficulty BETWEEN 0 AND 2),"
            " name TEXT NOT NULL,"
            " score INTEGER NOT NULL CHECK (score BETWEEN -2147483648 AND 2147483647),"
            " stored_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')),"
            " verified INTEGER NOT NULL DEFAULT 0,"
            " sent_from TEXT NOT NULL DEFAULT '')");
        // A new file already has both columns and passes straight through; on an older one the
        // CREATE above did nothing. This must come before the index and the prepared statements,
        // which name those columns.
        migrate();
        // The rows a replay may mark: found at once, not by a walk of the table.
        execute(
            "CREATE INDEX IF NOT EXISTS scores_unverified ON scores (name, score, difficulty)"
            " WHERE verified = 0");
        if (sqlite3_prepare_v2(database_,
                               "INSERT INTO scores (difficulty, name, score, verified, sent_from)"
                               " VALUES (?1, ?2, ?3, ?4, ?5)",
                               -1, &insert_, nullptr) != SQLITE_OK)
            fail(database_, "preparing the insert");
        // The newest plain add of the same score, name and sender within the hour.
        if (sqlite3_prepare_v2(
                database_,
                "UPDATE scores SET verified = 1 WHERE id = (SELECT id FROM scores"
                " WHERE verified = 0 AND difficulty = ?1 AND name = ?2 AND score = ?3"
                " AND sent_from = ?4 AND sent_from <> '' AND stored_at >= strftime('%s', 'now') - "
                "?5"
                " ORDER BY id DESC LIMIT 1) RETURNING id",
                -1, &mark_, nullptr) != SQLITE_OK)
            fail(database_, "preparing the verified mark");
        std::lock_guard lock(databaseMutex_);
        // dataVersion_ starts at -1, so this first look finds a difference and loads the ranking
        // before any read can be asked for.
        followOutsideChanges();
    } catch (...) {
        sqlite3_finalize(insert_);
        sqlite3_finalize(mark_);
        sqlite3_close(database_);
        throw;
    }
    try {
        // Started last: the thread uses the statements and the ranking as soon as it runs.
        writer_ = std::thread([this] { writerLoop(); });
    } catch (const std::system_error& error) {
        sqlite3_finalize(insert_);
        sqlite3_finalize(mark_);
        sqlite3_close(database_);
        throw std::runtime_error(std::string("cannot start the score store's writer thread: ") +
                                 error.what());
    }
}

SqliteScoreStore::~SqliteScoreStore() {
    // The order matters: closing the queue lets the writer finish what is queued and leave its
    // loop, and only after the join is nobody using the statements and the connection.
    queue_.close();
    writer_.join();
    sqlite3_finalize(insert_);
    sqlite3_finalize(mark_);
    // The last connection to close checkpoints the whole log into the file.
    sqlite3_close(database_);
}

void SqliteScoreStore::execute(const char* sql) {
    if (sqlite3_exec(database_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(database_, std::string("running ") + sql);
}

void SqliteScoreStore::migrate() {
    bool hasVerified = false, hasSender = false;
    {
        // Column 1 of table_info is the column's name. The inner scope finalizes this query before
        // the table is altered.
        Statement columns(database_, "PRAGMA table_info(scores)");
        while (columns.step()) {
            const std::string column = columns.text(1);
            hasVerified = hasVerified || column == "verified";
            hasSender = hasSender || column == "sent_from";
        }
    }
    // In place, in one transaction: a database made before verified scores keeps every row,
    // each unverified.
    if (hasVerified && hasSender)
        return;
    // Takes the write lock at once, so waiting for another writer happens here and not halfway. A
    // table with verified but no sent_from gets just the second ALTER.
    execute("BEGIN IMMEDIATE");
    try {
        if (!hasVerified)
            execute("ALTER TABLE scores ADD COLUMN verified INTEGER NOT NULL DEFAULT 0");
        if (!hasSender)
            execute("ALTER TABLE scores ADD COLUMN sent_from TEXT NOT NULL DEFAULT ''");
        execute("COMMIT");
    } catch (...) {
        sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<ScoreEntry> SqliteScoreStore::readAll() {
    Statement select(database_,
                     "SELECT id, difficulty, name, score, verified, sent_from FROM scores"
                     " ORDER BY id");
    std::vector<ScoreEntry> entries;
    while (select.step()) {
        // The table's CHECK keeps score within 32 bits, so the narrowing loses nothing.
        entries.push_back(ScoreEntry{select.integer(0), static_cast<int>(select.integer(1)),
                                     select.text(2), static_cast<std::int32_t>(select.integer(3)),
                                     select.integer(4) != 0, select.text(5)});
    }
    return entries;
}

// Returns 0 when no row matches, which cannot be mistaken for a row, since AUTOINCREMENT ids start
// at 1.
std::int64_t SqliteScoreStore::markVerified(const ScoreEntry& entry) {
    sqlite3_bind_int64(mark_, 1, entry.difficulty);
    sqlite3_bind_text(mark_, 2, entry.name.data(), static_cast<int>(entry.name.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(mark_, 3, entry.score);
    sqlite3_bind_text(mark_, 4, entry.from.data(), static_cast<int>(entry.from.size()),
                      SQLITE_TRANSIENT);
    sqlite3_bind_int64(mark_, 5, kMarkVerifiedWithinSeconds);
    std::int64_t id = 0;
    int result = sqlite3_step(mark_);
    if (result == SQLITE_ROW) {
        id = sqlite3_column_int64(mark_, 0);
        // RETURNING gives the id as a row first; a second step brings the statement to
        // SQLITE_DONE, the one result accepted below.
        result = sqlite3_step(mark_);
    }
    // Reset before the error check, so the shared statement is ready for the next add even when
    // this one throws.
    sqlite3_reset(mark_);
    if (result != SQLITE_DONE)
        fail(database_, "marking a score verified");
    return id;
}

void SqliteScoreStore::followOutsideChanges() {
    // data_version changes only when another connection commits, never for our own commits.
    Statement version(database_, "PRAGMA data_version");
    version.step();
    // Read before the rows: a commit that lands in between is already in the rebuilt ranking and
    // merely causes one more rebuild at the next look.
    const std::int64_t now = version.integer(0);
    if (now != dataVersion_) {
        execute("BEGIN");
        try {
            ranking_.rebuild(readAll());
            execute("COMMIT");
        } catch (...) {
            sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Set only after the rebuild succeeded, so a failed one is tried again.
        dataVersion_ = now;
    }
}

void SqliteScoreStore::commit(std::vector<GroupCommitQueue::PendingAdd>& batch) {
    std::vector<ScoreEntry> stored, marked;
    try {
        std::lock_guard lock(databaseMutex_);
        // Done before the batch's own transaction, since a rebuild opens a transaction and SQLite
        // does not nest them.
        followOutsideChanges();
        execute("BEGIN IMMEDIATE");
        try {
            for (auto& add : batch) {
                // A verified entry with a known sender first tries to mark the plain add it
                // confirms. If that add is row 7, row 7 is marked and its id given to this entry,
                // with no second row; if markVerified() gives 0, the entry is inserted as a new
                // verified row.
                if (add.entry.verified && !add.entry.from.empty()) {
                    if (const std::int64_t id = markVerified(add.entry)) {
                        add.entry.id = id;
                        marked.push_back(add.entry);
                        continue;
                    }
                }
                sqlite3_bind_int64(insert_, 1, add.entry.difficulty);
                sqlite3_bind_text(insert_, 2, add.entry.name.data(),
                                  static_cast<int>(add.entry.name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(insert_, 3, add.entry.score);
                sqlite3_bind_int64(insert_, 4, add.entry.verified ? 1 : 0);
                sqlite3_bind_text(insert_, 5, add.entry.from.data(),
                                  static_cast<int>(add.entry.from.size()), SQLITE_TRANSIENT);
                const int result = sqlite3_step(insert_);
                sqlite3_reset(insert_);
                if (result != SQLITE_DONE)
                    fail(database_, "storing a score");
                add.entry.id = sqlite3_last_insert_rowid(database_);
                stored.push_back(add.entry);
            }
            execute("COMMIT");
        } catch (...) {
            sqlite3_exec(database_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        // Only after COMMIT, so the ranking never shows a row that was rolled back, and still
        // under the lock, so no rebuild can come in between. Inserting comes first because a plain
        // add and the replay confirming it may share a batch: the same id is then in both lists.
        ranking_.insert(stored);
        ranking_.markVerified(marked);
    } catch (...) {
        // The transaction is all or nothing, so one failure is told to the whole batch. The lock
        // is already released here, as it is for the successes below.
        for (auto& add : batch)
            add.fail(std::current_exception());
        return;
    }
    for (auto& add : batch)
        add.succeed();
}

void SqliteScoreStore::writerLoop() {
    while (!queue_.drained()) {
        auto batch = queue_.takeBatch(kOutsideChangePoll, kMaxBatch);
        // An empty batch means the wait ran out with nothing to store; commit() looks for outside
        // changes itself, so only the idle path has to.
        if (!batch.empty()) {
            commit(batch);
            continue;
        }
        try {
            std::lock_guard lock(databaseMutex_);
            followOutsideChanges();
        } catch (const std::exception&) {
            // A busy or briefly locked file: look again at the next poll.
        }
    }
}

std::int64_t SqliteScoreStore::add(int difficulty, const std::string& name, std::int32_t score) {
    return addAndWait(difficulty, name, score);
}

void SqliteScoreStore::storeWithoutWaiting(ScoreEntry entry, AddDone done) {
    queue_.push(std::move(entry), std::move(done));
}

// Takes no databaseMutex_, so a commit syncing to disk does not hold it up; a new score appears
// once commit() has inserted it.
std::vector<ScoreEntry> SqliteScoreStore::top(int difficulty, std::size_t count) {
    return ranking_.top(difficulty, count);
}

std::int64_t SqliteScoreStore::countGreater(int difficulty, std::int32_t score) {
    return ranking_.countGreater(difficulty, score);
}

std::vector<ScoreEntry> SqliteScoreStore::topVerified(int difficulty, std::size_t count) {
    return ranking_.top(difficulty, count, ScoreRanking::Rows::Verified);
}

std::int64_t SqliteScoreStore::countGreaterVerified(int difficulty, std::int32_t score) {
    return ranking_.countGreater(difficulty, score, ScoreRanking::Rows::Verified);
}

// Waits for a commit under way and throws when the file cannot be read. An empty table is no
// failure: max(id) is then one row holding NULL.
void SqliteScoreStore::ping() {
    std::lock_guard lock(databaseMutex_);
    Statement last(database_, "SELECT max(id) FROM scores");
    last.step();
}

std::vector<ScoreEntry> SqliteScoreStore::all() {
    std::lock_guard lock(databaseMutex_);
    return readAll();
}

bool SqliteScoreStore::remove(std::int64_t id) {
    std::lock_guard lock(databaseMutex_);
    Statement erase(database_, "DELETE FROM scores WHERE id = ?1");
    erase.bind(1, id);
    erase.step();
    const bool removed = sqlite3_changes(database_) > 0;
    // data_version does not move for this connection's own commits, so followOutsideChanges()
    // would miss the deletion; the ranking is rebuilt here instead.
    ranking_.rebuild(readAll());
    return removed;
}

bool SqliteScoreStore::rename(std::int64_t id, const std::string& name) {
    std::lock_guard lock(databaseMutex_);
    Statement update(database_, "UPDATE scores SET name = ?2 WHERE id = ?1");
    update.bind(1, id);
    update.bind(2, name);
    update.step();
    // SQLite counts matched rows, so giving a row the name it already has returns true; false
    // means there is no such id.
    const bool renamed = sqlite3_changes(database_) > 0;
    ranking_.rebuild(readAll());
    return renamed;
}

}  // namespace volandra::server
