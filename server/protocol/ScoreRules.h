#pragma once
// The check a sent name must pass before it is stored or a moderator renames an entry to it.
// (The score's and the difficulty's texts are the protocol's own: common/ScoreProtocol.h.)
// Pure functions, any thread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace volandra::server {

namespace ScoreRules {

/// Why `name` cannot be stored (not UTF-8, longer than `limit` code points, or holding a line
/// break or a control character other than tab), or nothing when it is fine.
std::optional<std::string> nameProblem(std::string_view name, std::size_t limit);

}  // namespace ScoreRules

}  // namespace volandra::server
