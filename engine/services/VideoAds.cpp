/*
 * Implements a recording backend that counts and traces shows, and a house backend that loads one
 * advert ahead and shows it as a card. In both, show asks isReady first and does nothing when it
 * says no. The house backend keeps its scene, options and services in one shared context, which
 * the load, the display and the trace calls use.
 */
#include "engine/services/VideoAds.h"

#include "engine/core/Log.h"
#include "engine/core/Trace.h"

namespace engine {

bool RecordingVideoAds::isReady(const std::string&) const {
    return ready;
}

void RecordingVideoAds::show(const std::string& placement) {
    if (!isReady(placement))
        return;
    ++shown_;
    if (trace_)
        trace_->record("ad", {{"event", "video_show"}, {"placement", placement}});
}

HouseVideoAds::HouseVideoAds(HouseAdOptions options, Log& log, OperatingSystem* os, Trace* trace,
                             HouseAdDisplay* display)
    : context_(std::make_shared<HouseAdContext>(HouseAdContext{.options = std::move(options),
                                                               .log = &log,
                                                               .os = os,
                                                               .trace = trace,
                                                               .display = display})) {}

void HouseVideoAds::setScene(Scene* scene) {
    // The context is updated before a load starts from it. Setting another scene while a load is
    // already started keeps that load.
    context_->scene = scene;
    if (!scene)
        load_.cancel();
    else if (!load_.started())
        load_.start(*context_, true);
}

bool HouseVideoAds::isReady(const std::string& placement) const {
    // Reported before the readiness test, so polling brings load problems to the log even while
    // the answer is no.
    load_.reportProblem(*context_->log);
    return placement == context_->options.videoPlacement && context_->canShow() && load_.ad();
}

void HouseVideoAds::show(const std::string& placement) {
    if (!isReady(placement))
        return;
    // Copied out of load_, which is started again at the end of this method.
    const HouseAd ad = *load_.ad();
    context_->display->showCard(*context_->scene, HouseAdCardKind::Video, ad, context_);
    context_->record("video_show", {{"placement", placement}, {"title", ad.title}});
    // The next video loads while this one plays.
    load_.start(*context_, true);
}

std::unique_ptr<HouseVideoAds> makeHouseVideoAds(const Settings& settings, Log& log, Trace* trace,
                                                 OperatingSystem* os, std::string catalogueText,
                                                 HouseAdDisplay* display) {
    return std::make_unique<HouseVideoAds>(
        HouseAdOptions::fromSettings(settings, log, std::move(catalogueText)), log, os, trace,
        display);
}

}  // namespace engine
