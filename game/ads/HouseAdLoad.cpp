/*
 * Picks an advert at once but hands it over late. start() takes the pick and gives it to a delayed
 * job, which completes the Pending that ready(), ad() and reportProblem() look at. Polling before
 * that moment gives null and logs nothing.
 */
#include "game/ads/HouseAdLoad.h"

#include <utility>

#include "engine/core/Log.h"
#include "game/ads/HouseAdContext.h"

namespace volandra {

namespace {

HouseAdLoadResult pickAdvert(const HouseAdCatalogue& catalogue, std::uint64_t turn,
                             bool nonPersonalisedOnly) {
    HouseAdLoadResult result;
    result.ad = catalogue.pick(nonPersonalisedOnly, turn);
    // An empty catalogue was reported once when it was read; each load says nothing more.
    if (!result.ad && !catalogue.entries().empty()) {
        result.problems.push_back(nonPersonalisedOnly
                                      ? "house ads: no non-personalised advert to serve"
                                      : "house ads: no advert to serve");
    }
    return result;
}

}  // namespace

void HouseAdLoad::start(HouseAdContext& context, bool nonPersonalisedOnly) {
    cancel();
    // A fresh Pending makes ready() false again, even when the previous load had completed.
    pending_ = engine::Pending<HouseAdLoadResult>();
    started_ = true;
    problemReported_ = false;
    // The turn is used up even when no advert fits.
    HouseAdLoadResult result =
        pickAdvert(context.options.catalogue, context.nextTurn++, nonPersonalisedOnly);
    delay_.start(context.options.loadDelaySeconds,
                 [pending = pending_, result = std::move(result)] { pending.complete(result); });
}

void HouseAdLoad::cancel() {
    delay_.cancel();
    started_ = false;
}

const HouseAd* HouseAdLoad::ad() const {
    // The order matters: result() may be read only once ready() holds.
    if (!ready() || !result().ad)
        return nullptr;
    return &*result().ad;
}

void HouseAdLoad::reportProblem(engine::Log& log) {
    if (!ready() || problemReported_)
        return;
    // Callers poll repeatedly; only start() clears this flag, so each load logs its problems once.
    problemReported_ = true;
    for (const std::string& problem : result().problems)
        log.warning(problem);
}

}  // namespace volandra
