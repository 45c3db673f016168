#pragma once

#include "ClientEscaping.h"

#include "common/Md5.h"

#include <cstdint>
#include <string>

namespace volandra::server::testing {

/// The add request the game sends for `name`, `score` and `difficulty`, signed with `key`.
inline std::string addTarget(const std::string& key, const std::string& name, std::int32_t score,
                             int difficulty) {
    const std::string scoreText = std::to_string(score);
    return "/scores/addscore.php?name=" + escapeLikeClient(name) + "&score=" + scoreText +
           "&diff=" + std::to_string(difficulty) + "&hash=" + md5Hex(name + scoreText + key);
}

/// The position request the game sends for `score` and `difficulty`, signed with `key`.
inline std::string positionTarget(const std::string& key, std::int32_t score, int difficulty) {
    const std::string scoreText = std::to_string(score);
    return "/scores/myposition.php?&score=" + scoreText + "&diff=" + std::to_string(difficulty) +
           "&hash=" + md5Hex(scoreText + key);
}

/// The table address of `difficulty`.
inline const char* tablePath(int difficulty) {
    return difficulty == 0   ? "/scores/display_easy.php"
           : difficulty == 1 ? "/scores/display_medium.php"
                             : "/scores/display.php";
}

}  // namespace volandra::server::testing
