#pragma once
// The display of the house-ads network and video service (engine::HouseAdDisplay): the game's
// banner (HouseAdBanner) and full-screen cards (HouseAdCard). Holds nothing; a program hands one
// to both services and keeps it for as long as they live.

#include "engine/services/HouseAds.h"

namespace volandra {

class HouseAdCards : public engine::HouseAdDisplay {
  public:
    void showBanner(engine::Scene& scene, std::shared_ptr<engine::HouseAdLoad> load,
                    std::shared_ptr<engine::HouseAdContext> context, engine::Vec2 sizeDp,
                    bool atTop, std::shared_ptr<engine::Component*> link) override;
    void showCard(engine::Scene& scene, engine::HouseAdCardKind kind, const engine::HouseAd& ad,
                  std::shared_ptr<engine::HouseAdContext> context) override;
};

}  // namespace volandra
