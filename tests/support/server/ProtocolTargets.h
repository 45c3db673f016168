#pragma once
// Request targets (path and query, as a client sends them to the server) built by the score
// protocol itself, as the game's client builds its requests.

#include <cstdint>
#include <string>

#include "common/ScoreProtocol.h"

namespace volandra::server::testing {

/// The add request the game sends for `name`, `score` and `difficulty`, signed with `key`.
inline std::string addTarget(const std::string& key, const std::string& name, std::int32_t score,
                             int difficulty) {
    return ScoreProtocol::addRequest(ScoreProtocol::addAddress(""), name, score, difficulty, key);
}

/// The position request the game sends for `score` and `difficulty`, signed with `key`.
inline std::string positionTarget(const std::string& key, std::int32_t score, int difficulty) {
    return ScoreProtocol::positionRequest(ScoreProtocol::positionAddress(""), score, difficulty,
                                          key);
}

/// The table address of `difficulty`.
inline std::string tablePath(int difficulty) {
    return ScoreProtocol::tableAddress("", difficulty);
}

}  // namespace volandra::server::testing
