#include "server/store/ScoreStore.h"

#include <future>

#include "server/store/PostgresScoreStore.h"
#include "server/store/SqliteScoreStore.h"

namespace volandra::server {

void ScoreStore::addWithoutWaiting(int difficulty, std::string name, std::int32_t score,
                                   AddDone done) {
    std::int64_t id = 0;
    try {
        id = add(difficulty, name, score);
    } catch (...) {
        done(0, std::current_exception());
        return;
    }
    done(id, nullptr);
}

std::int64_t ScoreStore::addAndWait(int difficulty, const std::string& name, std::int32_t score) {
    std::promise<std::int64_t> stored;
    auto future = stored.get_future();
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
    if (database.starts_with("postgresql://") || database.starts_with("postgres://"))
        return std::make_unique<PostgresScoreStore>(database, connections);
    return std::make_unique<SqliteScoreStore>(database);
}

}  // namespace volandra::server
