#include "engine/services/FileAnalytics.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>

#include <nlohmann/json.hpp>

#include "common/RegularFile.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/services/Settings.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

/// A whole unsigned number from `min` to `max`, or nothing.
std::optional<std::uintmax_t> parseCount(const std::string& text, std::uintmax_t min,
                                         std::uintmax_t max) {
    std::uintmax_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be digits: "2048k" stops at the "k" and is refused, as are an empty
    // text, a sign, and a number too large for the type.
    if (error != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

// The higher the index, the older the copy: "analytics.jsonl.1" is the newest.
std::string rotatedName(const std::string& path, int index) {
    return path + "." + std::to_string(index);
}

}  // namespace

// An unset key keeps its default silently, and an unusable value keeps it with a warning. The
// words are compared exactly, so "TRUE" counts as unusable.
FileAnalyticsOptions FileAnalyticsOptions::fromSettings(const Settings& settings, Log& log,
                                                        std::string path) {
    FileAnalyticsOptions options;
    options.path = std::move(path);
    if (const auto enabled = settings.find("analytics.enabled")) {
        if (*enabled == "1" || *enabled == "true" || *enabled == "yes")
            options.enabled = true;
        else if (*enabled == "0" || *enabled == "false" || *enabled == "no")
            options.enabled = false;
        else
            log.warning("analytics.enabled is not 1 or 0: " + *enabled + "; analytics stay on");
    }
    if (const auto bytes = settings.find("analytics.max_bytes")) {
        // At least room for a few events; at most a size no phone should give to analytics.
        if (const auto parsed = parseCount(*bytes, 1024, 64ull * 1024 * 1024))
            options.maxBytes = *parsed;
        else
            log.warning("analytics.max_bytes is not a size from 1024 to 67108864 bytes: " + *bytes);
    }
    if (const auto kept = settings.find("analytics.kept_files")) {
        if (const auto parsed = parseCount(*kept, 0, 9))
            options.keptFiles = static_cast<int>(*parsed);
        else
            log.warning("analytics.kept_files is not a count from 0 to 9: " + *kept);
    }
    return options;
}

// A bare file name has no parent, so "prefs.txt" gives "analytics.jsonl". An empty path stays
// empty, and customEvent() then records nothing.
std::string FileAnalyticsOptions::pathBeside(const std::string& prefsPath) {
    if (prefsPath.empty())
        return "";
    return (fs::path(prefsPath).parent_path() / "analytics.jsonl").string();
}

FileAnalytics::FileAnalytics(FileAnalyticsOptions options, Log& log)
    : options_(std::move(options)), log_(log) {}

// Gives, for example, {"name":"won","t":2.5,"values":{"level":3}}. A key given twice keeps its
// first place and its last value.
std::string FileAnalytics::formatLine(const std::string& name, double t, const Values& values) {
    // An ordered object: the values stay in the order the event added them.
    nlohmann::ordered_json byKey = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values)
        byKey[key] = value;
    nlohmann::ordered_json line;
    line["name"] = name;
    line["t"] = t;
    line["values"] = std::move(byKey);
    // Invalid UTF-8 in a name is replaced rather than thrown: an event never stops the game.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool FileAnalytics::customEvent(const std::string& name, const Values& values) {
    if (!options_.enabled)
        return false;
    if (name.empty()) {
        log_.warning("analytics: an event without a name is not recorded");
        return false;
    }
    if (options_.path.empty()) {
        if (!failureLogged_)
            log_.warning("analytics: no data directory for the analytics file; not recorded");
        failureLogged_ = true;
        return false;
    }
    // Opened for appending, a FIFO in the file's place would hold the game at its first event
    // until something read it, and a device would take the lines: only a regular file, or none
    // yet, is written. Its size is the rotation's to bound.
    if (const volandra::FileRead found = volandra::checkRegularFile(
            options_.path, {"analytics file", std::numeric_limits<std::uint64_t>::max()});
        !found.ok() && !found.missing) {
        if (!failureLogged_)
            log_.error("analytics: cannot write " + options_.path + ": " + found.reason);
        failureLogged_ = true;
        return false;
    }
    const std::string line = formatLine(name, clock_ ? clock_->time : 0.0, values) + "\n";
    if (!rotateFor(line.size()))
        return false;
    std::ofstream out(options_.path, std::ios::binary | std::ios::app);
    out << line;
    out.flush();
    if (!out) {
        if (!failureLogged_)
            log_.error("analytics: cannot write " + options_.path);
        failureLogged_ = true;
        return false;
    }
    failureLogged_ = false;
    return true;
}

// Makes room for a line of `lineBytes`; false means the event must not be written. With a limit of
// 1024 and 1000 bytes in the file, a line of 24 still fits and one of 25 rotates. An empty file is
// never rotated, so a line longer than the limit is still written.
bool FileAnalytics::rotateFor(std::uintmax_t lineBytes) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(options_.path, ec);
    // No file yet (or unreadable size): nothing to rotate; the write reports any real fault.
    if (ec || size == 0 || size + lineBytes <= options_.maxBytes)
        return true;
    // Oldest first, so that no copy is overwritten before it has moved on.
    const auto fail = [&](const std::error_code& error) {
        if (!failureLogged_)
            log_.error("analytics: cannot rotate " + options_.path + ": " + error.message());
        failureLogged_ = true;
        return false;
    };
    if (options_.keptFiles == 0) {
        // remove() also returns false when there was no such file; only an error code makes it a
        // failure.
        if (!fs::remove(options_.path, ec) && ec)
            return fail(ec);
        return true;
    }
    if (!fs::remove(rotatedName(options_.path, options_.keptFiles), ec) && ec)
        return fail(ec);
    // With three kept files, ".3" is deleted above, then ".2" becomes ".3" and ".1" becomes ".2",
    // which leaves ".1" free for the current file.
    for (int i = options_.keptFiles - 1; i >= 1; --i) {
        const std::string from = rotatedName(options_.path, i);
        // A gap in the numbering is normal until enough rotations have happened.
        if (!fs::exists(from, ec))
            continue;
        fs::rename(from, rotatedName(options_.path, i + 1), ec);
        if (ec)
            return fail(ec);
    }
    fs::rename(options_.path, rotatedName(options_.path, 1), ec);
    if (ec)
        return fail(ec);
    return true;
}

}  // namespace engine
