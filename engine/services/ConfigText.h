#pragma once
// What the line-based files of the programs share (the settings; the game reads its own files of
// the same form with it).

#include <string>

namespace engine {

/// `text` without the spaces, tabs and carriage returns at either end.
inline std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

}  // namespace engine
