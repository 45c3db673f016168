#include "server/ScoreStore.h"
#include "server/PostgresScoreStore.h"
#include "server/SqliteScoreStore.h"

namespace volandra::server {

std::unique_ptr<ScoreStore> openScoreStore(const std::string& database, std::size_t connections) {
    if (database.starts_with("postgresql://") || database.starts_with("postgres://")) {
        return std::make_unique<PostgresScoreStore>(database, connections);
    }
    return std::make_unique<SqliteScoreStore>(database);
}

}  // namespace volandra::server
