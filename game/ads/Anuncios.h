#pragma once
// The match's adverts: at start it initialises the advert network, shows a banner at the bottom
// of the screen and loads an interstitial. At the end of the match the match controller takes
// the banner away (ParaBanner) and, a little later, asks for an advert (MuestraIntersticial),
// which is shown only under the run-wide pacing: more than tiempoEntreAnuncios seconds of game
// clock since the last one, and fewer than numeroAnunciosMaximo so far. The video service stands
// in when the interstitial has not loaded. Players who chose non-personalised adverts get every
// request with the extra "npa" = "1".
//
// The ids come from the settings (keys below); a missing network service means no adverts.

#include <memory>

#include "engine/core/Component.h"
#include "engine/services/AdNetwork.h"

namespace volandra {

class Anuncios : public engine::Component {
  public:
    /// Settings keys of the advert ids, and the video placement.
    static constexpr const char* kAppIdKey = "ads.app_id";
    static constexpr const char* kBannerIdKey = "ads.banner_id";
    static constexpr const char* kInterstitialIdKey = "ads.interstitial_id";
    static constexpr const char* kVideoPlacementKey = "ads.video_placement";

    Anuncios() = default;
    /// A copy is a fresh component: it makes its own banner and interstitial at its start.
    Anuncios(const Anuncios& other) : engine::Component(other) {}

    /// Initialises the network, then requests the banner and the interstitial.
    void start() override;

    /// Shows an interstitial (or else a video) if the pacing allows; returns at once.
    void MuestraIntersticial();
    /// Takes the banner off the screen; it is not requested again in this match.
    void ParaBanner();

    /// The pacing rule: whether an advert may be shown at game clock `ahora` (seconds) when the
    /// last one was at `tiempoUltimoAnuncio` and `numeroAnuncios` have been shown in this run.
    static bool TocaAnuncio(float ahora, float tiempoUltimoAnuncio, int numeroAnuncios);

    /// The banner made at start; null once ParaBanner has run.
    std::unique_ptr<engine::BannerView> bannerView;
    /// The interstitial made and loaded at start.
    std::unique_ptr<engine::InterstitialAd> interstitial;

  private:
    void RequestBanner();
    void RequestInterstitial();
    /// A request with "npa" = "1" when the stored consent answer asks for non-personalised ads.
    engine::AdRequest ConstruyePeticion() const;
};

}  // namespace volandra
