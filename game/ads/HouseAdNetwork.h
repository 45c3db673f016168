#pragma once
// The house-ads network, the advert network of our builds (engine::AdNetwork): every load waits
// a short delay in the background (HouseAdLoad), then takes the next fitting entry of the
// catalogue (a request with "npa" = "1" only those marked non-personalised). A loaded banner is
// drawn over the bottom of the screen (HouseAdBanner); an interstitial is a full-screen card
// whose close button appears after a delay of real time (HouseAdCard). Tapping either opens the
// entry's address. Without a scene, nothing loads (isLoaded stays false). Ids that do not have
// the network's form are refused with an error in the log (no fill).

#include <memory>
#include <string>

#include "engine/services/AdNetwork.h"
#include "game/ads/HouseAdOptions.h"

namespace engine {
class Log;
class OperatingSystem;
class Scene;
class Trace;
}  // namespace engine

namespace volandra {

struct HouseAdContext;

class HouseAdNetwork : public engine::AdNetwork {
  public:
    /// `log`, `os` and `trace` must outlive the network; `os` and `trace` may be null.
    HouseAdNetwork(HouseAdOptions options, engine::Log& log, engine::OperatingSystem* os,
                   engine::Trace* trace);
    ~HouseAdNetwork() override;

    /// The scene that adverts are drawn in; null stops drawing. Must be cleared (or the
    /// network destroyed) before the scene is destroyed.
    void setScene(engine::Scene* scene);

    void initialize(const std::string& appId) override;
    /// Banners and interstitials may be made once initialize() has been called (a wrong call
    /// otherwise, checked where checks are on); with an id it refused, they are never served.
    std::unique_ptr<engine::BannerView> createBanner(const std::string& adUnitId,
                                                     engine::AdSize size,
                                                     engine::AdPosition position) override;
    std::unique_ptr<engine::InterstitialAd> createInterstitial(
        const std::string& adUnitId) override;

    /// Whether `appId` has the form prefix, 16-digit publisher number, "~", 10 digits.
    static bool isValidAppId(const std::string& appId);
    /// Whether `adUnitId` has the form prefix, 16-digit publisher number, "/", 10 digits.
    static bool isValidAdUnitId(const std::string& adUnitId);
    /// The fixed publisher prefix of the network's ids.
    static constexpr const char* kPublisherPrefix = "house-pub-";

  private:
    /// Whether `adUnitId` may be served: initialised, well formed, same publisher as the app.
    bool acceptsAdUnit(const std::string& adUnitId, const char* kind);

    std::shared_ptr<HouseAdContext> context_;
    bool initialized_ = false;
    /// The application id of the last initialize(), when it had the network's form.
    std::string appId_;
};

}  // namespace volandra
