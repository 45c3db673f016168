#include "engine/services/SqlitePrefsStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <type_traits>

#include "common/RegularFile.h"
#include "engine/core/Log.h"
#include "engine/services/PrefsPendingWrites.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// Only fixed SQL text lives here; every key and value reaches SQLite as a bound parameter.
// The table is STRICT so that a value keeps exactly the type it was written with, and the
// CHECK keeps the invariant that a value is a 32-bit integer, a float or a text.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE prefs ("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  value ANY NOT NULL CHECK (typeof(value) IN ('integer', 'real', 'text') AND"
    "    (typeof(value) <> 'integer' OR value BETWEEN -2147483648 AND 2147483647))"
    ") STRICT;"
    "PRAGMA application_id = 1450142800;"
    "PRAGMA user_version = 1;"
    "COMMIT;";
static_assert(SqlitePrefsStore::kApplicationId == 1450142800);
static_assert(SqlitePrefsStore::kSchemaVersion == 1);

constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";

// Side files that belong to a database file and must travel with it: a write-ahead log left
// behind would otherwise be replayed into the fresh store made at the same path.
constexpr const char* kSideSuffixes[] = {"-wal", "-shm", "-journal", "-pending"};

/// How long a read (and the opening) waits for another program's lock on the file.
constexpr int kBusyWaitMilliseconds = 2000;
/// Size past which the note of pending writes is emptied once all it holds is committed.
constexpr std::size_t kPendingBytesKept = 64 * 1024;

bool isCorruption(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

/// Runs a statement of one integer column (a pragma) and returns its first row's value.
std::optional<std::int64_t> queryInt(sqlite3* db, const char* sql, int& code) {
    sqlite3_stmt* statement = nullptr;
    code = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
    if (code != SQLITE_OK)
        return std::nullopt;
    std::optional<std::int64_t> result;
    code = sqlite3_step(statement);
    if (code == SQLITE_ROW) {
        result = sqlite3_column_int64(statement, 0);
        code = SQLITE_OK;
    } else if (code == SQLITE_DONE) {
        code = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    return result;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

/// Gives `from` the name `to` without ever replacing a file already called `to`: a hard link
/// fails when the name is taken; where links are not supported, a checked rename.
bool moveWithoutReplacing(const std::string& from, const std::string& to, std::string& error) {
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) == 0)
            return true;
        error = std::strerror(errno);
        ::unlink(to.c_str());
        return false;
    }
    if (errno == EEXIST) {
        error = to + " exists";
        return false;
    }
    std::error_code ec;
    if (fs::exists(to, ec)) {
        error = to + " exists";
        return false;
    }
    if (std::rename(from.c_str(), to.c_str()) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool anyExists(const std::string& base) {
    std::error_code ec;
    if (fs::exists(base, ec))
        return true;
    for (const char* suffix : kSideSuffixes) {
        if (fs::exists(base + suffix, ec))
            return true;
    }
    return false;
}

/// Moves `path` and its side files to a new `<path>.corrupt-<UTC time>[-n]` name; returns that
/// name, or "" with `error` set when it could not.
std::string moveAside(const std::string& path, std::string& error) {
    const std::string stem = path + ".corrupt-" + utcStamp();
    for (int attempt = 1; attempt <= 1000; ++attempt) {
        const std::string target = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        if (anyExists(target))
            continue;
        if (!moveWithoutReplacing(path, target, error)) {
            if (error == target + " exists")
                continue;  // taken between the look and the move
            return "";
        }
        for (const char* suffix : kSideSuffixes) {
            std::error_code ec;
            if (fs::exists(path + suffix, ec) &&
                !moveWithoutReplacing(path + suffix, target + suffix, error)) {
                error =
                    "moved the file to " + target + " but not its " + suffix + " file: " + error;
                return "";
            }
        }
        return target;
    }
    error = "no free name next to it";
    return "";
}

/// Whether a failed open says that the file (or its folder) cannot be written, as opposed to a
/// damaged or foreign file.
bool cannotWrite(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_PERM ||
           primary == SQLITE_AUTH;
}

bool fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(path, ec);
}

/// `path` as an SQLite URI that opens it as a file nothing changes: every byte outside the
/// unreserved characters and '/' percent-encoded, so that no '?', '#' or '%' in a folder's name
/// reads as a parameter.
std::string immutableUri(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    return uri + "?immutable=1";
}

}  // namespace

SqlitePrefsStore::SqlitePrefsStore(std::string path, Log& log, SqlitePrefsWriterOptions writer)
    : path_(std::move(path)), log_(&log), writerOptions_(writer) {
    // Only a regular file, or none yet, is handed to SQLite: it writes a side file beside a
    // device and its pages into it, and a file moved aside as unusable could be a device node.
    if (const volandra::FileRead found =
            volandra::checkRegularFile(path_, {"preferences file", kMaxFileBytes});
        !found.ok() && !found.missing) {
        log_->error("prefs: " + found.error + "; keeping preferences in memory for this run");
        return;
    }
    std::string reason;
    int code = SQLITE_OK;
    Opened opened = openAndCheck(Access::ReadWrite, reason, code);
    if (opened == Opened::CannotOpen && cannotWrite(code) && fileExists(path_)) {
        // Found but not writable, or in a folder where SQLite cannot make the side files it
        // writes (and, for a write-ahead-log file, reads) through: read it as it stands.
        closeDatabase();
        std::string readReason;
        if (openForReading(readReason)) {
            readOnly_ = true;
            log_->warning("prefs: " + path_ + " cannot be written (" + reason +
                          "); its values are read, and changes are kept for this run only");
            return;
        }
        reason += "; reading it alone: " + readReason;
    }
    if (opened == Opened::Unusable) {
        closeDatabase();
        std::string error;
        const std::string target = moveAside(path_, error);
        if (target.empty()) {
            log_->error("prefs: " + path_ + " is not a usable preferences file (" + reason +
                        ") and could not be moved aside (" + error +
                        "); keeping preferences in memory for this run");
            return;
        }
        movedAsideTo_ = target;
        log_->error("prefs: " + path_ + " is not a usable preferences file (" + reason +
                    "); moved it to " + target + " and started a fresh store");
        opened = openAndCheck(Access::ReadWrite, reason, code);
    }
    if (opened != Opened::Ready) {
        closeDatabase();
        log_->error("prefs: cannot open " +
                    (path_.empty() ? std::string("a preferences file") : path_) + " (" + reason +
                    "); keeping preferences in memory for this run");
        return;
    }
    if (sqlite3_db_readonly(db_, "main") == 1) {
        readOnly_ = true;
        log_->warning("prefs: " + path_ +
                      " is read-only; its values are read, and changes are kept for this run only");
        return;
    }
#ifndef __EMSCRIPTEN__
    startWriter();
#endif
}

void SqlitePrefsStore::startWriter() {
    // The writes a run before this one noted but may not have committed go first, in order, in
    // one synced transaction; a record cut short is the tail of a write that never returned.
    auto pending = std::make_unique<PrefsPendingWrites>();
    std::string reason;
    std::vector<PrefsPendingWrites::Record> left;
    if (pending->open(path_, reason)) {
        std::size_t cutShort = 0;
        left = pending->read(cutShort);
        if (!left.empty() && commitAll(left)) {
            left.clear();
            pending->clear();
        }
    } else {
        log_->info("prefs: " + PrefsPendingWrites::pathFor(path_) + " cannot be used (" + reason +
                   "); each write is committed as it is made");
        pending.reset();
    }

    int code = SQLITE_OK;
    sqlite3_stmt* mode = nullptr;
    std::string journal;
    if (sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
        sqlite3_step(mode) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(mode, 0);
        journal = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(mode);
    const bool wal = journal == "wal";
    if (wal && !pending) {
        // A commit to the log without a sync is already safe from a killed process; the writer
        // makes it safe from a power cut. The writer also checkpoints, so the main thread never
        // does (the hook takes the place of SQLite's automatic checkpoints).
        code = sqlite3_exec(db_, "PRAGMA synchronous = NORMAL", nullptr, nullptr, nullptr);
        if (code == SQLITE_OK)
            sqlite3_wal_hook(db_, &SqlitePrefsStore::committedToLog, this);
    }
    writer_ = std::make_unique<SqlitePrefsWriter>(
        path_, wal && !pending ? path_ + "-wal" : std::string(), writerOptions_);
    // Records the file is locked against: the writer waits for the lock, reads see them now.
    for (auto& [key, value] : left) {
        keepInMemory(key, value);
        writer_->enqueue(key, value);
    }
    pending_ = std::move(pending);
}

bool SqlitePrefsStore::commitAll(const std::vector<std::pair<std::string, Value>>& writes) {
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    for (const auto& [key, value] : writes) {
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        SqlitePrefsWriter::bind(upsert_, 2, value);
        const int code = sqlite3_step(upsert_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
        if (code != SQLITE_DONE) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return false;
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

void SqlitePrefsStore::keepInMemory(const std::string& key, const Value& value) {
    std::visit(
        [&](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            if constexpr (std::is_same_v<T, std::int32_t>)
                memory_.setInt(key, held);
            else if constexpr (std::is_same_v<T, float>)
                memory_.setFloat(key, held);
            else
                memory_.setString(key, held);
        },
        value);
    unsaved_.insert(key);
}

int SqlitePrefsStore::committedToLog(void* store, sqlite3*, const char*, int frames) {
    static_cast<SqlitePrefsStore*>(store)->walFrames_ = frames;
    return SQLITE_OK;
}

void SqlitePrefsStore::poll() {
    if (!writer_)
        return;
    for (const LogLine& line : writer_->takeMessages())
        log_->write(line.level, line.text);
    // Emptied now and then, between two frames' writes, once all it holds is committed.
    if (pending_ && pending_->size() > kPendingBytesKept && writer_->everythingCommitted())
        pending_->clear();
}

void SqlitePrefsStore::flush() {
    if (!writer_)
        return;
    writer_->drain(writerOptions_.drainLimit);
    poll();
    if (pending_ && writer_->everythingCommitted())
        pending_->clear();
}

bool SqlitePrefsStore::openForReading(std::string& reason) {
    // Read-only first, which still sees a write-ahead log left beside the file; then as an
    // unchanging file, which needs no side file at all (nothing can write it meanwhile: neither
    // can this process).
    for (const Access access : {Access::ReadOnly, Access::Immutable}) {
        int code = SQLITE_OK;
        if (openAndCheck(access, reason, code) == Opened::Ready)
            return true;
        closeDatabase();
    }
    return false;
}

SqlitePrefsStore::~SqlitePrefsStore() {
    flush();
    // Writes that were not committed (a file that stayed locked) stay noted for the next start.
    if (pending_ && writer_->everythingCommitted())
        pending_->remove();
    pending_.reset();
    writer_.reset();
    closeDatabase();
}

SqlitePrefsStore::Opened SqlitePrefsStore::openAndCheck(Access access, std::string& reason,
                                                        int& code) {
    if (path_.empty()) {
        reason = "no folder for it: neither XDG_DATA_HOME nor HOME is set";
        code = SQLITE_CANTOPEN;
        return Opened::CannotOpen;
    }
    const bool writing = access == Access::ReadWrite;
    if (writing)
        code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                               nullptr);
    else if (access == Access::ReadOnly)
        code = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
    else
        code = sqlite3_open_v2(immutableUri(path_).c_str(), &db_,
                               SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK) {
        reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        return Opened::CannotOpen;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Until the file is known to be ours, closing must not fold a write-ahead log into it (and
    // delete the log): an unusable file is moved aside exactly as it was found.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another process (a second copy of the game, a test reading the file) may hold the lock.
    sqlite3_busy_timeout(db_, kBusyWaitMilliseconds);

    auto failure = [&](int failedCode) {
        reason = sqlite3_errmsg(db_);
        code = failedCode;
        return isCorruption(failedCode) ? Opened::Unusable : Opened::CannotOpen;
    };

    sqlite3_stmt* check = nullptr;
    code = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (code != SQLITE_OK)
        return failure(code);
    code = sqlite3_step(check);
    std::string verdict;
    if (code == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(check, 0);
        verdict = text ? reinterpret_cast<const char*>(text) : "";
    }
    sqlite3_finalize(check);
    if (code != SQLITE_ROW)
        return failure(code);
    if (verdict != "ok") {
        reason = "quick_check: " + verdict;
        code = SQLITE_CORRUPT;
        return Opened::Unusable;
    }

    const auto applicationId = queryInt(db_, "PRAGMA application_id", code);
    if (code != SQLITE_OK)
        return failure(code);
    const auto version = queryInt(db_, "PRAGMA user_version", code);
    if (code != SQLITE_OK)
        return failure(code);
    const auto objects = queryInt(db_, "SELECT count(*) FROM sqlite_schema", code);
    if (code != SQLITE_OK)
        return failure(code);

    const bool empty =
        applicationId.value_or(0) == 0 && version.value_or(0) == 0 && objects.value_or(0) == 0;
    if (!empty) {
        if (applicationId.value_or(0) != kApplicationId) {
            reason = "not a preferences file: application id " +
                     std::to_string(applicationId.value_or(0));
            return Opened::Unusable;
        }
        if (version.value_or(0) != kSchemaVersion) {
            reason = "unknown layout version " + std::to_string(version.value_or(0));
            return Opened::Unusable;
        }
        // The table must be exactly ours: key TEXT primary key, value ANY, both NOT NULL.
        sqlite3_stmt* columns = nullptr;
        code = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &columns, nullptr);
        if (code != SQLITE_OK)
            return failure(code);
        std::string layout;
        while ((code = sqlite3_step(columns)) == SQLITE_ROW) {
            const auto* name = sqlite3_column_text(columns, 1);
            const auto* type = sqlite3_column_text(columns, 2);
            layout += std::string(name ? reinterpret_cast<const char*>(name) : "") + " " +
                      (type ? reinterpret_cast<const char*>(type) : "") + " " +
                      std::to_string(sqlite3_column_int(columns, 3)) + " " +
                      std::to_string(sqlite3_column_int(columns, 5)) + ";";
        }
        sqlite3_finalize(columns);
        if (code != SQLITE_DONE)
            return failure(code);
        if (layout != "key TEXT 1 1;value ANY 1 0;") {
            reason = layout.empty() ? "no prefs table" : "wrong prefs table layout";
            return Opened::Unusable;
        }
    }

    // Durability: the write-ahead log with synchronous=FULL syncs the log at every commit, so a
    // write that returned survives a killed process and a power cut alike. Where the log cannot
    // be used (a file system without shared memory) SQLite keeps its rollback journal, which
    // with synchronous=FULL is just as durable. A file opened only to be read is left as it is.
    if (writing) {
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        code = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        if (code != SQLITE_OK)
            return failure(code);
    }
    if (empty && (!writing || !createSchema(reason))) {
        if (!writing)
            reason = "an empty file, and no table can be made in it";
        code = SQLITE_READONLY;
        return Opened::CannotOpen;
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return prepareStatements(reason) ? Opened::Ready : Opened::CannotOpen;
}

bool SqlitePrefsStore::save(const std::string& key, const Value& value) {
    if (!db_)
        return false;
    poll();
    if (readOnly_) {
        // Refused without a try: the log said so once, when the file was opened.
        unsaved_.insert(key);
        return false;
    }
    if (pending_) {
        std::string error;
        if (pending_->append(key, value, error)) {
            // Noted where a killed process leaves it for the next start; committed by the writer.
            writer_->enqueue(key, value);
            unsaved_.insert(key);
            return false;
        }
        // The note cannot be kept (a full disk, say): once what it holds is committed it goes,
        // and writes are committed as they are made, as without one.
        log_->error("prefs: could not note " + key + " in " + PrefsPendingWrites::pathFor(path_) +
                    " (" + error + "); committing each write as it is made from now on");
        writer_->drain(writerOptions_.drainLimit);
        if (writer_->everythingCommitted())
            pending_->remove();
        pending_.reset();
    }
    if (writer_ && !writer_->idle()) {
        // Writes wait behind the one the file's lock holds up, in the order they were made.
        writer_->enqueue(key, value);
        unsaved_.insert(key);
        return false;
    }
    const int code = upsert(key, value);
    const int primary = code & 0xff;
    if (code == SQLITE_DONE) {
        unsaved_.erase(key);
        if (failing_) {
            failing_ = false;
            log_->info("prefs: saving to " + path_ + " works again");
        }
        if (writer_ && walFrames_ > 0)
            writer_->syncSoon(walFrames_);
        return true;
    }
    if (writer_ && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)) {
        // Another program holds the lock: the writer waits for it, the frame does not.
        writer_->enqueue(key, value);
        unsaved_.insert(key);
        return false;
    }
    writeFailed(key);
    return false;
}

bool SqlitePrefsStore::createSchema(std::string& reason) {
    char* message = nullptr;
    if (sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        reason = std::string("cannot create the prefs table: ") + (message ? message : "");
        sqlite3_free(message);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

bool SqlitePrefsStore::prepareStatements(std::string& reason) {
    if (sqlite3_prepare_v3(db_, SqlitePrefsWriter::kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert_,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db_, kSelect, -1, SQLITE_PREPARE_PERSISTENT, &select_, nullptr) !=
            SQLITE_OK) {
        reason = sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

void SqlitePrefsStore::closeDatabase() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(select_);
    upsert_ = nullptr;
    select_ = nullptr;
    if (db_)
        sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SqlitePrefsStore::upsert(const std::string& key, const Value& value) {
    // With a writer to hand it to, a locked file answers at once instead of after the wait.
    if (writer_)
        sqlite3_busy_timeout(db_, 0);
    sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    SqlitePrefsWriter::bind(upsert_, 2, value);
    const int code = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    if (writer_)
        sqlite3_busy_timeout(db_, kBusyWaitMilliseconds);
    return code;
}

void SqlitePrefsStore::writeFailed(const std::string& key) {
    unsaved_.insert(key);
    if (!failing_) {
        failing_ = true;
        log_->error("prefs: could not save " + key + " to " + path_ + " (" + sqlite3_errmsg(db_) +
                    "); keeping it for this run only");
    }
}

template <typename Read>
void SqlitePrefsStore::select(const std::string& key, Read read) const {
    sqlite3_bind_text(select_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int code = sqlite3_step(select_);
    if (code == SQLITE_ROW)
        read(select_);
    else if (code != SQLITE_DONE)
        log_->error("prefs: could not read " + key + " from " + path_ + " (" + sqlite3_errmsg(db_) +
                    ")");
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
}

void SqlitePrefsStore::setInt(const std::string& key, std::int32_t value) {
    if (!save(key, Value(value)))
        memory_.setInt(key, value);
}

void SqlitePrefsStore::setFloat(const std::string& key, float value) {
    // SQLite turns NaN into NULL; no preference has a meaning for it, so it is refused.
    if (std::isnan(value)) {
        log_->error("prefs: not storing NaN under " + key);
        return;
    }
    if (!save(key, Value(value)))
        memory_.setFloat(key, value);
}

void SqlitePrefsStore::setString(const std::string& key, const std::string& value) {
    if (!save(key, Value(value)))
        memory_.setString(key, value);
}

std::int32_t SqlitePrefsStore::getInt(const std::string& key) const {
    if (inMemory(key))
        return memory_.getInt(key);
    std::int32_t result = 0;
    select(key, [&result](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) == SQLITE_INTEGER)
            result = sqlite3_column_int(s, 0);
    });
    return result;
}

float SqlitePrefsStore::getFloat(const std::string& key) const {
    if (inMemory(key))
        return memory_.getFloat(key);
    float result = 0.0f;
    select(key, [&result](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) == SQLITE_FLOAT)
            result = static_cast<float>(sqlite3_column_double(s, 0));
    });
    return result;
}

std::string SqlitePrefsStore::getString(const std::string& key) const {
    if (inMemory(key))
        return memory_.getString(key);
    std::string result;
    select(key, [&result](sqlite3_stmt* s) {
        if (sqlite3_column_type(s, 0) == SQLITE_TEXT) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            result.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s, 0)));
        }
    });
    return result;
}

bool SqlitePrefsStore::hasKey(const std::string& key) const {
    if (inMemory(key))
        return memory_.hasKey(key);
    bool found = false;
    select(key, [&found](sqlite3_stmt*) { found = true; });
    return found;
}

std::string SqlitePrefsStore::defaultPath() {
    fs::path base;
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    // The XDG rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (dataHome && dataHome[0] == '/')
        base = dataHome;
    else if (home && home[0] == '/')
        base = fs::path(home) / ".local" / "share";
    else
        return "";
    const fs::path folder = base / "volandra";
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows when the store cannot open the file
    return (folder / "prefs.sqlite").string();
}

}  // namespace engine
