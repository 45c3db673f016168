/*
 * Turns display requests into scene objects: a banner is created straight away and waits for its
 * load by itself, while a card is built from an advert that is already at hand.
 */
#include "game/ads/HouseAdCards.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "game/ads/HouseAdBanner.h"
#include "game/ads/HouseAdCard.h"

namespace volandra {

void HouseAdCards::showBanner(engine::Scene& scene, std::shared_ptr<engine::HouseAdLoad> load,
                              std::shared_ptr<engine::HouseAdContext> context, engine::Vec2 sizeDp,
                              bool atTop, std::shared_ptr<engine::Component*> link) {
    engine::GameObject& root = scene.createObject("HouseAdBannerCanvas");
    root.addComponent<engine::Canvas>();
    HouseAdBanner& banner = root.addComponent<HouseAdBanner>();
    banner.sizeDp = sizeDp;
    banner.atTop = atTop;
    // Bound last, because bind() publishes the banner through the link: whoever follows the link
    // finds the size and edge already set.
    banner.bind(std::move(load), std::move(context), std::move(link));
}

void HouseAdCards::showCard(engine::Scene& scene, engine::HouseAdCardKind kind,
                            const engine::HouseAd& ad,
                            std::shared_ptr<engine::HouseAdContext> context) {
    HouseAdCard::show(scene, kind, ad, std::move(context));
}

}  // namespace volandra
