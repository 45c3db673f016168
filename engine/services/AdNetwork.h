#pragma once
// The advertising network as the game uses it: initialise with an application id, a banner view
// of a standard size at an edge of the screen, an interstitial, and an ad request built with
// string extras. Loads run in the background; the main thread polls isLoaded() and never waits.
//
// Handles belong to whoever made them (the match's advert component). Destroying a handle
// cancels its load; an interstitial already on screen stays there until the player closes it,
// even if its handle (and the scene that made it) is gone.
//
// Two backends: RecordingAdNetwork (RecordingAdNetwork.h) writes what the game asked for to the
// trace; the house-ads network (HouseAdNetwork.h) serves adverts from the catalogue shipped
// with the game and draws them with the engine's ui objects.

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// Size of a banner, pixels of the advert's own layout (drawn scaled to the screen).
struct AdSize {
    int width = 320;  ///< pixels
    int height = 50;  ///< pixels
    /// The standard banner, 320 x 50.
    static constexpr AdSize banner() { return AdSize{320, 50}; }
};

/// Where a banner sits on the screen.
enum class AdPosition { Top, Bottom };

/// What an advert load asks for: string extras in the order they were added. The extra
/// "npa" = "1" asks for non-personalised adverts.
class AdRequest {
  public:
    using Extras = std::vector<std::pair<std::string, std::string>>;

    /// Collects extras, then build()s the request.
    class Builder {
      public:
        /// Adds (or replaces) the extra `key`.
        Builder& addExtra(const std::string& key, const std::string& value);
        AdRequest build() const { return AdRequest(extras_); }

      private:
        Extras extras_;
    };

    AdRequest() = default;
    const Extras& extras() const { return extras_; }
    /// The value of extra `key`, or "" when it is absent.
    std::string extra(const std::string& key) const;
    /// Whether the request asks for non-personalised adverts ("npa" = "1").
    bool nonPersonalised() const { return extra("npa") == "1"; }

  private:
    explicit AdRequest(Extras extras) : extras_(std::move(extras)) {}
    Extras extras_;
};

/// A banner: once its load completes, the network shows it by itself until it is destroyed.
class BannerView {
  public:
    virtual ~BannerView() = default;
    /// Starts loading in the background; returns at once. A second load replaces the first.
    virtual void loadAd(const AdRequest& request) = 0;
    /// Takes the banner off the screen and cancels its load. Idempotent.
    virtual void destroy() = 0;
};

/// A full-screen advert: loaded in the background, shown on request.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    /// Starts loading in the background; returns at once.
    virtual void loadAd(const AdRequest& request) = 0;
    /// True only when show() will put an advert on the screen.
    virtual bool isLoaded() const = 0;
    /// Covers the game with the advert and returns at once; does nothing unless loaded. An
    /// interstitial is shown at most once.
    virtual void show() = 0;
};

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    /// Must come before any banner or interstitial is made; may be called again (each match).
    virtual void initialize(const std::string& appId) = 0;
    virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
};

}  // namespace engine
