#pragma once
// The engine's log: plain text lines with a level, fanned out to every attached sink.
// Game code logs plain concatenated strings; tests attach a capture and read what was said.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

/// Name of a level as written in traces and on the console: "info", "warning", "error".
const char* logLevelName(LogLevel level);

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
  public:
    using Sink = std::function<void(const LogLine&)>;

    /// Attaches a sink; every line logged from now on reaches it. Returns an id for detach.
    int attach(Sink sink);
    void detach(int id);

    void info(std::string_view text) { write(LogLevel::Info, text); }
    void warning(std::string_view text) { write(LogLevel::Warning, text); }
    void error(std::string_view text) { write(LogLevel::Error, text); }
    void write(LogLevel level, std::string_view text);

    /// Starts keeping every line in memory (tests); `captured()` returns them in order.
    void startCapture() { capturing_ = true; }
    const std::vector<LogLine>& captured() const { return captured_; }
    /// Whether a captured line's text equals `text` exactly.
    bool saw(std::string_view text) const;
    /// How many captured lines' texts equal `text` exactly.
    int count(std::string_view text) const;
    void clearCapture() { captured_.clear(); }

    /// A sink that prints to standard error as "[level] text".
    static Sink consoleSink();

  private:
    std::vector<std::pair<int, Sink>> sinks_;
    int nextId_ = 1;
    bool capturing_ = false;
    std::vector<LogLine> captured_;
};

}  // namespace engine
