#pragma once
// The house-ads network's banner as the game draws it.

#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Screen.h"
#include "engine/services/HouseAds.h"

namespace engine {
class Button;
class Image;
class Text;
}  // namespace engine

namespace volandra {

/// The house banner on screen: a Canvas over the game with the advert across the bottom, tagged
/// "Ad", one button (object "HouseAdBanner") that opens the advert's address. Made by the network's
/// banner handle (through HouseAdCards), it shows itself once the load completes and goes with its
/// scene.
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

    ~HouseAdBanner() override;
    void update() override;
    /// The advert it shows, or null while loading (or when the load brought none).
    const engine::HouseAd* shownAd() const { return built_ ? &ad_ : nullptr; }

    /// For the handle: the load whose result is shown, the context to report through, and a
    /// link that this component clears when it goes (so the handle never touches a freed
    /// object).
    void bind(std::shared_ptr<engine::HouseAdLoad> load,
              std::shared_ptr<engine::HouseAdContext> context,
              std::shared_ptr<engine::Component*> link);

  private:
    void build(const engine::HouseAd& ad);
    void layout();

    std::shared_ptr<engine::HouseAdLoad> load_;
    std::shared_ptr<engine::Component*> link_;
    std::shared_ptr<engine::HouseAdContext> context_;
    engine::HouseAd ad_;
    bool built_ = false;
    engine::Button* button_ = nullptr;
    engine::Image* backdrop_ = nullptr;
    engine::Text* title_ = nullptr;
    engine::Text* body_ = nullptr;
    engine::Text* marker_ = nullptr;
};

}  // namespace volandra
