/*
 * Counts quit requests and traces both calls; with a null trace only the count in quitCount
 * remains.
 */
#include "engine/services/OperatingSystem.h"

#include "engine/core/Trace.h"

namespace engine {

void RecordingOperatingSystem::openUrl(const std::string& url) {
    if (trace_)
        trace_->record("open_url", {{"url", url}});
}

void RecordingOperatingSystem::quit() {
    ++quitCount;
    if (trace_)
        trace_->record("quit");
}

}  // namespace engine
