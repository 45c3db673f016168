/*
 * Turns each custom event into one trace record; without a trace the event is still counted and
 * accepted.
 */
#include "engine/services/Analytics.h"

#include "engine/core/Trace.h"

namespace engine {

bool RecordingAnalytics::customEvent(const std::string& name, const Values& values) {
    ++count_;
    if (trace_) {
        nlohmann::json fields;
        fields["name"] = name;
        nlohmann::json byKey = nlohmann::json::object();
        nlohmann::json keys = nlohmann::json::array();
        for (const auto& [key, value] : values) {
            // A key given twice keeps its last value here but appears twice in "keys".
            byKey[key] = value;
            keys.push_back(key);
        }
        fields["values"] = std::move(byKey);
        fields["keys"] = std::move(keys);
        trace_->record("analytics", std::move(fields));
    }
    return true;
}

}  // namespace engine
