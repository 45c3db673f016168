// The online backup of an SQLite score database: taken while a live server goes on adding, the
// copy opens as a sound database holding every score acknowledged before it began; an existing
// file is kept unless it may be replaced, and nothing is left under a temporary name.

#include "server/store/SqliteBackup.h"

#include "server/store/ScoreStore.h"
#include "support/server/ProtocolTargets.h"
#include "support/server/RunningServer.h"
#include "support/server/TestDatabases.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

namespace volandra::server {
namespace {

using testing::RunningServer;

// The server is started with this key and the adders put the same one in their requests.
constexpr const char* kKey = "backup-test-key_0123456";

/// What `sql` gives as one text, on the database at `path` opened read-only.
std::string queryText(const std::string& path, const char* sql) {
    sqlite3* database = nullptr;
    // Opened read-only, a missing file is an error here instead of being created as an empty
    // database.
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &database, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* statement = nullptr;
    // The text stays "error" when the statement cannot be prepared or gives no row, so a broken
    // copy shows up as a failed comparison in the test that asked.
    std::string text = "error";
    if (sqlite3_prepare_v2(database, sql, -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
        text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    }
    // The statement goes before its connection, since sqlite3_close refuses to close while one is
    // still open; finalizing a null statement does nothing.
    sqlite3_finalize(statement);
    sqlite3_close(database);
    return text;
}

std::vector<std::string> filesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to compare with a
    // fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SqliteBackup, ACopyOfALiveDatabaseHoldsEveryScoreAcknowledgedBeforeIt) {
    testing::TempFolder folder;
    const std::string database = (folder.path() / "live.db").string();
    const auto store = openScoreStore(database, 1);
    RunningServer server(RunningServer::testSettings(kKey), *store);

    // The adders and the test's own thread share these two, hence the atomics.
    std::atomic<bool> stop{false};
    std::atomic<int> acknowledged{0};
    std::vector<std::thread> adders;
    for (int client = 0; client < 4; ++client) {
        // `client` is captured by value because the loop goes on changing it; the rest is captured
        // by reference and outlives the threads, which are joined below.
        adders.emplace_back([&, client] {
            auto http = server.client();
            http.set_keep_alive(true);
            for (int i = 0; !stop; ++i) {
                // Client and round make each name unique, as in "p2-17", so a row copied twice
                // would lower the distinct count below the row count.
                const std::string name = "p" + std::to_string(client) + "-" + std::to_string(i);
                if (testing::statusAndBody(http, testing::addTarget(kKey, name, i, i % 3)) ==
                    "200 ")
                    ++acknowledged;
            }
        });
    }
    // Waiting for 300 scores makes sure that the copy has something to hold and that the adders
    // are well under way when it starts.
    while (acknowledged < 300)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));

    // The copy gets a folder of its own, so that listing it shows what the backup left and not the
    // live database's files.
    const std::filesystem::path backups = folder.path() / "backups";
    std::filesystem::create_directory(backups);
    const std::string copy = (backups / "scores.db").string();
    // Read before the backup begins: if 300 scores are acknowledged here, the copy must hold at
    // least 300.
    const int before = acknowledged;
    const std::int64_t copied = backupSqliteDatabase(database, copy, false);
    const int after = acknowledged;
    // The adds go on after the copy: it was not taken by stopping them.
    while (acknowledged < after + 100)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Each adder finishes the request it is in and then sees the flag; a thread destroyed without
    // being joined would end the whole test program.
    stop = true;
    for (auto& adder : adders)
        adder.join();

    EXPECT_GE(copied, before);
    EXPECT_LE(copied, after);
    EXPECT_EQ(queryText(copy, "PRAGMA integrity_check"), "ok");
    // The number the backup returned is checked against the rows in the copy itself, not against
    // the live database, which has grown since.
    EXPECT_EQ(queryText(copy, "SELECT count(*) FROM scores"), std::to_string(copied));
    EXPECT_EQ(queryText(copy, "SELECT count(DISTINCT name) FROM scores"), std::to_string(copied));
    EXPECT_EQ(filesIn(backups), std::vector<std::string>{"scores.db"});
    // Masking with perms::all leaves the nine read, write and execute bits, which must come to
    // 0600.
    EXPECT_EQ(std::filesystem::status(copy).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SqliteBackup, AnExistingFileIsKeptUnlessItMayBeReplaced) {
    testing::TempFolder folder;
    const std::string database = (folder.path() / "s.db").string();
    {
        // The store is destroyed at the end of this block, so the backup below reads a database
        // that this test no longer has open.
        const auto store = openScoreStore(database, 1);
        store->add(1, "Ana", 10);
        store->add(2, "Bo", 20);
    }
    const std::string copy = (folder.path() / "old-backup.db").string();
    // The unnamed stream is closed at the end of the statement, so the text is in the file before
    // the backup looks for it.
    std::ofstream(copy) << "last week's backup";
    // Caught by hand because the wording is checked too: it must name the file and the option that
    // allows replacing it.
    try {
        backupSqliteDatabase(database, copy, false);
        ADD_FAILURE() << "an existing file was replaced";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), copy + " exists: give --overwrite to replace it");
    }
    std::ifstream kept(copy);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "last week's backup");

    // The same call with leave to replace returns 2, one for each score added above, and the text
    // file gives way to a database.
    EXPECT_EQ(backupSqliteDatabase(database, copy, true), 2);
    EXPECT_EQ(queryText(copy, "SELECT group_concat(name) FROM scores"), "Ana,Bo");

    // A source that is no database fails and leaves nothing behind.
    const std::string notADatabase = (folder.path() / "notes.txt").string();
    // These 8192 bytes do not begin with SQLite's file header, which SQLite checks when it first
    // reads a file and not when it opens it.
    std::ofstream(notADatabase) << std::string(8192, 'x');
    const std::string third = (folder.path() / "third.db").string();
    EXPECT_THROW(backupSqliteDatabase(notADatabase, third, false), std::runtime_error);
    // The whole folder is listed, so a half-made third.db or a file under a temporary name would
    // both show.
    EXPECT_EQ(filesIn(folder.path()),
              (std::vector<std::string>{"notes.txt", "old-backup.db", "s.db"}))
        << "after a failed backup";
}

}  // namespace
}  // namespace volandra::server
