/*
 * Checks a name in a single pass: problem has decodeUtf8 take one code point at a time, asks
 * refusal about it and counts it, and stops at the first fault. The index that decodeUtf8 moves is
 * what drives the loop.
 */
#include "common/PlayerName.h"

#include <cstdio>

namespace volandra::PlayerName {

const char* refusal(char32_t c) {
    // Tested before the control range, which also holds "\n" and "\r", so that these two are named
    // as line breaks.
    if (c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029)
        return "a line break";
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return "a control character";
    if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069))
        return "a bidi control";
    if ((c >= 0x200B && c <= 0x200D) || c == 0x2060)
        return "a zero-width character";
    if (c == 0xFEFF)
        return "a byte order mark";
    return nullptr;
}

// The caller must pass an `i` below text.size(), since the lead byte is read unchecked.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t value = 0;
    // The least value that needs this length: C0 AF decodes to 0x2F, below 0x80, and is refused as
    // overlong.
    char32_t smallest = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return std::nullopt;
    }
    if (i + length > text.size())
        return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80)
            return std::nullopt;
        // For C3 A9 this gives (0x03 << 6) | 0x29 = 0xE9.
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    i += length;
    return value;
}

std::optional<std::string> problem(std::string_view name, std::size_t limit) {
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = decodeUtf8(name, i);
        if (!c)
            return "name is not valid UTF-8";
        if (const char* kind = refusal(*c)) {
            char codePoint[16];
            std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(*c));
            return std::string("name holds ") + kind + " (" + codePoint + ")";
        }
        ++codePoints;
    }
    // Counted in code points, not bytes; an empty name passes.
    if (codePoints > limit)
        return "name longer than " + std::to_string(limit) + " characters";
    return std::nullopt;
}

}  // namespace volandra::PlayerName
