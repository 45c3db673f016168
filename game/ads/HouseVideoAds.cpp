/*
 * Keeps one video advert loaded ahead for a single placement. setScene() starts the first load,
 * isReady() polls it, and show() puts up the card and starts the next load.
 */
#include "game/ads/HouseVideoAds.h"

#include <utility>

#include "game/ads/HouseAdCard.h"
#include "game/ads/HouseAdContext.h"

namespace volandra {

HouseVideoAds::HouseVideoAds(HouseAdOptions options, engine::Log& log, engine::OperatingSystem* os,
                             engine::Trace* trace)
    : context_(std::make_shared<HouseAdContext>(
          HouseAdContext{.options = std::move(options), .log = &log, .os = os, .trace = trace})) {}

HouseVideoAds::~HouseVideoAds() = default;

void HouseVideoAds::setScene(engine::Scene* scene) {
    context_->scene = scene;
    // Changing from one scene to another keeps the current load, finished or not; clearing the
    // scene cancels it, so the next scene starts afresh.
    if (!scene)
        load_.cancel();
    else if (!load_.started())
        load_.start(*context_, true);
}

bool HouseVideoAds::isReady(const std::string& placement) const {
    // Logged whatever placement is asked for, as the load serves them all.
    load_.reportProblem(*context_->log);
    return placement == context_->options.videoPlacement && context_->canShow() && load_.ad();
}

void HouseVideoAds::show(const std::string& placement) {
    if (!isReady(placement))
        return;
    // Copied, since the start() below replaces the result that load_.ad() points into.
    const HouseAd ad = *load_.ad();
    HouseAdCard::show(*context_->scene, HouseAdCard::Kind::Video, ad, context_);
    context_->record("video_show", {{"placement", placement}, {"title", ad.title}});
    // The next video loads while this one plays.
    load_.start(*context_, true);
}

}  // namespace volandra
