#include "engine/services/Analytics.h"

#include "engine/services/Trace.h"

namespace engine {

bool RecordingAnalytics::customEvent(const std::string& name, const Values& values) {
    ++count_;
    if (trace_) {
        nlohmann::json fields;
        fields["name"] = name;
        fields["values"] = values;
        trace_->record("analytics", std::move(fields));
    }
    return true;
}

}  // namespace engine
