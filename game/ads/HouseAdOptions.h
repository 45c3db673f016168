#pragma once
// The tuning of the house-ads network and video service, and the catalogue they serve, as read
// from the settings once at start.

#include <cstddef>
#include <string>

#include "game/ads/HouseAdCatalogue.h"

namespace engine {
class Log;
class Settings;
}  // namespace engine

namespace volandra {

struct HouseAdOptions {
    /// The adverts served. Empty when the catalogue could not be used: nothing is served then,
    /// and fromSettings has said why.
    HouseAdCatalogue catalogue;
    /// Delay before a load completes, seconds of real time (a network's latency).
    double loadDelaySeconds = 1.0;
    /// Real time before an interstitial's close button appears, seconds.
    double interstitialCloseDelaySeconds = 2.0;
    /// Length of a video advert's countdown, seconds of real time.
    double videoCountdownSeconds = 5.0;
    /// The video service's placement name.
    std::string videoPlacement = "video";

    /// The largest catalogue file read, bytes: a catalogue is a few lines per advert.
    static constexpr std::size_t kMaxCatalogueBytes = 64 * 1024;

    /// Options from the settings "ads.house_catalogue", "ads.house_load_delay" (seconds) and
    /// "ads.video_placement". The catalogue is `builtIn` (the one shipped with the game) unless
    /// "ads.house_catalogue" names a file; that file must be a regular file of at most
    /// kMaxCatalogueBytes. The catalogue's faults are logged here, once; a catalogue the game
    /// cannot use (a file it cannot read, or no advert in it) leaves the options without
    /// adverts and says so in one line. A delay that is not a number is logged and its default
    /// kept.
    static HouseAdOptions fromSettings(const engine::Settings& settings, engine::Log& log,
                                       const std::string& builtIn);
};

}  // namespace volandra
