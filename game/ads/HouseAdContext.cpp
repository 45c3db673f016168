/*
 * Forwards advert addresses and trace events to optional services, doing nothing when the service
 * is null or the address empty.
 */
#include "game/ads/HouseAdContext.h"

#include "engine/core/Trace.h"
#include "engine/services/OperatingSystem.h"

namespace volandra {

void HouseAdContext::open(const std::string& url) const {
    if (os && !url.empty())
        os->openUrl(url);
}

void HouseAdContext::record(const std::string& event, nlohmann::json fields) const {
    if (!trace)
        return;
    // Set last, so it replaces any "event" entry the caller passed.
    fields["event"] = event;
    trace->record("ad", std::move(fields));
}

}  // namespace volandra
