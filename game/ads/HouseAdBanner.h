#pragma once
// The house-ads network's banner as the game draws it.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Screen.h"
#include "game/ads/HouseAdCatalogue.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace volandra {

class HouseAdBanner;
class HouseAdLoad;
struct HouseAdContext;

/// Where a banner's handle finds the banner on screen: set by the banner when it is made and
/// cleared when it goes, so that the handle never touches a freed object.
struct HouseAdBannerSlot {
    HouseAdBanner* banner = nullptr;
};

/// The house banner on screen: a Canvas over the game with the advert across the bottom, tagged
/// "Ad", one button (object "HouseAdBanner") that opens the advert's address. Made by the network's
/// banner handle, it shows itself once the load completes and goes with its scene.
class HouseAdBanner : public engine::Component {
  public:
    /// The banner's size, density-independent pixels: drawn at the display's density (the
    /// screen's dpi over 160), centred on the bottom (or top) edge, whatever the screen's width
    /// or shape; only a screen narrower than the banner shrinks it to its width.
    engine::Vec2 sizeDp{320.0f, 50.0f};
    bool atTop = false;

    /// Screen pixels per density-independent pixel for a banner of `sizeDp` on `screen`.
    static float pixelsPerDp(const engine::Screen& screen, engine::Vec2 sizeDp);
    /// The banner's size on `screen`, pixels.
    engine::Vec2 sizePixels(const engine::Screen& screen) const;

    /// Puts a banner of `sizeDp` at the top or bottom edge of `scene`, showing `load`'s advert
    /// once the load completes and reporting through `context`; `slot` points at it while it is
    /// there.
    static HouseAdBanner& show(engine::Scene& scene, std::shared_ptr<HouseAdLoad> load,
                               std::shared_ptr<HouseAdContext> context, engine::Vec2 sizeDp,
                               bool atTop, std::shared_ptr<HouseAdBannerSlot> slot);

    ~HouseAdBanner() override;
    void update() override;
    /// The advert it shows, or null while loading (or when the load brought none).
    const HouseAd* shownAd() const { return built_ ? &ad_ : nullptr; }

  private:
    void build(const HouseAd& ad);
    void layout();

    std::shared_ptr<HouseAdLoad> load_;
    std::shared_ptr<HouseAdBannerSlot> slot_;
    std::shared_ptr<HouseAdContext> context_;
    HouseAd ad_;
    bool built_ = false;
    engine::Button* button_ = nullptr;
    engine::Text* title_ = nullptr;
    engine::Text* body_ = nullptr;
    engine::Text* marker_ = nullptr;
};

}  // namespace volandra
