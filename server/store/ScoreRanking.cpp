/*
 * Ranks scores in balanced trees, one per difficulty, with a second set holding the verified
 * entries alone. Writers take the lock exclusively and keep both sets in step; readers share it
 * and pick a set by `rows`. insertInto() takes no lock, so its caller must hold it or own the
 * trees outright.
 */
#include "server/store/ScoreRanking.h"

#include <limits>
#include <mutex>

namespace volandra::server {

void ScoreRanking::insertInto(std::array<Tree, 3>& trees, const ScoreEntry& entry) {
    // Scores 500 (id 7), 500 (id 9) and 300 (id 2) become keys (-500, 7), (-500, 9), (-300, 2),
    // already best first. Negating in 64 bits keeps the lowest 32-bit score from overflowing. A
    // difficulty outside 0 to 2 makes at() throw.
    trees.at(static_cast<std::size_t>(entry.difficulty))
        .insert({Key{-static_cast<std::int64_t>(entry.score), entry.id},
                 Stored{entry.name, entry.verified}});
}

void ScoreRanking::rebuild(const std::vector<ScoreEntry>& entries) {
    std::array<Tree, 3> fresh, freshVerified;
    for (const ScoreEntry& entry : entries) {
        insertInto(fresh, entry);
        if (entry.verified)
            insertInto(freshVerified, entry);
    }
    // Locked only for the swaps, since the new trees were built privately. Being declared after
    // them, the lock is released before the old nodes are freed.
    std::unique_lock lock(mutex_);
    trees_.swap(fresh);
    verifiedTrees_.swap(freshVerified);
}

void ScoreRanking::insert(const std::vector<ScoreEntry>& entries) {
    std::unique_lock lock(mutex_);
    for (const ScoreEntry& entry : entries) {
        insertInto(trees_, entry);
        if (entry.verified)
            insertInto(verifiedTrees_, entry);
    }
}

void ScoreRanking::markVerified(const std::vector<ScoreEntry>& entries) {
    std::unique_lock lock(mutex_);
    for (const ScoreEntry& entry : entries) {
        Tree& all = trees_.at(static_cast<std::size_t>(entry.difficulty));
        const auto found = all.find(Key{-static_cast<std::int64_t>(entry.score), entry.id});
        if (found != all.end())
            found->second.verified = true;
        // The caller's entry may still carry verified = false, and insertInto() copies that flag
        // into the tree.
        ScoreEntry verified = entry;
        verified.verified = true;
        insertInto(verifiedTrees_, verified);
    }
}

std::vector<ScoreEntry> ScoreRanking::top(int difficulty, std::size_t count, Rows rows) const {
    std::vector<ScoreEntry> best;
    std::shared_lock lock(mutex_);
    const auto& trees = rows == Rows::Verified ? verifiedTrees_ : trees_;
    const Tree& tree = trees.at(static_cast<std::size_t>(difficulty));
    for (auto it = tree.begin(); it != tree.end() && best.size() < count; ++it) {
        best.push_back(ScoreEntry{it->first.second, difficulty, it->second.name,
                                  static_cast<std::int32_t>(-it->first.first),
                                  it->second.verified});
    }
    return best;
}

std::int64_t ScoreRanking::countGreater(int difficulty, std::int32_t score, Rows rows) const {
    // Every key below (-score, smallest id) belongs to a strictly greater score.
    const Key bound{-static_cast<std::int64_t>(score), std::numeric_limits<std::int64_t>::min()};
    std::shared_lock lock(mutex_);
    const auto& trees = rows == Rows::Verified ? verifiedTrees_ : trees_;
    // For scores 700, 500, 500, 300 and a `score` of 500, only (-700, id) sorts below the bound,
    // so the result is 1.
    return static_cast<std::int64_t>(
        trees.at(static_cast<std::size_t>(difficulty)).order_of_key(bound));
}

}  // namespace volandra::server
