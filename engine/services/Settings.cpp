/*
 * Looks settings up by key, asking the environment first and then the values that loadFile() and
 * set() put in one map. Since both write to that map, the later of two values for a key wins.
 */
#include "engine/services/Settings.h"

#include <cctype>
#include <cstdlib>
#include <sstream>

#include "common/RegularFile.h"
#include "engine/core/Log.h"
#include "engine/services/ConfigText.h"

namespace engine {

std::string Settings::loadFile(const std::string& path, Log& log) {
    const volandra::FileRead file =
        volandra::readRegularFile(path, {"settings file", kMaxFileBytes});
    if (!file.ok())
        return file.error;
    std::istringstream in(file.text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Cuts at the first '#' wherever it stands, so "a = b#c" gives "b".
        const std::string content = trim(line.substr(0, line.find('#')));
        if (content.empty())
            continue;
        const auto equals = content.find('=');
        if (equals == std::string::npos || trim(content.substr(0, equals)).empty()) {
            log.error(path + ":" + std::to_string(number) + ": expected key = value");
            continue;
        }
        // Only the first '=' separates, so "a = b=c" stores "b=c" under "a".
        values_[trim(content.substr(0, equals))] = trim(content.substr(equals + 1));
    }
    return "";
}

// Keys that differ only in case, or in a dot against a dash, share one variable.
std::string Settings::environmentName(const std::string& key) {
    std::string name = "VOLANDRA_";
    for (char c : key) {
        name += (c == '.' || c == '-')
                    ? '_'
                    : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name;
}

std::optional<std::string> Settings::find(const std::string& key) const {
    // A variable that is set but empty still counts, and hides the file's value.
    if (const char* fromEnvironment = std::getenv(environmentName(key).c_str())) {
        return std::string(fromEnvironment);
    }
    auto it = values_.find(key);
    if (it != values_.end())
        return it->second;
    return std::nullopt;
}

std::string Settings::get(const std::string& key, const std::string& fallback) const {
    return find(key).value_or(fallback);
}

}  // namespace engine
