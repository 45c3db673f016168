#include "server/protocol/ScoreRules.h"

namespace volandra::server::ScoreRules {

namespace {

/// Decodes one UTF-8 sequence at `text[i]`, advancing `i`; nothing for a malformed, overlong or
/// surrogate sequence or one beyond U+10FFFF.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    char32_t value = 0;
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
        value = (value << 6) | (byte(i + k) & 0x3F);
    }
    if (value < smallest || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    i += length;
    return value;
}

bool breaksLines(char32_t c) {
    // C0 and C1 controls (tab excepted: the client splits a line at its last tab), DEL, and the
    // Unicode line and paragraph separators, any of which would break a table line for a reader.
    return (c < 0x20 && c != U'\t') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

}  // namespace

std::optional<std::string> nameProblem(std::string_view name, std::size_t limit) {
    std::size_t codePoints = 0;
    for (std::size_t i = 0; i < name.size();) {
        const auto c = decodeUtf8(name, i);
        if (!c)
            return "name is not valid UTF-8";
        if (breaksLines(*c))
            return "name holds a line break or control character";
        ++codePoints;
    }
    if (codePoints > limit)
        return "name longer than " + std::to_string(limit) + " characters";
    return std::nullopt;
}

}  // namespace volandra::server::ScoreRules
