/*
 * Turns each share into one trace record holding its three texts; with a null trace it does
 * nothing.
 */
#include "engine/services/ShareSheet.h"

#include "engine/core/Trace.h"

namespace engine {

void RecordingShareSheet::share(const std::string& subject, const std::string& text,
                                const std::string& chooserTitle) {
    if (!trace_)
        return;
    trace_->record("share", {{"subject", subject}, {"text", text}, {"chooser", chooserTitle}});
}

}  // namespace engine
