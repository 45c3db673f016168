#pragma once
// Settings that are not preferences (the score server's address and key, the advert ids, the
// store page): read from a settings file of `key = value` lines and from the environment, never
// compiled into the game. The environment wins: key "score.url" is overridden by
// VOLANDRA_SCORE_URL (upper case, dots and dashes as underscores).

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace engine {

class Log;

class Settings {
  public:
    Settings() = default;

    /// The most a settings file may hold (the shipped one holds a few KiB).
    static constexpr std::uint64_t kMaxFileBytes = 1024 * 1024;

    /// Reads `path`; lines are `key = value`, `#` starts a comment; a malformed line is logged
    /// with its number and skipped. Returns the line that says why the file cannot be used (not
    /// a regular file, larger than kMaxFileBytes, unreadable), and then takes nothing from it;
    /// an empty string when it was read.
    [[nodiscard]] std::string loadFile(const std::string& path, Log& log);
    void set(const std::string& key, std::string value) { values_[key] = std::move(value); }

    /// The value of `key` from the environment, then the file, then `fallback`.
    std::string get(const std::string& key, const std::string& fallback = "") const;
    std::optional<std::string> find(const std::string& key) const;
    /// Environment variable that overrides `key`.
    static std::string environmentName(const std::string& key);

  private:
    std::map<std::string, std::string> values_;
};

}  // namespace engine
