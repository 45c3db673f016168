/*
 * Turns a configuration file into name and value pairs in file order, each with its line number,
 * or throws UsageError at the first line that is not one. The whole text is read at once under a
 * size cap, then cut at line breaks and trimmed. Only the characters of a name are checked, so an
 * unknown setting passes here.
 */
#include "server/ConfigFile.h"

#include <algorithm>

#include "cli/UsageError.h"
#include "common/RegularFile.h"

namespace volandra::server {

namespace {

/// Far more than every setting written out with a comment each.
constexpr std::uint64_t kLongestConfigFile = 64 * 1024;

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    // A carriage return counts as blank at the end only: "threads = 4\r" from a CRLF file gives
    // "threads = 4".
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool isNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
}

}  // namespace

std::string configLineName(const std::string& path, std::size_t number) {
    return path + ":" + std::to_string(number);
}

std::vector<ConfigLine> readConfigFile(const std::string& path) {
    const FileRead file = readRegularFile(path, {"configuration file", kLongestConfigFile});
    if (!file.ok())
        throw cli::UsageError(file.error);
    std::vector<ConfigLine> lines;
    std::size_t start = 0;
    for (std::size_t number = 1; start < file.text.size(); ++number) {
        std::size_t end = file.text.find('\n', start);
        if (end == std::string::npos)
            end = file.text.size();
        const std::string line = trimmed(file.text.substr(start, end - start));
        // When the last line has no break, this puts `start` past the size, which ends the loop.
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        // The first '=' splits, so "db = a=b" has the value "a=b". Without one, `equals` is npos
        // and the name is the whole line.
        const std::size_t equals = line.find('=');
        const std::string name = trimmed(line.substr(0, equals));
        const bool wellNamed =
            !name.empty() && std::all_of(name.begin(), name.end(), isNameCharacter);
        if (equals == std::string::npos || !wellNamed) {
            // The line itself is not repeated: it may be anything, a key pasted by mistake too.
            throw cli::UsageError(configLineName(path, number) +
                                  ": not a setting (expected name = value, or # for a comment)");
        }
        lines.push_back({number, name, trimmed(line.substr(equals + 1))});
    }
    return lines;
}

}  // namespace volandra::server
