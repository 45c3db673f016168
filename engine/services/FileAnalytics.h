#pragma once
// The analytics backend of our builds: each custom event is appended to a file as one JSON line,
// {"name":…,"t":GAME_CLOCK,"values":{KEY:VALUE,…}} with the values in the order the event added
// them, and nothing else (no device, player or session identity). Every line is flushed as it
// is written, so a crash loses only the event being written. The file is capped: a line that
// would take it past `maxBytes` first moves it to "<path>.1" (older copies to ".2" … up to
// `keptFiles`, the oldest dropped), so the directory never holds more than
// (keptFiles + 1) × maxBytes of analytics.
//
// Main thread only, like every service the game calls.

#include <cstdint>
#include <string>

#include "engine/services/Analytics.h"

namespace engine {

class Log;
class Settings;
struct Time;

struct FileAnalyticsOptions {
    /// The analytics file; empty records nothing.
    std::string path;
    /// When false, events are refused and nothing is written.
    bool enabled = true;
    /// Largest size of the current file, bytes.
    std::uintmax_t maxBytes = 256 * 1024;
    /// Rotated copies kept beside the current file.
    int keptFiles = 2;

    /// Options from the settings "analytics.enabled" (1/0, true/false), "analytics.max_bytes"
    /// and "analytics.kept_files", with the file at `path`. A malformed setting is logged and its
    /// default kept.
    static FileAnalyticsOptions fromSettings(const Settings& settings, Log& log, std::string path);
    /// The analytics file beside the preferences file `prefsPath` (the user's data directory
    /// when the preferences live there); empty when `prefsPath` is empty.
    static std::string pathBeside(const std::string& prefsPath);
};

class FileAnalytics : public Analytics {
  public:
    /// `log` must outlive the backend; `clock` (the scene's time) may be set later.
    FileAnalytics(FileAnalyticsOptions options, Log& log);

    /// The game clock that stamps events ("t"); until it is set, events carry t = 0.
    void setClock(const Time* clock) { clock_ = clock; }

    /// Appends the event. Returns false, logging why, when analytics are off, the event has no
    /// name, or the file cannot be written (also when the path names anything but a regular
    /// file, which is never opened); the game goes on either way.
    bool customEvent(const std::string& name, const Values& values) override;

    const FileAnalyticsOptions& options() const { return options_; }
    /// The JSON line (without its newline) that `customEvent` would write at game clock `t`.
    static std::string formatLine(const std::string& name, double t, const Values& values);

  private:
    /// Makes room for `lineBytes` more bytes; false when the rotation failed.
    bool rotateFor(std::uintmax_t lineBytes);

    FileAnalyticsOptions options_;
    Log& log_;
    const Time* clock_ = nullptr;
    /// A write failure is logged once, not at every event.
    bool failureLogged_ = false;
};

}  // namespace engine
