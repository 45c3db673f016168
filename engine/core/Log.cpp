/*
 * Builds each line once, keeps a copy while capturing, then hands it to the sinks in the order
 * they were attached. Searches cover captured lines only, so they miss anything logged before
 * startCapture().
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

namespace engine {

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    // Reached only by a value outside the enumerators.
    return "info";
}

// Ids count up from 1 and are not reused after detach().
int Log::attach(Sink sink) {
    sinks_.emplace_back(nextId_, std::move(sink));
    return nextId_++;
}

void Log::detach(int id) {
    std::erase_if(sinks_, [id](const auto& entry) { return entry.first == id; });
}

void Log::write(LogLevel level, std::string_view text) {
    LogLine line{level, std::string(text)};
    // Stored before the sinks run, so a sink reading captured() already finds this line.
    if (capturing_)
        captured_.push_back(line);
    for (auto& [id, sink] : sinks_)
        sink(line);
}

bool Log::saw(std::string_view text) const {
    return count(text) > 0;
}

int Log::count(std::string_view text) const {
    return static_cast<int>(
        std::count_if(captured_.begin(), captured_.end(),
                      [text](const LogLine& line) { return line.text == text; }));
}

Log::Sink Log::consoleSink() {
    return [](const LogLine& line) {
        std::fprintf(stderr, "[%s] %s\n", logLevelName(line.level), line.text.c_str());
    };
}

}  // namespace engine
