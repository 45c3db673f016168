#include "game/ads/HouseAdBanner.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/HouseAdContext.h"
#include "game/ads/HouseAdLoad.h"
#include "game/ads/HouseAdWidgets.h"

namespace volandra {

using namespace house_ads;

HouseAdBanner& HouseAdBanner::show(engine::Scene& scene, std::shared_ptr<HouseAdLoad> load,
                                   std::shared_ptr<HouseAdContext> context, engine::Vec2 sizeDp,
                                   bool atTop, std::shared_ptr<HouseAdBannerSlot> slot) {
    engine::GameObject& root = scene.createObject("HouseAdBannerCanvas");
    root.addComponent<engine::Canvas>();
    HouseAdBanner& banner = root.addComponent<HouseAdBanner>();
    banner.sizeDp = sizeDp;
    banner.atTop = atTop;
    banner.load_ = std::move(load);
    banner.context_ = std::move(context);
    banner.slot_ = std::move(slot);
    banner.slot_->banner = &banner;
    return banner;
}

HouseAdBanner::~HouseAdBanner() {
    if (slot_ && slot_->banner == this)
        slot_->banner = nullptr;
}

void HouseAdBanner::update() {
    if (!built_ && load_ && load_->ready()) {
        load_->reportProblem(log());
        if (const HouseAd* ad = load_->ad())
            build(*ad);
    }
    if (built_)
        layout();
}

void HouseAdBanner::build(const HouseAd& ad) {
    ad_ = ad;
    built_ = true;
    engine::Scene& world = scene();
    if (engine::Canvas* canvas = getComponent<engine::Canvas>())
        canvas->sortingOrder = kBannerSortingOrder;
    button_ = &addButton(world, gameObject(), "HouseAdBanner", "", ad.background, ad.foreground);
    // The labels are siblings drawn over the button, so that it keeps no caption of its own.
    title_ = &addLabel(world, gameObject(), "HouseAdBannerTitle", ad.title, ad.foreground, true);
    body_ = &addLabel(world, gameObject(), "HouseAdBannerText", ad.text, ad.foreground, false);
    // Players must be able to tell an advert from the game's own messages.
    marker_ = &addLabel(world, gameObject(), "HouseAdBannerMarker", "Ad", ad.foreground, true);
    auto context = context_;
    button_->addListener([context, url = ad.url] { context->open(url); });
    layout();
}

float HouseAdBanner::pixelsPerDp(const engine::Screen& screen, engine::Vec2 sizeDp) {
    // A banner has the same physical size on every screen, as the networks' banners do: it
    // follows the display's density, never the screen's width or shape. Only a screen too narrow
    // for it shrinks it, so that it is never cut off at the sides.
    const float density = screen.pixelsPerDp();
    const float fitsWidth = sizeDp.x > 0.0f ? static_cast<float>(screen.width) / sizeDp.x : density;
    return std::min(density, fitsWidth);
}

engine::Vec2 HouseAdBanner::sizePixels(const engine::Screen& screen) const {
    return sizeDp * pixelsPerDp(screen, sizeDp);
}

void HouseAdBanner::layout() {
    const engine::Vec2 size = sizePixels(scene().screen());
    const float edge = atTop ? 1.0f : 0.0f;
    const float inward = atTop ? -1.0f : 1.0f;
    const engine::Vec2 anchor(0.5f, edge);
    place(*button_, anchor, engine::Vec2(0.0f, inward * size.y * 0.5f), size);
    // Title over the upper part of the strip, text under it.
    const float titleFrom = atTop ? size.y * 0.32f : size.y * 0.68f;
    const float bodyFrom = atTop ? size.y * 0.74f : size.y * 0.28f;
    place(*title_, anchor, engine::Vec2(0.0f, inward * titleFrom),
          engine::Vec2(size.x * 0.94f, size.y * 0.44f));
    title_->fontSize = size.y * 0.36f;
    place(*body_, anchor, engine::Vec2(0.0f, inward * bodyFrom),
          engine::Vec2(size.x * 0.94f, size.y * 0.34f));
    body_->fontSize = size.y * 0.26f;
    // A small tag in the strip's corner on the screen's side, clear of the centred title.
    const engine::Vec2 markerSize(size.y * 0.5f, size.y * 0.3f);
    place(
        *marker_, anchor,
        engine::Vec2(-size.x * 0.5f + markerSize.x * 0.6f, inward * (size.y - markerSize.y * 0.7f)),
        markerSize);
    marker_->fontSize = size.y * 0.22f;
    if (engine::Canvas* canvas = getComponent<engine::Canvas>())
        canvas->fitScreen();
}

}  // namespace volandra
