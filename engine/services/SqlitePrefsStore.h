#pragma once
// Stored preferences in an SQLite file: one row per key, the value kept with the type it was
// written with. Every write is its own transaction. No setter waits for the disk or for another
// program: the setter notes its write in a small file beside the store (PrefsPendingWrites: one
// append, which a killed process survives) and hands it to the background writer
// (SqlitePrefsWriter), which commits the writes in the order they were made, each synced, so
// that a power cut too loses nothing once it is done; a file locked by another program is
// retried there. Reads answer at once with the latest value written in this run. The next open
// commits whatever the note still holds, before anything else; closing drains the writer first.
// Without the note (another copy of the game holds it, or it cannot be written) a setter commits
// to the write-ahead log itself, without a sync (enough for a killed process), and the writer
// syncs the log just after; a write that finds the file locked goes to the writer, and the ones
// after it follow. (A file that keeps a rollback journal is then synced by the setter itself;
// the browser, with no threads and no disk, writes every value in the setter.)
// A file that is not a usable preferences file is moved aside (never overwritten or deleted),
// reported once in the log, and replaced by a fresh store; when no file can be used at all (also
// when the path names a directory, a FIFO or a device, or a file over kMaxFileBytes, which are
// never opened or moved) the values live in memory for this run. A file that can be read but not
// written (a read-only file or folder) is read as it stands: writes are refused without touching
// it, said once in the log, and the values written are kept in memory for this run. Not
// thread-safe: the game calls it from its main thread.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/services/PrefsStore.h"
#include "engine/services/SqlitePrefsWriter.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Log;
class PrefsPendingWrites;

class SqlitePrefsStore : public PrefsStore {
  public:
    /// Marker in the file's header (`PRAGMA application_id`): "VolP".
    static constexpr std::int32_t kApplicationId = 0x566F6C50;
    /// Layout of the file (`PRAGMA user_version`); any other value is not our file.
    static constexpr std::int32_t kSchemaVersion = 1;
    /// The largest file opened (a store of the game's keys holds a few KiB). A larger one, or
    /// anything at the path but a regular file, is left as it is and the store keeps its values
    /// in memory for this run.
    static constexpr std::uint64_t kMaxFileBytes = 64 * 1024 * 1024;

    /// Opens the store at `path`, creating it when missing. Never throws: problems are logged
    /// to `log` (which must outlive the store) and the store falls back as described above.
    SqlitePrefsStore(std::string path, Log& log, SqlitePrefsWriterOptions writer = {});
    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    /// `$XDG_DATA_HOME/volandra/prefs.sqlite`, else `$HOME/.local/share/volandra/prefs.sqlite`;
    /// creates the folder. Empty when neither variable names an absolute folder.
    static std::string defaultPath();

    void setInt(const std::string& key, std::int32_t value) override;
    void setFloat(const std::string& key, float value) override;
    void setString(const std::string& key, const std::string& value) override;
    std::int32_t getInt(const std::string& key) const override;
    float getFloat(const std::string& key) const override;
    std::string getString(const std::string& key) const override;
    bool hasKey(const std::string& key) const override;
    /// Writes to the log what the background writer has said (a locked file, a failed write).
    void poll() override;
    /// Waits until every write made so far is in the file and synced, or was given up after the
    /// writer's drain limit (the end of the program does the same; benchmarks and tests call it).
    void flush();

    /// Whether values go to the file; false once the store fell back to memory for this run,
    /// and for a file opened read-only.
    bool persistent() const { return db_ != nullptr && !readOnly_; }
    /// Whether the file is read but never written: it or its folder cannot be written.
    bool readOnly() const { return db_ != nullptr && readOnly_; }
    const std::string& path() const { return path_; }
    /// Where an unusable file found at open was moved, or "" when none was.
    const std::string& movedAsideTo() const { return movedAsideTo_; }

  private:
    enum class Opened { Ready, Unusable, CannotOpen };
    /// How the file is opened: for reading and writing (made when missing); for reading only;
    /// for reading only and taken as unchanging, so that SQLite needs no side file to read a
    /// write-ahead-log file in a folder it cannot write.
    enum class Access { ReadWrite, ReadOnly, Immutable };

    /// Opens the file and checks that it is ours; on failure `reason` says why and `code` is
    /// SQLite's result code.
    Opened openAndCheck(Access access, std::string& reason, int& code);
    /// After a failed read-write open of an existing file: opens it for reading only.
    bool openForReading(std::string& reason);
    bool createSchema(std::string& reason);
    bool prepareStatements(std::string& reason);
    void closeDatabase();
    /// Puts the background writer beside a file opened for writing (see the top of the file),
    /// with the note of pending writes, whose records from an earlier run it commits first.
    void startWriter();
    /// Makes `value` what reads of `key` answer in this run.
    using Value = SqlitePrefsWriter::Value;
    void keepInMemory(const std::string& key, const Value& value);
    /// Commits `writes` in order in one transaction; false (nothing changed) when it could not.
    bool commitAll(const std::vector<std::pair<std::string, Value>>& writes);
    /// Runs the prepared upsert of `value` without waiting for a lock; SQLite's result code.
    int upsert(const std::string& key, const Value& value);
    /// Writes `key` to the file, or hands it to the writer; false when the value must be kept in
    /// memory (no file, a read-only one, a failed write, which is logged, or a write that waits in
    /// the writer's queue).
    bool save(const std::string& key, const Value& value);
    /// Tells the writer of a commit to the write-ahead log (SQLite's hook after each commit).
    static int committedToLog(void* store, sqlite3* db, const char* name, int frames);
    /// Steps the prepared select for `key`; calls `read(statement)` on the row if there is one.
    template <typename Read>
    void select(const std::string& key, Read read) const;
    void writeFailed(const std::string& key);
    bool inMemory(const std::string& key) const { return !db_ || unsaved_.count(key) > 0; }

    std::string path_;
    Log* log_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    /// The file is read but not written (see readOnly()).
    bool readOnly_ = false;
    std::string movedAsideTo_;
    /// Values of this run that are not in the file: all of them without a database, otherwise
    /// the keys whose last write failed or was refused (read-only file, full disk). Reads of those
    /// keys answer from here so that the run stays consistent.
    MemoryPrefsStore memory_;
    std::set<std::string> unsaved_;
    /// True while writes keep failing, so that a failing streak is logged once, not per write.
    bool failing_ = false;
    SqlitePrefsWriterOptions writerOptions_;
    /// Frames in the write-ahead log after the main thread's last commit; 0 in a rollback journal.
    int walFrames_ = 0;
    /// The background writer of a file that is written; none in memory, read-only or in the
    /// browser. Declared last: it goes first, drained, while the connection is still open.
    std::unique_ptr<SqlitePrefsWriter> writer_;
    /// The note of writes not yet committed, beside the file; none when another process holds
    /// it, or when it cannot be written (then each write is committed as it is made).
    std::unique_ptr<PrefsPendingWrites> pending_;
};

}  // namespace engine
