#include "server/store/ScoreRanking.h"

#include <limits>
#include <mutex>

namespace volandra::server {

void ScoreRanking::insertInto(std::array<Tree, 3>& trees, const ScoreEntry& entry) {
    trees.at(static_cast<std::size_t>(entry.difficulty))
        .insert({Key{-static_cast<std::int64_t>(entry.score), entry.id}, entry.name});
}

void ScoreRanking::rebuild(const std::vector<ScoreEntry>& entries) {
    std::array<Tree, 3> fresh;
    for (const ScoreEntry& entry : entries)
        insertInto(fresh, entry);
    std::unique_lock lock(mutex_);
    trees_.swap(fresh);
}

void ScoreRanking::insert(const std::vector<ScoreEntry>& entries) {
    std::unique_lock lock(mutex_);
    for (const ScoreEntry& entry : entries)
        insertInto(trees_, entry);
}

std::vector<ScoreEntry> ScoreRanking::top(int difficulty, std::size_t count) const {
    std::vector<ScoreEntry> best;
    std::shared_lock lock(mutex_);
    const Tree& tree = trees_.at(static_cast<std::size_t>(difficulty));
    for (auto it = tree.begin(); it != tree.end() && best.size() < count; ++it) {
        best.push_back(ScoreEntry{it->first.second, difficulty, it->second,
                                  static_cast<std::int32_t>(-it->first.first)});
    }
    return best;
}

std::int64_t ScoreRanking::countGreater(int difficulty, std::int32_t score) const {
    // Every key below (-score, smallest id) belongs to a strictly greater score.
    const Key bound{-static_cast<std::int64_t>(score), std::numeric_limits<std::int64_t>::min()};
    std::shared_lock lock(mutex_);
    return static_cast<std::int64_t>(
        trees_.at(static_cast<std::size_t>(difficulty)).order_of_key(bound));
}

}  // namespace volandra::server
