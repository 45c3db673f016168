#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace volandra::server {

/// The checks a sent name, score and difficulty must pass before anything is stored or ranked.
namespace ScoreRules {

/// Why `name` cannot be stored (not UTF-8, longer than `limit` code points, or holding a line
/// break or a control character other than tab), or nothing when it is fine.
std::optional<std::string> nameProblem(std::string_view name, std::size_t limit);

/// The value of `text` when it is a 32-bit signed integer written as the game writes it: an
/// optional "-" and decimal digits, with no leading zero and no "-0".
std::optional<std::int32_t> parseScore(std::string_view text);

/// The difficulty 0, 1 or 2 written as that single digit, or nothing.
std::optional<int> parseDifficulty(std::string_view text);

}  // namespace ScoreRules

}  // namespace volandra::server
