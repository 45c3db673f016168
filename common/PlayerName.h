#pragma once
// What a player's name may hold: the one rule that the game's name field and the score server
// both keep, so that the field never takes what the server would refuse. A name is UTF-8 text
// without control characters (C0, DEL, C1), the line and paragraph separators, the bidi controls
// (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069), the zero-width characters (U+200B-U+200D,
// U+2060) and the byte order mark (U+FEFF): each of them would break a table line, or make a
// stored name show as another one. Standard library only.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace volandra::PlayerName {

/// What kind of character `c` is when a name may not hold it ("a control character", "a bidi
/// control", ...), or nullptr when it may.
const char* refusal(char32_t c);

/// The code point of the UTF-8 sequence at `text[i]`, moving `i` past it; nothing (and `i`
/// unmoved) for a malformed, overlong or surrogate sequence or one beyond U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& i);

/// Why `name` cannot be a player's name (not UTF-8, a refused character, longer than `limit`
/// code points), or nothing when it can.
std::optional<std::string> problem(std::string_view name, std::size_t limit);

}  // namespace volandra::PlayerName
