#include "server/store/SqliteBackup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace volandra::server {

namespace {

/// How long a backup step waits for a lock held by a writer before it tries again; WAL readers
/// rarely meet one (a checkpoint's moment).
constexpr std::chrono::milliseconds kBusyWait{50};
constexpr int kMostBusyTries = 200;

using Database = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

Database open(const std::string& path, int flags) {
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
    Database database(handle, &sqlite3_close);
    if (result != SQLITE_OK) {
        throw std::runtime_error("cannot open " + path + ": " +
                                 (handle ? sqlite3_errmsg(handle) : "out of memory"));
    }
    sqlite3_busy_timeout(handle, 5000);
    return database;
}

std::int64_t countScores(sqlite3* database, const std::string& path) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(database, "SELECT count(*) FROM scores", -1, &statement, nullptr) !=
        SQLITE_OK) {
        throw std::runtime_error("the copy in " + path +
                                 " holds no score table: " + sqlite3_errmsg(database));
    }
    std::int64_t count = -1;
    if (sqlite3_step(statement) == SQLITE_ROW)
        count = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    if (count < 0)
        throw std::runtime_error("cannot count the scores copied to " + path);
    return count;
}

/// Makes a renamed or linked name durable: the folder's entry is synced too.
void syncFolder(const std::filesystem::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

/// Removes the temporary copy unless it was given its name.
class TemporaryCopy {
  public:
    explicit TemporaryCopy(const std::filesystem::path& destination) {
        std::string pattern = destination.string() + ".partial-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        // mkstemp makes it 0600: scores are the players' names, for the operator alone.
        const int descriptor = ::mkstemp(name.data());
        if (descriptor < 0) {
            throw std::runtime_error("cannot write beside " + destination.string() + ": " +
                                     std::strerror(errno));
        }
        ::close(descriptor);
        path_ = name.data();
    }
    ~TemporaryCopy() {
        if (!kept_) {
            std::error_code ignored;
            std::filesystem::remove(path_, ignored);
            std::filesystem::remove(path_ + "-journal", ignored);
        }
    }
    TemporaryCopy(const TemporaryCopy&) = delete;
    TemporaryCopy& operator=(const TemporaryCopy&) = delete;

    const std::string& path() const { return path_; }
    void keep() { kept_ = true; }

  private:
    std::string path_;
    bool kept_ = false;
};

}  // namespace

std::int64_t backupSqliteDatabase(const std::string& source, const std::string& destination,
                                  bool overwrite) {
    const std::filesystem::path target = std::filesystem::absolute(destination);
    if (!overwrite && std::filesystem::exists(target))
        throw std::runtime_error(destination + " exists: give --overwrite to replace it");
    // Opened for writing, as the server's own connections are, so that it may read the WAL;
    // never created: the caller has made sure the file is there.
    const Database from = open(source, SQLITE_OPEN_READWRITE);
    TemporaryCopy copy(target);
    std::int64_t scores = 0;
    {
        const Database to = open(copy.path(), SQLITE_OPEN_READWRITE);
        sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
        if (!backup)
            throw std::runtime_error("cannot start the backup: " +
                                     std::string(sqlite3_errmsg(to.get())));
        int result = SQLITE_OK;
        for (int tries = 0; tries < kMostBusyTries; ++tries) {
            // All pages in one step: one read transaction on the source, so the copy is one
            // snapshot; the server's writer goes on appending to the WAL meanwhile.
            result = sqlite3_backup_step(backup, -1);
            if (result != SQLITE_BUSY && result != SQLITE_LOCKED)
                break;
            std::this_thread::sleep_for(kBusyWait);
        }
        sqlite3_backup_finish(backup);
        if (result != SQLITE_DONE) {
            throw std::runtime_error("the backup failed: " + std::string(sqlite3_errstr(result)) +
                                     ": " + sqlite3_errmsg(to.get()));
        }
        // The copy stands alone: a rollback journal, not the server's WAL, so that opening it
        // (read-only too) needs no -wal or -shm beside it. The server puts a restored file back
        // in WAL itself.
        if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            throw std::runtime_error("cannot finish the copy: " +
                                     std::string(sqlite3_errmsg(to.get())));
        }
        scores = countScores(to.get(), destination);
    }  // closed: the copy is complete and synced (SQLite syncs its commit)
    if (overwrite) {
        if (::rename(copy.path().c_str(), target.c_str()) != 0) {
            throw std::runtime_error("cannot name the copy " + destination + ": " +
                                     std::strerror(errno));
        }
    } else {
        // link() refuses an existing name: a file made meanwhile is never replaced.
        if (::link(copy.path().c_str(), target.c_str()) != 0) {
            throw std::runtime_error(errno == EEXIST
                                         ? destination + " exists: give --overwrite to replace it"
                                         : "cannot name the copy " + destination + ": " +
                                               std::strerror(errno));
        }
        ::unlink(copy.path().c_str());
    }
    copy.keep();
    syncFolder(target.parent_path());
    return scores;
}

}  // namespace volandra::server
