/*
 * Turns the text after a flag into a number or a size, or throws. The three number readers leave
 * the parsing to the standard library, then accept the result only if the whole text was used; its
 * exceptions are swallowed so that bad text and values out of range end in the same UsageError.
 * pixelSize() checks the digits itself before it converts.
 */
#include "cli/FlagValues.h"

#include <cmath>
#include <exception>

namespace volandra::cli {

double number(const std::string& flag, const std::string& text, double min, double max) {
    try {
        std::size_t used = 0;
        const double parsed = std::stod(text, &used);
        // For "12abc" stod stops after 2 of 5 characters, so the text is refused. It also reads
        // "inf" and "nan", which isfinite keeps out.
        if (used == text.size() && std::isfinite(parsed) && parsed >= min && parsed <= max)
            return parsed;
    } catch (const std::exception&) {
    }
    throw UsageError(flag + " needs a number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", got \"" + text + "\"");
}

std::int64_t integer(const std::string& flag, const std::string& text, std::int64_t min,
                     std::int64_t max) {
    try {
        std::size_t used = 0;
        const long long parsed = std::stoll(text, &used);
        if (used == text.size() && parsed >= min && parsed <= max)
            return parsed;
    } catch (const std::exception&) {
    }
    throw UsageError(flag + " needs a whole number from " + std::to_string(min) + " to " +
                     std::to_string(max) + ", got \"" + text + "\"");
}

std::uint64_t nonNegativeInteger(const std::string& flag, const std::string& text) {
    try {
        std::size_t used = 0;
        // stoull would take "-1" and wrap it round to the largest value, so a leading minus is
        // turned away before the call.
        if (!text.empty() && text[0] != '-') {
            const unsigned long long parsed = std::stoull(text, &used);
            if (used == text.size())
                return parsed;
        }
    } catch (const std::exception&) {
    }
    throw UsageError(flag + " needs a non-negative whole number, got \"" + text + "\"");
}

std::pair<int, int> pixelSize(const std::string& flag, const std::string& text, int maxSide) {
    auto part = [&](const std::string& piece) {
        // At most five digits keep stoi from overflowing. In "10x20x30" the second piece is
        // "20x30", and its 'x' fails the digit test.
        if (piece.empty() || piece.size() > 5 ||
            piece.find_first_not_of("0123456789") != std::string::npos) {
            throw UsageError(flag + " needs WIDTHxHEIGHT in pixels, got \"" + text + "\"");
        }
        const int value = std::stoi(piece);
        if (value < 1 || value > maxSide)
            throw UsageError(flag + " sizes go from 1 to " + std::to_string(maxSide) +
                             " pixels, got \"" + text + "\"");
        return value;
    };
    const auto x = text.find('x');
    if (x == std::string::npos)
        throw UsageError(flag + " needs WIDTHxHEIGHT in pixels, got \"" + text + "\"");
    return {part(text.substr(0, x)), part(text.substr(x + 1))};
}

}  // namespace volandra::cli
