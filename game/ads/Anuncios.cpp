#include "game/ads/Anuncios.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/services/Settings.h"
#include "engine/services/VideoAds.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra {

namespace {
/// The video service's placement when the settings name none.
constexpr const char* kVideoPlacementPorDefecto = "video";

std::string ajuste(const engine::Services& services, const char* clave,
                   const std::string& porDefecto = "") {
    return services.settings ? services.settings->get(clave, porDefecto) : porDefecto;
}
}  // namespace

void Anuncios::start() {
    engine::AdNetwork* red = services().ads;
    if (!red) {
        log().warning("adverts: this program has no advert network");
        return;
    }
    red->initialize(ajuste(services(), kAppIdKey));
    RequestBanner();
}

void Anuncios::RequestBanner() {
    engine::AdNetwork* red = services().ads;
    bannerView = red->createBanner(ajuste(services(), kBannerIdKey), engine::AdSize::banner(),
                                   engine::AdPosition::Bottom);
    if (bannerView)
        bannerView->loadAd(ConstruyePeticion());
    RequestInterstitial();
}

void Anuncios::RequestInterstitial() {
    engine::AdNetwork* red = services().ads;
    interstitial = red->createInterstitial(ajuste(services(), kInterstitialIdKey));
    // The consent answer is read again: each request reflects the answer stored when it is made.
    if (interstitial)
        interstitial->loadAd(ConstruyePeticion());
}

engine::AdRequest Anuncios::ConstruyePeticion() const {
    engine::AdRequest::Builder constructor;
    if (PlayerPrefsController::GetGDPR() == ClaseEstatica::gdpr_respuesta_no_personalizados)
        constructor.addExtra("npa", "1");
    return constructor.build();
}

bool Anuncios::TocaAnuncio(float ahora, float tiempoUltimoAnuncio, int numeroAnuncios) {
    // Strictly more than the interval: an end of match exactly 225 s after the last advert waits.
    if (!(ahora - tiempoUltimoAnuncio > static_cast<float>(ClaseEstatica::tiempoEntreAnuncios)))
        return false;
    return numeroAnuncios <= ClaseEstatica::numeroAnunciosMaximo - 1;
}

void Anuncios::MuestraIntersticial() {
    // The pacing clock is the game clock (seconds since launch at the time scale), kept in float
    // as the stored time of the last advert is.
    const float ahora = static_cast<float>(time().time);
    if (!TocaAnuncio(ahora, ClaseEstatica::DameTiempoUltimoAnuncio(),
                     ClaseEstatica::DameNumeroAnuncios()))
        return;
    const std::string placement = ajuste(services(), kVideoPlacementKey, kVideoPlacementPorDefecto);
    if (interstitial && interstitial->isLoaded()) {
        interstitial->show();
    } else if (engine::VideoAds* video = services().videoAds; video && video->isReady(placement)) {
        video->show(placement);
    } else {
        // Nothing to show: the pacing state stays, so the next end of match may try at once.
        return;
    }
    ClaseEstatica::PonTiempoUltimoAnuncio(ahora);
    ClaseEstatica::MostradoAnuncio();
}

void Anuncios::ParaBanner() {
    log().info("Debería para el banner");
    if (bannerView) {
        bannerView->destroy();
        bannerView.reset();
    }
}

}  // namespace volandra
