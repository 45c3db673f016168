#pragma once
// The advertising network as the game uses it: initialise with an application id, a banner view
// of a standard size at an edge of the screen, an interstitial, and an ad request built with
// string extras. Loads run in the background; the main thread polls isLoaded() and never waits.
//
// Handles belong to whoever made them (the match's advert component). Destroying a handle
// cancels its load; an interstitial already on screen stays there until the player closes it,
// even once its handle, and the scene objects of the match that made it, are gone.
//
// The recording backend (RecordingAdNetwork, below) writes what the game asked for to the trace;
// a game that shows adverts of its own brings its network through its description
// (GameDescription::makeAdverts, AdBackends.h).

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

class Trace;

/// Size of a banner in density-independent pixels (drawn scaled to the screen's width).
struct AdSize {
    int width = 320;  ///< density-independent pixels
    int height = 50;  ///< density-independent pixels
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
        /// Adds the extra `key`, replacing an earlier value of the same key in place.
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
    /// Starts loading in the background and returns at once; a second load replaces the first.
    virtual void loadAd(const AdRequest& request) = 0;
    /// Takes the banner off the screen and cancels its load. Idempotent.
    virtual void destroy() = 0;
};

/// A full-screen advert: loaded in the background, shown on request, at most once.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    /// Starts loading in the background and returns at once.
    virtual void loadAd(const AdRequest& request) = 0;
    /// True only when show() will put an advert on the screen.
    virtual bool isLoaded() const = 0;
    /// Covers the game with the advert and returns at once; does nothing unless loaded.
    virtual void show() = 0;
};

class AdNetwork {
  public:
    virtual ~AdNetwork() = default;
    /// Must come before any banner or interstitial is made (making one earlier is a wrong call,
    /// checked where checks are on); may be called again (each match).
    virtual void initialize(const std::string& appId) = 0;
    virtual std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
};

/// Records every call to the trace as kind "ad" (events init, banner_load with the banner's
/// size and position, banner_destroy, interstitial_load, interstitial_show, with the request's
/// extras). Loads complete at once; `fillInterstitials` decides whether an interstitial then
/// counts as loaded.
class RecordingAdNetwork : public AdNetwork {
  public:
    explicit RecordingAdNetwork(Trace* trace) : trace_(trace) {}

    void initialize(const std::string& appId) override;
    std::unique_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;

    /// Whether interstitial loads fill (tests switch it off to see the fallback).
    bool fillInterstitials = true;

    /// What the game has done so far, for tests without a trace.
    struct Counts {
        int initialized = 0;
        int bannersLoaded = 0;
        int bannersDestroyed = 0;
        int interstitialsLoaded = 0;
        int interstitialsShown = 0;
    };
    const Counts& counts() const { return counts_; }
    /// The application id of the last initialize().
    const std::string& appId() const { return appId_; }
    /// The requests of the last banner and interstitial loads.
    const AdRequest& lastBannerRequest() const { return lastBannerRequest_; }
    const AdRequest& lastInterstitialRequest() const { return lastInterstitialRequest_; }
    /// The size and position of the last banner made.
    AdSize lastBannerSize() const { return lastBannerSize_; }
    AdPosition lastBannerPosition() const { return lastBannerPosition_; }

  private:
    friend class RecordingBanner;
    friend class RecordingInterstitial;
    void record(const std::string& event, const std::string& adUnitId, const AdRequest* request,
                nlohmann::json fields = nlohmann::json::object());

    Trace* trace_;
    Counts counts_;
    std::string appId_;
    AdRequest lastBannerRequest_;
    AdRequest lastInterstitialRequest_;
    AdSize lastBannerSize_;
    AdPosition lastBannerPosition_ = AdPosition::Bottom;
};

}  // namespace engine
