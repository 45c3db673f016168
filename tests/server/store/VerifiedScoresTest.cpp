/*
 * Checks on SQLite and on PostgreSQL alike that verified scores are ranked apart from plain ones,
 * that a replay marks its sender's recent plain add instead of doubling it, and that a table made
 * before verified scores is upgraded with its rows. The fixture gives each test a fresh database
 * but no store: a test calls open() before any helper that stores or reads. The tests call open()
 * again to see what the database itself kept. Where a test needs a state the store would not
 * produce, it writes SQL over a connection of its own.
 */
#include "support/server/TestDatabases.h"

#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <future>

namespace volandra::server {
namespace {

using testing::Backend;

/// Runs `sql` on `database` behind the store's back.
void runBehindTheStore(Backend backend, const std::string& database, const std::string& sql) {
    // `database` is a file path for SQLite and a libpq connection string for PostgreSQL.
    if (backend == Backend::Sqlite) {
        sqlite3* db = nullptr;
        // A failed ASSERT leaves this helper only; the test that called it goes on.
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        sqlite3_close(db);
        return;
    }
    PGconn* db = PQconnectdb(database.c_str());
    ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
    // PQexec runs several statements in one string but returns only the last result. It stops at
    // the first error and returns that one, so a failed CREATE before an INSERT is seen as well.
    PGresult* result = PQexec(db, sql.c_str());
    EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(db);
    PQclear(result);
    PQfinish(db);
}

// One database per test, on the backend given as the parameter; the store stays null until open().
class VerifiedScoresTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        try {
            // A database that cannot be made is reported as a fatal failure, and GoogleTest then
            // skips the test's body.
            database_ = testing::freshDatabase(GetParam(), folder_.path());
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
    }

    // The new store is opened before the assignment destroys the old one, so for a moment both are
    // open on the same database.
    void open() { store_ = openScoreStore(database_, 2); }

    /// Stores `entry` and waits for its id.
    std::int64_t store(ScoreEntry entry) {
        // The promise lives on this stack frame and the callback refers to it, which works because
        // get() below holds the frame until the callback has set it.
        std::promise<std::int64_t> stored;
        auto id = stored.get_future();
        store_->storeWithoutWaiting(std::move(entry),
                                    [&stored](std::int64_t given, std::exception_ptr error) {
                                        // An error passed to the callback is thrown again by
                                        // get(), so it fails the test instead of passing for an
                                        // id.
                                        if (error)
                                            stored.set_exception(error);
                                        else
                                            stored.set_value(given);
                                    });
        return id.get();
    }

    // The leading 0 fills the id, which the store gives; the 1 is the difficulty these tests use
    // throughout.
    std::int64_t plain(const std::string& name, std::int32_t score, const std::string& from) {
        return store(ScoreEntry{0, 1, name, score, false, from});
    }
    std::int64_t verified(const std::string& name, std::int32_t score, const std::string& from) {
        return store(ScoreEntry{0, 1, name, score, true, from});
    }

    // Each row becomes text such as "checked 500" in the order the store gave, so one comparison
    // covers names, scores and ranking.
    std::vector<std::string> verifiedTable() {
        std::vector<std::string> rows;
        for (const ScoreEntry& entry : store_->topVerified(1, 10))
            rows.push_back(entry.name + " " + std::to_string(entry.score));
        return rows;
    }

    // Members are destroyed in reverse order, so the store is closed before the folder that may
    // hold its file goes.
    testing::TempFolder folder_;
    std::string database_;
    std::unique_ptr<ScoreStore> store_;
};

TEST_P(VerifiedScoresTest, VerifiedScoresAreRankedApartAndKeptAcrossAReopening) {
    open();
    plain("plain best", 900, "10.0.0.1");
    verified("checked", 500, "10.0.0.2");
    plain("plain low", 100, "10.0.0.3");
    verified("checked low", 300, "10.0.0.4");
    // The first pass reads through the store that took the scores; the open() at its end makes the
    // second pass read them through a new one.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass == 0 ? "as stored" : "reopened");
        EXPECT_EQ(store_->top(1, 10).size(), 4u);
        EXPECT_EQ(verifiedTable(), (std::vector<std::string>{"checked 500", "checked low 300"}));
        // Above 400 are 900 and 500, of which only 500 is verified, hence 2 here and 1 on the next
        // line.
        EXPECT_EQ(store_->countGreater(1, 400), 2);
        EXPECT_EQ(store_->countGreaterVerified(1, 400), 1);
        // One below the lower verified score, so both 500 and 300 count.
        EXPECT_EQ(store_->countGreaterVerified(1, 299), 2);
        // Nothing was stored at difficulty 0, so even a negative bound finds no row there.
        EXPECT_EQ(store_->countGreaterVerified(0, -100), 0);
        open();
    }
    // A verified row deleted leaves the verified ranks too.
    for (const ScoreEntry& entry : store_->all()) {
        if (entry.name == "checked") {
            EXPECT_TRUE(store_->remove(entry.id));
        }
    }
    EXPECT_EQ(verifiedTable(), (std::vector<std::string>{"checked low 300"}));
    EXPECT_EQ(store_->countGreaterVerified(1, 0), 1);
}

TEST_P(VerifiedScoresTest, AReplayMarksItsSendersPlainAddInsteadOfAddingASecondRow) {
    open();
    // Two plain adds alike in all but their ids, so that the order in which replays mark them can
    // be seen.
    const std::int64_t first = plain("Ana", 1200, "10.0.0.7");
    const std::int64_t later = plain("Ana", 1200, "10.0.0.7");
    // The newest of the sender's plain adds of that name and score is the one its replay marks.
    EXPECT_EQ(verified("Ana", 1200, "10.0.0.7"), later);
    // The newer row is already marked, so a second replay takes the older one, and there are still
    // two rows.
    EXPECT_EQ(verified("Ana", 1200, "10.0.0.7"), first);
    EXPECT_EQ(store_->all().size(), 2u);
    // Nothing left to mark: the next one is a row of its own.
    EXPECT_GT(verified("Ana", 1200, "10.0.0.7"), later);
    // Another sender, name, score or difficulty is never the same add.
    const std::int64_t bruno = plain("Bruno", 800, "10.0.0.8");
    // Each of these four differs from Bruno's plain add in one thing: the sender, the case of the
    // name, the score, and the difficulty.
    EXPECT_NE(verified("Bruno", 800, "10.0.0.9"), bruno);
    EXPECT_NE(verified("bruno", 800, "10.0.0.8"), bruno);
    EXPECT_NE(verified("Bruno", 801, "10.0.0.8"), bruno);
    EXPECT_NE(store(ScoreEntry{0, 2, "Bruno", 800, true, "10.0.0.8"}), bruno);
    // Three rows for Ana, Bruno's plain add and the four that did not match it make 8.
    EXPECT_EQ(store_->all().size(), 8u);
    // Above 1199 at difficulty 1 are Ana's three rows of 1200, all verified by now; the 800s and
    // the 801 fall short.
    EXPECT_EQ(store_->countGreaterVerified(1, 1199), 3);

    // A plain add from more than an hour ago is left as it is.
    const std::int64_t old = plain("Carla", 50, "10.0.0.10");
    // Moving the row's time back by 3700 seconds, 100 more than an hour, stands in for waiting.
    runBehindTheStore(GetParam(), database_,
                      GetParam() == Backend::Sqlite
                          ? "UPDATE scores SET stored_at = stored_at - 3700 WHERE name = 'Carla'"
                          : "UPDATE scores SET stored_at = stored_at - interval '3700 seconds'"
                            " WHERE name = 'Carla'");
    open();
    EXPECT_NE(verified("Carla", 50, "10.0.0.10"), old);
    // A different id alone would not show that the old row was left alone, so its mark is read
    // too.
    for (const ScoreEntry& entry : store_->all()) {
        if (entry.id == old) {
            EXPECT_FALSE(entry.verified);
        }
    }
}

TEST_P(VerifiedScoresTest, ADatabaseFromBeforeVerifiedScoresIsMigratedInPlace) {
    // The table as servers made it before verified scores, with a row in it.
    runBehindTheStore(
        GetParam(), database_,
        GetParam() == Backend::Sqlite
            ? "CREATE TABLE scores (id INTEGER PRIMARY KEY AUTOINCREMENT,"
              " difficulty INTEGER NOT NULL CHECK (difficulty BETWEEN 0 AND 2),"
              " name TEXT NOT NULL,"
              " score INTEGER NOT NULL CHECK (score BETWEEN -2147483648 AND 2147483647),"
              " stored_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')));"
              "INSERT INTO scores (difficulty, name, score) VALUES (1, 'old', 700)"
            : "CREATE TABLE scores (id BIGSERIAL PRIMARY KEY,"
              " difficulty SMALLINT NOT NULL CHECK (difficulty BETWEEN 0 AND 2),"
              " name TEXT NOT NULL, score INTEGER NOT NULL,"
              " stored_at TIMESTAMPTZ NOT NULL DEFAULT now());"
              "INSERT INTO scores (difficulty, name, score) VALUES (1, 'old', 700)");
    // The store finds a table with neither a mark for verified rows nor a sender, and has to add
    // what it needs without losing the row.
    open();
    const auto rows = store_->all();
    // Fatal on purpose, since the lines below read rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "old");
    // A row from before the change counts as plain: it stays in the general ranks and is absent
    // from the verified ones.
    EXPECT_FALSE(rows[0].verified);
    EXPECT_EQ(store_->countGreater(1, 0), 1);
    EXPECT_TRUE(verifiedTable().empty());
    verified("new", 600, "10.0.0.1");
    // Opening once more shows that a database already upgraded is accepted as it is.
    open();
    EXPECT_EQ(verifiedTable(), (std::vector<std::string>{"new 600"}));
    // The migrated 700 and the new 600 are both above 0.
    EXPECT_EQ(store_->countGreater(1, 0), 2);
}

// Each test runs once per backend, with the backend's name at the end of its own.
INSTANTIATE_TEST_SUITE_P(Backends, VerifiedScoresTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return testing::backendName(info.param); });

}  // namespace
}  // namespace volandra::server
