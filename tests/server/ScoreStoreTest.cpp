/*
 * Runs the same checks on the score store against SQLite and PostgreSQL, so both must rank, count,
 * delete and rename alike. SetUp picks the database and opens a store on it before a test body
 * runs, and the expected rows and totals hold only if that database starts without scores. Ranking
 * checks read through table(), which keeps just name and score, so no id has to be predicted.
 */
#include "TestDatabases.h"

#include "server/ScoreStore.h"

#include <gtest/gtest.h>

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
            database_ = GetParam() == Backend::Sqlite ? (folder_.path() / "scores.db").string()
                                                      : testing::freshPostgresDatabase();
        } catch (const std::exception& error) {
            // FAIL() returns from SetUp with store_ still null; googletest then skips the test
            // body, which would dereference it.
            FAIL() << error.what();
        }
        store_ = openScoreStore(database_, 2);
    }

    std::vector<std::pair<std::string, std::int32_t>> table(int difficulty, std::size_t count) {
        std::vector<std::pair<std::string, std::int32_t>> rows;
        for (const auto& entry : store_->top(difficulty, count)) {
            rows.emplace_back(entry.name, entry.score);
        }
        return rows;
    }

    // Members are destroyed in reverse order, so the store goes before the folder that holds its
    // SQLite file.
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

    // The count is strict and per difficulty: for 50 only 90 is greater, the two equal rows not
    // counting, while 49 gives 3 (90, 50, 50). The 1000 under difficulty 1 never adds to it.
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
        // `i` is copied because the loop changes it while earlier adds are still running.
        adds.push_back(std::async(std::launch::async, [&, i] {
            std::string name = "player ";
            name += std::to_string(i);
            return store_->add(2, name, i);
        }));
    }
    std::set<std::int64_t> ids;
    for (auto& add : adds) {
        // A repeated id would collapse in the set and leave fewer than 64; get() also rethrows
        // whatever an add threw.
        ids.insert(add.get());
    }
    EXPECT_EQ(ids.size(), 64u);
    // Scores 32 to 63 make 32 rows, and "max" is one more.
    EXPECT_EQ(store_->countGreater(2, 31), 1 + 32);
    EXPECT_EQ(store_->countGreater(2, INT32_MIN), 65);
    EXPECT_EQ(store_->top(2, 1).at(0).name, "max");
    EXPECT_EQ(store_->all().size(), 66u);
}

TEST_P(ScoreStoreTest, ModerationDeletesAndRenamesAndReopeningKeepsEverything) {
    const auto junk = store_->add(0, "junk", 500);
    const auto rude = store_->add(0, "rude", 400);
    store_->add(0, "fine", 300);

    EXPECT_TRUE(store_->remove(junk));
    EXPECT_FALSE(store_->remove(junk));
    EXPECT_TRUE(store_->rename(rude, "polite"));
    EXPECT_FALSE(store_->rename(999999, "nobody"));

    using Rows = std::vector<std::pair<std::string, std::int32_t>>;
    const Rows expected{{"polite", 400}, {"fine", 300}};
    EXPECT_EQ(table(0, 10), expected);
    EXPECT_EQ(store_->countGreater(0, 0), 2);

    // Assigning the new store directly would open it while the old one was still open, so this
    // would not be a reopening.
    store_.reset();
    store_ = openScoreStore(database_, 2);
    EXPECT_EQ(table(0, 10), expected);
    EXPECT_EQ(store_->countGreater(0, 350), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, ScoreStoreTest,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return testing::backendName(info.param); });

}  // namespace
}  // namespace volandra::server
