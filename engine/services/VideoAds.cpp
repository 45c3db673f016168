/*
 * Simulates adverts by counting shows while the ready flag is set; a null trace skips only the
 * record, not the count.
 */
#include "engine/services/VideoAds.h"

#include "engine/core/Trace.h"

namespace engine {

bool RecordingVideoAds::isReady(const std::string&) const {
    return ready;
}

void RecordingVideoAds::show(const std::string& placement) {
    if (!isReady(placement))
        return;
    ++shown_;
    if (trace_)
        trace_->record("ad", {{"event", "video_show"}, {"placement", placement}});
}

}  // namespace engine
