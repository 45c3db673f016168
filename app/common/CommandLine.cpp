/*
 * Walks the argument words with one cursor, next_, which starts past the program name. A caller
 * loops while done() is false, takes a flag, then asks for its value through the reader of the
 * right type. The typed readers fetch their text through value(), so each consumes exactly one
 * word, and they accept it only if the whole word converts.
 */
#include "app/common/CommandLine.h"

#include <cmath>
#include <limits>

namespace volandra::app {

CommandLine::CommandLine(int argc, char** argv) : args_(argv, argv + argc) {}

std::string CommandLine::flag() {
    // The cursor moves before the word is checked. With no word left, at() throws
    // std::out_of_range and not a CommandLineError, so done() has to be tested first.
    const std::string& word = args_.at(next_++);
    // The size test refuses a bare "--", which has the prefix but no name.
    if (word.rfind("--", 0) != 0 || word.size() < 3) {
        throw CommandLineError("unexpected argument \"" + word + "\" (see --help)");
    }
    return word;
}

std::string CommandLine::value(const std::string& flag) {
    if (done())
        throw CommandLineError(flag + " needs a value");
    return args_[next_++];
}

double CommandLine::number(const std::string& flag, double min, double max) {
    const std::string text = value(flag);
    try {
        std::size_t used = 0;
        const double parsed = std::stod(text, &used);
        // Comparing used with the length refuses trailing text: "12px" converts to 12 but uses
        // only 2 of 4 characters. isfinite() is needed because stod also reads "inf" and "nan".
        if (used == text.size() && std::isfinite(parsed) && parsed >= min && parsed <= max) {
            return parsed;
        }
    } catch (const std::exception&) {
    }
    throw CommandLineError(flag + " needs a number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", got \"" + text + "\"");
}

std::int64_t CommandLine::integer(const std::string& flag, std::int64_t min, std::int64_t max) {
    const std::string text = value(flag);
    try {
        std::size_t used = 0;
        const long long parsed = std::stoll(text, &used);
        if (used == text.size() && parsed >= min && parsed <= max)
            return parsed;
    } catch (const std::exception&) {
    }
    throw CommandLineError(flag + " needs a whole number from " + std::to_string(min) + " to " +
                           std::to_string(max) + ", got \"" + text + "\"");
}

std::uint64_t CommandLine::seed(const std::string& flag) {
    const std::string text = value(flag);
    try {
        std::size_t used = 0;
        // stoull accepts a minus sign and wraps the result to a huge number, so a leading one is
        // refused before converting.
        if (!text.empty() && text[0] != '-') {
            const unsigned long long parsed = std::stoull(text, &used);
            if (used == text.size())
                return parsed;
        }
    } catch (const std::exception&) {
    }
    throw CommandLineError(flag + " needs a non-negative whole number, got \"" + text + "\"");
}

std::pair<int, int> parseScreenSize(const std::string& text) {
    const auto x = text.find('x');
    auto part = [&](const std::string& piece) {
        // At most five digits reach stoi, so its largest input is 99999 and it can't overflow. The
        // digit test also refuses a second 'x': "10x20x30" leaves "20x30" as the height.
        if (piece.empty() || piece.size() > 5 ||
            piece.find_first_not_of("0123456789") != std::string::npos) {
            throw CommandLineError("--screen needs WIDTHxHEIGHT in pixels, got \"" + text + "\"");
        }
        const int value = std::stoi(piece);
        if (value < 1 || value > 16384) {
            throw CommandLineError("--screen sizes go from 1 to 16384 pixels, got \"" + text +
                                   "\"");
        }
        return value;
    };
    if (x == std::string::npos) {
        throw CommandLineError("--screen needs WIDTHxHEIGHT in pixels, got \"" + text + "\"");
    }
    return {part(text.substr(0, x)), part(text.substr(x + 1))};
}

}  // namespace volandra::app
