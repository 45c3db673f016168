/*
 * Stamps each event with the clock's time and frame, then writes it to the file as one JSON line,
 * keeps it in memory, or drops it, as the constructor chose.
 */
#include "engine/core/Trace.h"

#include <stdexcept>

#include "engine/core/Time.h"

namespace engine {

Trace::Trace(const std::string& path)
    : file_(path, std::ios::out | std::ios::trunc), keepInMemory_(false) {
    if (!file_)
        throw std::runtime_error("cannot write the trace file " + path);
}

void Trace::record(const std::string& kind, nlohmann::json fields) {
    if (!keepInMemory_ && !file_.is_open())
        return;
    nlohmann::json event = nlohmann::json::object();
    event["t"] = time_ ? time_->time : 0.0;
    event["frame"] = time_ ? time_->frameCount : 0;
    event["kind"] = kind;
    // Copied after the stamps, so a field named t, frame or kind replaces the stamped value.
    for (auto& [key, value] : fields.items())
        event[key] = value;
    if (file_.is_open()) {
        // The replace handler turns invalid UTF-8 into U+FFFD, where the default would throw.
        file_ << event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        file_.flush();
    }
    if (keepInMemory_)
        events_.push_back(std::move(event));
}

std::vector<nlohmann::json> Trace::eventsOf(const std::string& kind) const {
    std::vector<nlohmann::json> found;
    for (const auto& event : events_) {
        if (event["kind"] == kind)
            found.push_back(event);
    }
    return found;
}

}  // namespace engine
