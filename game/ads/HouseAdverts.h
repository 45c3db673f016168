#pragma once
// The game's own advert backends (engine::AdBackends, handed to the programs through the game's
// description): the house-ads network and video service, serving one catalogue read once at
// start.

#include <memory>

#include "engine/services/AdBackends.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/ads/HouseVideoAds.h"

namespace engine {
class Log;
class OperatingSystem;
class Settings;
class Trace;
}  // namespace engine

namespace volandra {

class HouseAdverts : public engine::AdBackends {
  public:
    /// Both backends with the same `options`; `log`, `os` and `trace` must outlive them (`os`
    /// and `trace` may be null).
    HouseAdverts(const HouseAdOptions& options, engine::Log& log, engine::OperatingSystem* os,
                 engine::Trace* trace);
    ~HouseAdverts() override;

    HouseAdNetwork& network() override { return network_; }
    HouseVideoAds& videoAds() override { return video_; }
    void drawIn(engine::Scene* scene) override;

  private:
    HouseAdNetwork network_;
    HouseVideoAds video_;
};

/// The house adverts configured from the settings (HouseAdOptions::fromSettings), serving the
/// catalogue shipped with the game (CatalogoAnunciosCasa) unless a setting names another.
std::unique_ptr<engine::AdBackends> makeHouseAdverts(const engine::Settings& settings,
                                                     engine::Log& log, engine::Trace* trace,
                                                     engine::OperatingSystem* os);

}  // namespace volandra
