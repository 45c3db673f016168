/*
 * Builds the score table's addresses, requests and answer lines, and parses the score, difficulty
 * and table path back out of text. A signed request formats its score once with scoreText, then
 * both hashes and sends that text, so the receiver can recompute the check value from what
 * arrived. The functions keep no state and report unusable input as nothing.
 */
#include "common/ScoreProtocol.h"

#include <charconv>

#include "common/Md5.h"

namespace volandra::ScoreProtocol {

std::string_view difficultyName(std::int32_t difficulty) {
    if (difficulty == kEasy)
        return "Easy";
    if (difficulty == kMedium)
        return "Medium";
    return "Hard";
}

std::string_view tablePath(std::int32_t difficulty) {
    if (difficulty == kEasy)
        return kTablePathEasy;
    if (difficulty == kMedium)
        return kTablePathMedium;
    return kTablePathHard;
}

// The inverse of tablePath for the codes 0 to 2; an unknown path gives nothing, where tablePath
// sends an unknown code to hard's table.
std::optional<std::int32_t> tableDifficulty(std::string_view path) {
    if (path == kTablePathEasy)
        return kEasy;
    if (path == kTablePathMedium)
        return kMedium;
    if (path == kTablePathHard)
        return kHard;
    return std::nullopt;
}

std::string scoreText(std::int32_t score) {
    return std::to_string(score);
}

std::optional<std::int32_t> parseScoreText(std::string_view text) {
    const std::size_t digitsFrom = (!text.empty() && text[0] == '-') ? 1 : 0;
    // Catches both the empty text (0 == 0) and a lone "-" (1 == 1), so text[digitsFrom] below
    // exists.
    if (text.size() == digitsFrom)
        return std::nullopt;
    for (std::size_t i = digitsFrom; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
    }
    // A leading zero or "-0" would be a second text for a score that a check value already
    // signed under its first.
    if (text[digitsFrom] == '0' && (text.size() > digitsFrom + 1 || digitsFrom == 1))
        return std::nullopt;
    std::int32_t value = 0;
    // The digits are known to be good by now, so what can still fail is the range: "2147483648" is
    // refused, while "-2147483648" is read whole with its sign.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<std::int32_t> parseDifficultyText(std::string_view text) {
    // The length test refuses "00" and "01", which keeps one text per difficulty.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '2')
        return text[0] - '0';
    return std::nullopt;
}

std::string addCheckValue(std::string_view name, std::string_view scoreText, std::string_view key) {
    // The parameter scoreText hides the function of that name: the caller hands in text already
    // formatted.
    std::string hashed(name);
    hashed.append(scoreText).append(key);
    return md5Hex(hashed);
}

std::string positionCheckValue(std::string_view scoreText, std::string_view key) {
    std::string hashed(scoreText);
    hashed.append(key);
    return md5Hex(hashed);
}

std::string escapeName(std::string_view name) {
    // "+" and "%" must stay in this list, as the escaping itself uses them: "A+B é" becomes
    // "A%2bB+%c3%a9", where the bare "+" is the space.
    static constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(name.size());
    for (const char c : name) {
        // A plain char may be signed; the unsigned value keeps bytes from 0x80 up out of the
        // negative, so that the shift below gives a valid index into kHex.
        const auto byte = static_cast<unsigned char>(c);
        if (c == ' ') {
            escaped.push_back('+');
        } else if (byte < 0x20 || byte > 0x7E || kReserved.find(c) != std::string_view::npos) {
            escaped.push_back('%');
            escaped.push_back(kHex[byte >> 4]);
            escaped.push_back(kHex[byte & 0x0f]);
        } else {
            escaped.push_back(c);
        }
    }
    return escaped;
}

namespace {

/// "&score=S&diff=D&hash=H", the tail both signed requests share.
std::string rankedFields(const std::string& score, std::int32_t difficulty,
                         const std::string& hash) {
    // Takes the score as text, so that the very characters that were hashed are sent. Score 50 on
    // medium gives "&score=50&diff=1&hash=" and the digest.
    std::string fields;
    fields.append("&").append(kScoreField).append("=").append(score);
    fields.append("&").append(kDifficultyField).append("=").append(std::to_string(difficulty));
    fields.append("&").append(kHashField).append("=").append(hash);
    return fields;
}

}  // namespace

std::string addRequest(std::string_view address, std::string_view name, std::int32_t score,
                       std::int32_t difficulty, std::string_view key) {
    const std::string text = scoreText(score);
    std::string request(address);
    request.append(kNameField).append("=").append(escapeName(name));
    // The check value covers the raw name, while the query carries the escaped one; a receiver has
    // to undo the escaping before it compares.
    return request + rankedFields(text, difficulty, addCheckValue(name, text, key));
}

std::string replayRequest(std::string_view address, std::string_view name, std::int32_t score,
                          std::int32_t difficulty, std::string_view key) {
    // Only the address differs from an add; sending the replay as the body is left to the caller.
    return addRequest(address, name, score, difficulty, key);
}

std::string positionRequest(std::string_view address, std::int32_t score, std::int32_t difficulty,
                            std::string_view key) {
    const std::string text = scoreText(score);
    return std::string(address) + rankedFields(text, difficulty, positionCheckValue(text, key));
}

std::string addAddress(std::string_view base) {
    // kAddPath opens with a slash, so a base that ends in one would give two. The same holds for
    // the addresses below.
    return std::string(base).append(kAddPath).append("?");
}

std::string positionAddress(std::string_view base) {
    return std::string(base).append(kPositionPath).append("?");
}

std::string replayAddress(std::string_view base) {
    return std::string(base).append(kReplayPath).append("?");
}

std::string tableAddress(std::string_view base, std::int32_t difficulty) {
    return std::string(base).append(tablePath(difficulty));
}

std::string tableLine(std::string_view name, std::int32_t score) {
    // The name goes in unescaped, so it must hold no tab or line break; PlayerName::problem
    // refuses both.
    return std::string(name).append("\t").append(scoreText(score)).append("\n");
}

}  // namespace volandra::ScoreProtocol
