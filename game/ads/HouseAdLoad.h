#pragma once
// One load of a house advert: the advert is picked from the catalogue when the load starts (in
// request order, so which advert a request gets does not depend on which load finishes first)
// and handed over once the network's latency (options.loadDelaySeconds of real time) has
// passed. The main thread polls ready(); it sees a finished result or none at all.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/DelayedJob.h"
#include "engine/core/Routine.h"
#include "game/ads/HouseAdCatalogue.h"

namespace engine {
class Log;
}  // namespace engine

namespace volandra {

struct HouseAdContext;

/// The outcome of a load: the advert, or nothing (no fill) with a reason for the log.
struct HouseAdLoadResult {
    std::optional<HouseAd> ad;
    /// Why there is no advert, for the log.
    std::vector<std::string> problems;
};

class HouseAdLoad {
  public:
    HouseAdLoad() = default;
    HouseAdLoad(const HouseAdLoad&) = delete;
    HouseAdLoad& operator=(const HouseAdLoad&) = delete;

    /// Cancels any load under way and starts a new one, taking `context`'s next turn.
    void start(HouseAdContext& context, bool nonPersonalisedOnly);
    /// Stops the load under way, if any; its result never arrives.
    void cancel();
    bool started() const { return started_; }
    bool ready() const { return started_ && pending_.ready(); }
    /// The result; meaningful once ready().
    const HouseAdLoadResult& result() const { return pending_.value(); }
    /// The advert, when the load has completed with one.
    const HouseAd* ad() const;
    /// Logs the load's problems once, after it completed.
    void reportProblem(engine::Log& log);

  private:
    engine::Pending<HouseAdLoadResult> pending_;
    // After pending_: it goes first, so no late completion reaches a Pending being replaced.
    engine::DelayedJob delay_;
    bool started_ = false;
    bool problemReported_ = false;
};

}  // namespace volandra
