/*
 * Gives stores default behaviour to build on, and picks the store for a database string.
 * storeWithoutWaiting() makes a callback add out of a blocking add(), while addAndWait() does the
 * reverse. A store must therefore supply one of the two itself: add() built on addAndWait() over
 * the default storeWithoutWaiting() would recurse without end.
 */
#include "server/store/ScoreStore.h"

#include <algorithm>
#include <future>
#include <stdexcept>

#include "server/store/PostgresScoreStore.h"
#include "server/store/SqliteScoreStore.h"

namespace volandra::server {

void ScoreStore::storeWithoutWaiting(ScoreEntry entry, AddDone done) {
    if (entry.verified) {
        done(0, std::make_exception_ptr(std::runtime_error("this store keeps no verified scores")));
        return;
    }
    std::int64_t id = 0;
    try {
        id = add(entry.difficulty, entry.name, entry.score);
    } catch (...) {
        done(0, std::current_exception());
        return;
    }
    // Called outside the try block, so an exception thrown by `done` itself cannot lead to a
    // second call reporting a failure.
    done(id, nullptr);
}

std::vector<ScoreEntry> ScoreStore::topVerified(int difficulty, std::size_t count) {
    std::vector<ScoreEntry> verified;
    // all() returns a fresh vector that lives as long as the loop, so its entries can be moved
    // from.
    for (ScoreEntry& entry : all()) {
        if (entry.verified && entry.difficulty == difficulty)
            verified.push_back(std::move(entry));
    }
    // all() is by id, so a stable sort keeps equal scores in the order they were stored.
    std::stable_sort(verified.begin(), verified.end(),
                     [](const ScoreEntry& a, const ScoreEntry& b) { return a.score > b.score; });
    if (verified.size() > count)
        verified.resize(count);
    return verified;
}

std::int64_t ScoreStore::countGreaterVerified(int difficulty, std::int32_t score) {
    const std::vector<ScoreEntry> entries = all();
    return std::count_if(entries.begin(), entries.end(), [&](const ScoreEntry& entry) {
        return entry.verified && entry.difficulty == difficulty && entry.score > score;
    });
}

std::int64_t ScoreStore::addAndWait(int difficulty, const std::string& name, std::int32_t score) {
    std::promise<std::int64_t> stored;
    auto future = stored.get_future();
    // Capturing the local promise by reference works because get() below keeps this frame alive
    // until the callback has delivered a result; get() also rethrows the store's error.
    addWithoutWaiting(difficulty, name, score,
                      [&stored](std::int64_t id, std::exception_ptr error) {
                          if (error)
                              stored.set_exception(error);
                          else
                              stored.set_value(id);
                      });
    return future.get();
}

std::unique_ptr<ScoreStore> openScoreStore(const std::string& database, std::size_t connections) {
    // The prefixes are matched case-sensitively, and `connections` has no effect on an SQLite
    // store.
    if (database.starts_with("postgresql://") || database.starts_with("postgres://"))
        return std::make_unique<PostgresScoreStore>(database, connections);
    return std::make_unique<SqliteScoreStore>(database);
}

}  // namespace volandra::server
