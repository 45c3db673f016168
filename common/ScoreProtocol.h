#pragma once
// The online score table's wire protocol, the one place both ends take it from: the game's
// score client builds its requests here and the score server reads them here, so the two cannot
// drift apart.
//
// Three GET requests over a base address (scheme and host, no trailing slash):
//   add       base + kAddPath + "?" + "name=" N + "&score=" S + "&diff=" D + "&hash=" H
//             with H = addCheckValue(name, S, key) and N = escapeName(name)
//   table     base + tablePath(D), no query
//   position  base + kPositionPath + "?" + "&score=" S + "&diff=" D + "&hash=" H
//             with H = positionCheckValue(S, key): the query starts with "&", giving "?&"
//   replay    POST base + kReplayPath + "?" + the add's query (name, score, diff, hash), whose
//             body is the match's replay (docs/REPLAY.md), of kReplayContentType, at most
//             kMaxReplayBytes; the server plays it again and stores the score only when the
//             replay reaches it (200, body S + "\n"; 409 with the replayed score; 400 why)
// S is always scoreText(score): a check value covers the text, so there is exactly one text per
// score. A table answer is one line per entry, name + "\t" + S + "\n", in order of standing; a
// position answer is the position in decimal; an add's answer has no body.
//
// Standard library and common/Md5 only: the browser's build and the server link it without the
// engine.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace volandra::ScoreProtocol {

// Difficulty codes, as the game stores them and as "diff" carries them.
inline constexpr std::int32_t kEasy = 0;
inline constexpr std::int32_t kMedium = 1;
inline constexpr std::int32_t kHard = 2;

/// "Easy" for 0, "Medium" for 1, "Hard" for any other code (the game treats every other stored
/// value as hard).
std::string_view difficultyName(std::int32_t difficulty);

// Request paths.
inline constexpr std::string_view kAddPath = "/scores/addscore.php";
inline constexpr std::string_view kPositionPath = "/scores/myposition.php";
inline constexpr std::string_view kTablePathEasy = "/scores/display_easy.php";
inline constexpr std::string_view kTablePathMedium = "/scores/display_medium.php";
inline constexpr std::string_view kTablePathHard = "/scores/display.php";
inline constexpr std::string_view kReplayPath = "/scores/replay.php";

// The replay request's body.
inline constexpr std::string_view kReplayContentType = "application/octet-stream";
inline constexpr std::size_t kMaxReplayBytes = 256 * 1024;

// Every answer of the game's own server to a /scores/ request says whether it plays replays
// again: kReplaysAccepted (beside the plain add) or kReplaysRequired (the add refused). A server
// whose answers lack the field knows no replays.
inline constexpr std::string_view kReplaysHeader = "Volandra-Replays";
inline constexpr std::string_view kReplaysAccepted = "accepted";
inline constexpr std::string_view kReplaysRequired = "required";

/// The table path of `difficulty`: easy's for 0, medium's for 1, hard's for any other code.
std::string_view tablePath(std::int32_t difficulty);
/// The difficulty whose table `path` is, or nothing for any other path.
std::optional<std::int32_t> tableDifficulty(std::string_view path);

// Query fields, in the order the requests carry them.
inline constexpr std::string_view kNameField = "name";
inline constexpr std::string_view kScoreField = "score";
inline constexpr std::string_view kDifficultyField = "diff";
inline constexpr std::string_view kHashField = "hash";

/// The one text of `score`: decimal, no grouping, "-" only before a negative value.
std::string scoreText(std::int32_t score);
/// The score whose scoreText is exactly `text`, or nothing ("007", "-0", "+5", " 5" and values
/// beyond 32 bits are no score's text).
std::optional<std::int32_t> parseScoreText(std::string_view text);
/// The difficulty 0, 1 or 2 written as that single digit, or nothing.
std::optional<std::int32_t> parseDifficultyText(std::string_view text);

/// The add request's check value: MD5 of the name as typed (not escaped), then the score's
/// text, then the shared key, with no separators.
std::string addCheckValue(std::string_view name, std::string_view scoreText, std::string_view key);
/// The position request's check value: MD5 of the score's text, then the shared key.
std::string positionCheckValue(std::string_view scoreText, std::string_view key);

/// The name as the add request carries it: its UTF-8 bytes with a space as "+", and bytes below
/// 0x20 or above 0x7E and the characters @&;:<>=?"'/\!#%+$,{}|^[]` as "%" and two lowercase
/// hexadecimal digits; every other byte unchanged.
std::string escapeName(std::string_view name);

/// The add request for `name`, `score` and `difficulty` after `address`, which ends with its
/// "?" (the client's addScoreURL).
std::string addRequest(std::string_view address, std::string_view name, std::int32_t score,
                       std::int32_t difficulty, std::string_view key);
/// The replay request for `name`, `score` and `difficulty` after `address`, which ends with its
/// "?": the add request's very query.
std::string replayRequest(std::string_view address, std::string_view name, std::int32_t score,
                          std::int32_t difficulty, std::string_view key);
/// The position request for `score` and `difficulty` after `address`, which ends with its "?"
/// (the client's myPositionURL).
std::string positionRequest(std::string_view address, std::int32_t score, std::int32_t difficulty,
                            std::string_view key);

/// The default addresses over `base`; the add and position ones end with their "?".
std::string addAddress(std::string_view base);
std::string positionAddress(std::string_view base);
std::string replayAddress(std::string_view base);
std::string tableAddress(std::string_view base, std::int32_t difficulty);

/// One entry line of a table answer: name, tab, scoreText, "\n".
std::string tableLine(std::string_view name, std::int32_t score);

}  // namespace volandra::ScoreProtocol
