/*
 * Runs one set of ranking tests against both score stores, SQLite and PostgreSQL, by
 * parameterizing the fixture on Backend. A test gets a fresh database, adds scores through
 * ScoreStore and checks that top and countGreater agree: higher scores first, equal ones in
 * storing order, difficulties kept apart. Some tests close the store, change the scores table with
 * plain SQL and open it again, since opening is when the ranking has to catch up with the rows.
 * The last test opens three stores on one PostgreSQL database and adds from many threads at once.
 */
#include "support/server/TestDatabases.h"

#include "server/store/ScoreStore.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <future>
#include <set>
#include <thread>

namespace volandra::server {
namespace {

using testing::Backend;

/// A database of the backend under test, and the store opened on it.
class ScoreStoreTest : public ::testing::TestWithParam<Backend> {
  protected:
    void SetUp() override {
        try {
            database_ = testing::freshDatabase(GetParam(), folder_.path());
        } catch (const std::exception& error) {
            // Returning here leaves store_ null, but googletest does not run the test body after a
            // fatal failure in SetUp.
            FAIL() << error.what();
        }
        store_ = openScoreStore(database_, 2);
    }

    // Leaves out the ids but keeps the order top gave, so comparing with a list checks the ranking
    // as well as the content.
    std::vector<std::pair<std::string, std::int32_t>> table(int difficulty, std::size_t count) {
        std::vector<std::pair<std::string, std::int32_t>> rows;
        for (const auto& entry : store_->top(difficulty, count)) {
            rows.emplace_back(entry.name, entry.score);
        }
        return rows;
    }

    // Members are destroyed in reverse order, so store_ closes its database before folder_ goes.
    testing::TempFolder folder_;
    std::string database_;
    std::unique_ptr<ScoreStore> store_;
};

TEST_P(ScoreStoreTest, RanksBestFirstWithEqualScoresInStoringOrder) {
    store_->add(0, "first", 50);
    store_->add(0, "best", 90);
    store_->add(0, "second", 50);
    store_->add(0, "low", -3);
    store_->add(1, "other table", 1000);

    using Rows = std::vector<std::pair<std::string, std::int32_t>>;
    EXPECT_EQ(table(0, 10), (Rows{{"best", 90}, {"first", 50}, {"second", 50}, {"low", -3}}));
    EXPECT_EQ(table(0, 2), (Rows{{"best", 90}, {"first", 50}}));
    EXPECT_EQ(table(1, 10), (Rows{{"other table", 1000}}));
    EXPECT_TRUE(table(2, 10).empty());

    // Only strictly greater scores count: 90 gives 0, 50 gives 1 (the 90), and 49 gives 3 (the 90
    // and both 50s). The 1000 stored under difficulty 1 must not show in any of them.
    struct Case {
        std::int32_t score;
        std::int64_t greater;
    } cases[] = {{1000, 0}, {90, 0}, {89, 1},        {50, 1},       {49, 3},
                 {-3, 3},   {-4, 4}, {INT32_MIN, 4}, {INT32_MAX, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(store_->countGreater(0, c.score), c.greater) << c.score;
    }
    EXPECT_EQ(store_->countGreater(2, 0), 0);
}

TEST_P(ScoreStoreTest, ExtremeScoresAndConcurrentAddsAreAllKept) {
    store_->add(2, "max", INT32_MAX);
    store_->add(2, "min", INT32_MIN);
    std::vector<std::future<std::int64_t>> adds;
    for (int i = 0; i < 64; ++i) {
        adds.push_back(std::async(std::launch::async, [&, i] {
            std::string name = "player ";
            name += std::to_string(i);
            return store_->add(2, name, i);
        }));
    }
    std::set<std::int64_t> ids;
    for (auto& add : adds) {
        ids.insert(add.get());
    }
    // The set drops duplicates, so 64 entries mean that no two concurrent adds got the same id.
    EXPECT_EQ(ids.size(), 64u);
    // Above 31 lie the 32 scores from 32 to 63, and the maximum.
    EXPECT_EQ(store_->countGreater(2, 31), 1 + 32);
    // The lowest possible score is not greater than itself, which leaves 65 of the 66 rows.
    EXPECT_EQ(store_->countGreater(2, INT32_MIN), 65);
    EXPECT_EQ(store_->top(2, 1).at(0).name, "max");
    EXPECT_EQ(store_->all().size(), 66u);
}

TEST_P(ScoreStoreTest, ModerationDeletesAndRenamesAndReopeningKeepsEverything) {
    const auto junk = store_->add(0, "junk", 500);
    const auto rude = store_->add(0, "rude", 400);
    store_->add(0, "fine", 300);

    // The result tells whether a row with that id was there, so removing it a second time gives
    // false.
    EXPECT_TRUE(store_->remove(junk));
    EXPECT_FALSE(store_->remove(junk));
    EXPECT_TRUE(store_->rename(rude, "polite"));
    EXPECT_FALSE(store_->rename(999999, "nobody"));

    using Rows = std::vector<std::pair<std::string, std::int32_t>>;
    const Rows expected{{"polite", 400}, {"fine", 300}};
    EXPECT_EQ(table(0, 10), expected);
    EXPECT_EQ(store_->countGreater(0, 0), 2);

    // The first store is closed before the next one opens, so the names and counts checked below
    // must come from the database and not from memory.
    store_.reset();
    store_ = openScoreStore(database_, 2);
    EXPECT_EQ(table(0, 10), expected);
    EXPECT_EQ(store_->countGreater(0, 350), 1);
}

/// Stores rows the way an import would: straight into the scores table, past the store.
void insertBehindTheStore(Backend backend, const std::string& database,
                          const std::vector<std::pair<std::string, std::int32_t>>& rows) {
    // One statement serves both backends. SQLite takes $1 and $2 as named parameters and numbers
    // them in order of appearance, so they get the indexes 1 and 2 that the binds below use.
    const char* sql = "INSERT INTO scores (difficulty, name, score) VALUES (1, $1, $2)";
    if (backend == Backend::Sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &insert, nullptr), SQLITE_OK);
        for (const auto& [name, score] : rows) {
            sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 2, score);
            EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
            // A statement that has been stepped must be reset before new values can be bound to
            // it.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_close(db);
        return;
    }
    PGconn* db = PQconnectdb(database.c_str());
    ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
    for (const auto& [name, score] : rows) {
        // The array passed to libpq holds only pointers, so this string has to live until the call
        // returns. The score travels as text, and with no types given the server infers them from
        // the columns.
        const std::string scoreText = std::to_string(score);
        const char* values[] = {name.c_str(), scoreText.c_str()};
        PGresult* result = PQexecParams(db, sql, 2, nullptr, values, nullptr, nullptr, 0);
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << PQerrorMessage(db);
        PQclear(result);
    }
    PQfinish(db);
}

TEST_P(ScoreStoreTest, ScoresStoredByOtherMeansAreRankedOnceReopened) {
    store_->add(1, "served", 40);
    store_.reset();
    std::vector<std::pair<std::string, std::int32_t>> imported{
        {"max", INT32_MAX}, {"min", INT32_MIN}, {"zero", 0}, {"again", 40}, {"minus", -1}};
    for (int i = 0; i < 101; ++i) {  // -50 .. 50, each once, out of order
        // 37 and 101 have no common factor, so the remainder takes each value from 0 to 100 once:
        // i = 1 gives 37 and a score of -13, i = 2 gives 74 and 24, i = 3 gives 10 and -40.
        imported.emplace_back("bulk", i * 37 % 101 - 50);
    }
    insertBehindTheStore(GetParam(), database_, imported);
    store_ = openScoreStore(database_, 2);

    // Every score counted once, whatever its place in the 32-bit range.
    std::vector<std::int32_t> all{40};
    for (const auto& row : imported) {
        all.push_back(row.second);
    }
    for (const std::int32_t probe :
         {INT32_MIN, INT32_MIN + 1, -51, -50, -1, 0, 1, 39, 40, 41, 50, INT32_MAX - 1, INT32_MAX}) {
        // The expected number comes from a plain count over a list of the same scores, independent
        // of the store. A score of 40 occurs three times (served, again and bulk), so the results
        // for 39 and 40 must differ by three.
        const auto greater =
            std::count_if(all.begin(), all.end(), [&](auto s) { return s > probe; });
        EXPECT_EQ(store_->countGreater(1, probe), greater) << probe;
    }
    EXPECT_EQ(table(1, 3), (std::vector<std::pair<std::string, std::int32_t>>{
                               {"max", INT32_MAX}, {"bulk", 50}, {"bulk", 49}}));
    // Adds after the repair keep counting: max, bulk 45 to 50 and the new one.
    store_->add(1, "late", 45);
    EXPECT_EQ(store_->countGreater(1, 44), 1 + 6 + 1);
}

TEST_P(ScoreStoreTest, AScoreSwappedForAnotherByHandIsRankedRightOnceReopened) {
    store_->add(1, "a", 10);
    store_->add(1, "b", 20);
    store_->add(1, "c", 30);
    store_.reset();
    // As many scores as before, so only a look at the scores themselves can tell.
    const std::string sql = "DELETE FROM scores WHERE score = 30";
    if (GetParam() == Backend::Sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    } else {
        PGconn* db = PQconnectdb(database_.c_str());
        ASSERT_EQ(PQstatus(db), CONNECTION_OK) << PQerrorMessage(db);
        PQclear(PQexec(db, sql.c_str()));
        PQfinish(db);
    }
    insertBehindTheStore(GetParam(), database_, {{"d", 5}});
    store_ = openScoreStore(database_, 2);
    // The 30 is gone and a 5 has come in its place: nothing is above 25 and only the 20 is above
    // 15. Counts left from before would still include the 30.
    EXPECT_EQ(store_->countGreater(1, 25), 0);
    EXPECT_EQ(store_->countGreater(1, 15), 1);
    EXPECT_EQ(store_->countGreater(1, 0), 3);
    EXPECT_EQ(table(1, 3),
              (std::vector<std::pair<std::string, std::int32_t>>{{"b", 20}, {"a", 10}, {"d", 5}}));
}

INSTANTIATE_TEST_SUITE_P(Backends, ScoreStoreTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return testing::backendName(info.param); });

}  // namespace
}  // namespace volandra::server

namespace volandra::server {
namespace {

// Several stateless servers on one PostgreSQL database: adds committed by each at the same time
// are all counted, by every server, and in one order.
TEST(PostgresSharedDatabase, ServersAddingTogetherAgreeOnEveryPosition) {
    std::string database;
    try {
        database = testing::freshPostgresDatabase();
    } catch (const std::exception& error) {
        FAIL() << error.what();
    }
    std::vector<std::unique_ptr<ScoreStore>> servers;
    for (int i = 0; i < 3; ++i) {
        servers.push_back(openScoreStore(database, 2));
    }
    std::vector<std::thread> clients;
    // 24 clients with 25 adds each make 600. Four clients in a row cover 0 to 99 once, so all 24
    // cover it six times. As c % 3 picks the server, each one serves 8 clients and gets every
    // score twice.
    for (int c = 0; c < 24; ++c) {
        // The loop variable is captured by value because it changes while the threads are
        // starting.
        clients.emplace_back([&, c] {
            for (int i = 0; i < 25; ++i) {
                // Scores 0..99 from every server, so the same count-tree rows meet.
                servers[static_cast<std::size_t>(c % 3)]->add(1, "s", (c * 25 + i) % 100);
            }
        });
    }
    for (auto& client : clients) {
        client.join();
    }
    // Asked only after all clients are joined, so each add is finished and the servers have to
    // give the same numbers, including for adds made through the others.
    for (const auto& server : servers) {
        for (const std::int32_t probe : {-1, 0, 49, 98, 99}) {
            // 600 adds spread evenly over 0..99: six of each.
            EXPECT_EQ(server->countGreater(1, probe), 6 * (99 - probe)) << probe;
        }
        // The best six are the six adds of 99. Their scores are equal, so rising ids show that
        // ties keep one order on each server.
        const auto best = server->top(1, 6);
        ASSERT_EQ(best.size(), 6u);
        EXPECT_TRUE(std::is_sorted(best.begin(), best.end(),
                                   [](const auto& a, const auto& b) { return a.id < b.id; }));
    }
    EXPECT_EQ(servers[0]->all().size(), 600u);
}

}  // namespace
}  // namespace volandra::server
