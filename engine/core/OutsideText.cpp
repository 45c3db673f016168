/*
 * Turns bytes that may not be valid UTF-8 into text for a label or a log line. Both converters
 * walk the input alike: measure the sequence at the current byte, step over a single byte when the
 * length is 0, otherwise decode the code point and either copy or substitute it. Decoding checks
 * nothing itself, so it depends on that measurement having succeeded.
 */
#include "engine/core/OutsideText.h"

#include <cstdio>

namespace engine {

namespace {

/// The code point of the valid UTF-8 sequence of `length` bytes at `text[i]`.
char32_t decode(std::string_view text, std::size_t i, std::size_t length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    if (length == 1)
        return byte(0);
    // The shift leaves the lead byte's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2
    // 82 AC gives 2, then 0x82, then 0x20AC.
    char32_t codePoint = byte(0) & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k)
        codePoint = (codePoint << 6) | (byte(k) & 0x3F);
    return codePoint;
}

std::string hex(const char* format, unsigned value) {
    char text[16];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

}  // namespace

std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Read without a bounds check, so `i` must be below `text.size()`.
    const unsigned char b0 = byte(i);
    std::size_t length = 0;
    unsigned char lowest = 0x80, highest = 0xBF;  // allowed range of the second byte
    if (b0 < 0x80)
        return 1;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        // After E0, a second byte below A0 would be an overlong form of something under U+0800;
        // after ED, one above 9F would be a surrogate.
        if (b0 == 0xE0)
            lowest = 0xA0;
        if (b0 == 0xED)
            highest = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0)
            lowest = 0x90;
        if (b0 == 0xF4)
            highest = 0x8F;
    } else {
        return 0;
    }
    // Must precede the reads below, which would run past the end of a cut-off sequence.
    if (i + length > text.size())
        return 0;
    if (byte(i + 1) < lowest || byte(i + 1) > highest)
        return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    }
    return length;
}

bool isHiddenCodePoint(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
           (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF;
}

std::string shownInLabel(std::string_view text, std::size_t maxCodePoints) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
    std::string shown;
    std::size_t kept = 0;
    // `kept` also grows on `continue`, so each bad byte uses up one of the allowed code points.
    for (std::size_t i = 0; i < text.size() && kept < maxCodePoints; ++kept) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            shown += kReplacement;
            ++i;
            continue;
        }
        const char32_t c = decode(text, i, length);
        if (isHiddenCodePoint(c) && c != '\t' && c != '\n' && c != '\r')
            shown += kReplacement;
        else
            shown.append(text, i, length);
        i += length;
    }
    return shown;
}

std::string escapedForLog(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        if (length == 0) {
            // Where char is signed, the cast keeps 0xFF from widening to ffffffff.
            escaped += hex("\\x%02x", static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        const char32_t c = decode(text, i, length);
        // Doubled so that a received backslash followed by n stays distinct from an escaped line
        // feed.
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\r')
            escaped += "\\r";
        else if (isHiddenCodePoint(c))
            escaped += hex(c < 0x100 ? "\\x%02x" : "\\u%04x", static_cast<unsigned>(c));
        else
            escaped.append(text, i, length);
        i += length;
    }
    return escaped;
}

}  // namespace engine
