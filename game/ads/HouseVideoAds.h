#pragma once
// The house video adverts (engine::VideoAds) for one placement (options.videoPlacement): a load
// starts as soon as a scene is set and again after each show. The service is told nothing of the
// player's consent, so it serves only catalogue entries marked non-personalised. Shown, the
// advert is a full-screen card (HouseAdCard) with a countdown of options.videoCountdownSeconds
// of real time, after which its close button appears.

#include <memory>
#include <string>

#include "engine/services/VideoAds.h"
#include "game/ads/HouseAdLoad.h"
#include "game/ads/HouseAdOptions.h"

namespace engine {
class Log;
class OperatingSystem;
class Scene;
class Trace;
}  // namespace engine

namespace volandra {

struct HouseAdContext;

class HouseVideoAds : public engine::VideoAds {
  public:
    /// `log`, `os` and `trace` must outlive the service; `os` and `trace` may be null.
    HouseVideoAds(HouseAdOptions options, engine::Log& log, engine::OperatingSystem* os,
                  engine::Trace* trace);
    ~HouseVideoAds() override;

    /// The scene videos are shown in; null stops showing and ends the load under way. Clear it
    /// before the scene goes.
    void setScene(engine::Scene* scene);

    bool isReady(const std::string& placement) const override;
    void show(const std::string& placement) override;

  private:
    std::shared_ptr<HouseAdContext> context_;
    // Polling may log the load's problems, which is not a change the caller can see.
    mutable HouseAdLoad load_;
};

}  // namespace volandra
