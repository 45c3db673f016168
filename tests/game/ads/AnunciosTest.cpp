// The match's adverts: what is asked of the advert network at start, the consent extra, the
// banner's removal, and the run-wide pacing of interstitials with the video fallback.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/services/AdNetwork.h"
#include "engine/services/Settings.h"
#include "engine/services/VideoAds.h"
#include "game/ads/Anuncios.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/EscenaPrueba.h"

namespace volandra {
namespace {

// The three ids differ from one another, so a banner asked for with the interstitial's unit would
// fail.
constexpr const char* kAppId = "house-pub-1234567890123456~1111111111";
constexpr const char* kBannerId = "house-pub-1234567890123456/2222222222";
constexpr const char* kInterstitialId = "house-pub-1234567890123456/3333333333";

/// A match scene with only its advert component, on recording advert services.
struct PartidoAnuncios {
    // Comes first because the two advert services below are built with the address of its trace,
    // where their events are recorded together and in order.
    prueba::EscenaPrueba e;
    engine::Settings ajustes;
    engine::RecordingAdNetwork red{&e.trace};
    engine::RecordingVideoAds video{&e.trace};
    // Owned by the scene. It is set last in the constructor, once the services the component uses
    // are in place.
    Anuncios* anuncios = nullptr;

    /// `gdpr` is the stored consent answer; < 0 leaves it unwritten. `ejecucion`: the state of
    /// a run of several matches, as EscenaPrueba takes it.
    explicit PartidoAnuncios(int gdpr = -1, bool intersticialCarga = true, bool videoListo = true,
                             ClaseEstatica::State* ejecucion = nullptr)
        : e(1, ejecucion) {
        ajustes.set(Anuncios::kAppIdKey, kAppId);
        ajustes.set(Anuncios::kBannerIdKey, kBannerId);
        ajustes.set(Anuncios::kInterstitialIdKey, kInterstitialId);
        // Settings and services are put in place before the component exists, as its start asks
        // for both adverts in the first frame.
        e.services.settings = &ajustes;
        e.services.ads = &red;
        e.services.videoAds = &video;
        if (gdpr >= 0)
            e.prefs.setInt("gdpr_respuesta", gdpr);
        // Set before that first frame, which asks for the interstitial. With false the request is
        // still made but no interstitial becomes ready, which leads to the video.
        red.fillInterstitials = intersticialCarga;
        video.ready = videoListo;
        anuncios = &e.s().createObject("Anuncios").addComponent<Anuncios>();
        e.s().runFrame(0.02);  // start: initialise, banner, interstitial
    }

    /// Asks for the end-of-match advert at game clock `ahora` seconds.
    void finPartidaEn(double ahora) {
        // The clock is set by hand and no frame runs before the call, so the advert is judged at
        // exactly this time.
        e.s().time().time = ahora;
        anuncios->MuestraIntersticial();
    }
    // Counts this match's adverts only, since each match has its own services; the number for the
    // whole run is in ClaseEstatica.
    int mostrados() const { return red.counts().interstitialsShown + video.shownCount(); }
};

TEST(AnunciosInicio, InicializaYPideBannerAbajoEIntersticial) {
    PartidoAnuncios p;
    EXPECT_EQ(p.red.counts().initialized, 1);
    EXPECT_EQ(p.red.appId(), kAppId);
    EXPECT_EQ(p.red.counts().bannersLoaded, 1);
    EXPECT_EQ(p.red.lastBannerSize().width, 320);
    EXPECT_EQ(p.red.lastBannerSize().height, 50);
    EXPECT_EQ(p.red.lastBannerPosition(), engine::AdPosition::Bottom);
    EXPECT_EQ(p.red.counts().interstitialsLoaded, 1);
    EXPECT_EQ(p.red.counts().interstitialsShown, 0) << "nothing is shown before the end";

    // The network is initialised before anything is made, the banner before the interstitial,
    // each with its own unit id.
    const auto eventos = p.e.trace.eventsOf("ad");
    // Exactly three, so a second request at start would fail too; it also guards the indexing
    // below.
    ASSERT_EQ(eventos.size(), 3u);
    EXPECT_EQ(eventos[0]["event"], "init");
    EXPECT_EQ(eventos[1]["event"], "banner_load");
    EXPECT_EQ(eventos[1]["unit"], kBannerId);
    EXPECT_EQ(eventos[2]["event"], "interstitial_load");
    EXPECT_EQ(eventos[2]["unit"], kInterstitialId);
}

TEST(AnunciosInicio, ElConsentimientoDecideElExtraNpaDeAmbasPeticiones) {
    // Only the answer 2 adds the extra. A missing key counts like 0 and 1: no extra at all, rather
    // than one with another value.
    struct Caso {
        int gdpr;  // < 0: never answered (key missing)
        bool npa;
    };
    for (const Caso caso : {Caso{-1, false}, Caso{0, false}, Caso{1, false}, Caso{2, true}}) {
        SCOPED_TRACE("gdpr " + std::to_string(caso.gdpr));
        PartidoAnuncios p(caso.gdpr);
        // Both requests are checked, so the answer cannot be applied to the banner and forgotten
        // for the interstitial.
        for (const engine::AdRequest* peticion :
             {&p.red.lastBannerRequest(), &p.red.lastInterstitialRequest()}) {
            if (caso.npa) {
                ASSERT_EQ(peticion->extras().size(), 1u);
                EXPECT_EQ(peticion->extras()[0].first, "npa");
                EXPECT_EQ(peticion->extras()[0].second, "1");
            } else {
                EXPECT_TRUE(peticion->extras().empty());
            }
        }
    }
}

TEST(AnunciosBanner, ParaBannerLoRegistraYLoDestruyeUnaVez) {
    PartidoAnuncios p;
    p.anuncios->ParaBanner();
    EXPECT_TRUE(p.e.log.saw("Debería para el banner"));
    EXPECT_EQ(p.red.counts().bannersDestroyed, 1);
    // The cleared pointer shows that the banner is gone; the second call finds it so and destroys
    // nothing.
    EXPECT_EQ(p.anuncios->bannerView, nullptr);
    // The back key and the end of match may both ask: the second call only logs.
    p.anuncios->ParaBanner();
    EXPECT_EQ(p.e.log.count("Debería para el banner"), 2);
    EXPECT_EQ(p.red.counts().bannersDestroyed, 1);
}

TEST(AnunciosBanner, SinRedDeAnunciosNoHayBannerNiFallo) {
    // No advert service is set here. Start, removal and the end-of-match advert must all get by
    // without one, and the removal still logs.
    prueba::EscenaPrueba e;
    auto& anuncios = e.s().createObject("Anuncios").addComponent<Anuncios>();
    e.s().runFrame(0.02);
    anuncios.ParaBanner();
    anuncios.MuestraIntersticial();
    EXPECT_TRUE(e.log.saw("Debería para el banner"));
}

// The pacing rule itself, at the limits that matter.
TEST(AnunciosRitmo, TocaAnuncioSegunTiempoYNumero) {
    // An advert is due when ahora - ultimo is more than 225 and numero is below 5. With -225 as
    // the last time, clock 0.02 gives 225.02 and is due, while clock 0 gives exactly 225 and is
    // not.
    struct Caso {
        const char* nombre;
        float ahora, ultimo;
        int numero;
        bool toca;
    };
    const Caso casos[] = {
        {"first end after the run counter's set-up", 0.02f, -225.0f, 0, true},
        {"game clock still at 0 after the set-up", 0.0f, -225.0f, 0, false},
        {"no set-up: clock 0 counts as the last advert", 200.0f, 0.0f, 0, false},
        {"exactly 225 s after the last one", 325.0f, 100.0f, 1, false},
        {"just over 225 s after the last one", 325.5f, 100.0f, 1, true},
        {"the fifth advert may still show", 10000.0f, 100.0f, 4, true},
        {"after five adverts none", 10000.0f, 100.0f, 5, false},
        {"after more than five none", 1e6f, 100.0f, 9, false},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(Anuncios::TocaAnuncio(caso.ahora, caso.ultimo, caso.numero), caso.toca)
            << caso.nombre;
    }
}

// One run of the application, end of match after end of match: one pacing state, which only
// grows, across every match of the run.
TEST(AnunciosRitmo, UnaEjecucionCompleta) {
    // Handed to every match below, so each new scene continues from the count and time the one
    // before left. The blocks depend on their order.
    ClaseEstatica::State ejecucion;
    // Makes this the state that the direct ClaseEstatica calls in this test work on; it has to be
    // in place before the set-up below.
    ClaseEstatica::ScopedState enUso(ejecucion);
    // The set-up puts the last advert far enough back for the first match. Counted from 0 instead,
    // an end at 40 s would be too early.
    ClaseEstatica::InicializaTiempoAnuncios();

    {
        SCOPED_TRACE("the first end of match after the set-up shows the interstitial");
        PartidoAnuncios p(-1, true, true, &ejecucion);
        p.finPartidaEn(40.0);
        EXPECT_EQ(p.red.counts().interstitialsShown, 1);
        EXPECT_EQ(p.video.shownCount(), 0);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 1);
        EXPECT_FLOAT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 40.0f);
    }
    {
        SCOPED_TRACE("too soon after it: nothing");
        PartidoAnuncios p(-1, true, true, &ejecucion);
        // Only 160 s after the advert at 40 s, although both kinds are ready.
        p.finPartidaEn(200.0);
        EXPECT_EQ(p.mostrados(), 0);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 1);
        EXPECT_FLOAT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 40.0f);
    }
    {
        SCOPED_TRACE("neither ready: nothing, and the pacing state is unchanged");
        PartidoAnuncios p(-1, false, false, &ejecucion);
        // 860 s have passed, so the wait is over and only the lack of a ready advert stops it. A
        // failed try must not use up one of the five.
        p.finPartidaEn(900.0);
        EXPECT_EQ(p.mostrados(), 0);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 1);
        EXPECT_FLOAT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 40.0f);
    }
    {
        SCOPED_TRACE("the interstitial not loaded, the video ready: the video");
        PartidoAnuncios p(-1, false, true, &ejecucion);
        // The same clock time as in the block before, which works because that try left the last
        // time at 40 s. The video counts in the same number and restarts the same wait.
        p.finPartidaEn(900.0);
        EXPECT_EQ(p.red.counts().interstitialsShown, 0);
        EXPECT_EQ(p.video.shownCount(), 1);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 2);
        EXPECT_FLOAT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 900.0f);
    }
    {
        SCOPED_TRACE("last advert at 100 s: nothing at exactly 325 s, an advert just after");
        // Moves the last time back from 900 s to 100 s so that the limit falls at 325 s; the count
        // stays at 2.
        ClaseEstatica::PonTiempoUltimoAnuncio(100.0f);
        PartidoAnuncios p(-1, true, true, &ejecucion);
        p.finPartidaEn(325.0);
        EXPECT_EQ(p.mostrados(), 0);
        // Asked again in the same match: the refused try neither used up the loaded interstitial
        // nor moved the last time. 325.25 - 100 = 225.25 is past the limit, and a float holds
        // these values exactly.
        p.finPartidaEn(325.25);
        EXPECT_EQ(p.red.counts().interstitialsShown, 1);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 3);
        EXPECT_FLOAT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 325.25f);
    }
    {
        SCOPED_TRACE("both ready: the interstitial, not the video as well");
        PartidoAnuncios p(-1, true, true, &ejecucion);
        // 274.75 s after the last advert, so the wait does not interfere with the choice between
        // the two.
        p.finPartidaEn(600.0);
        EXPECT_EQ(p.red.counts().interstitialsShown, 1);
        EXPECT_EQ(p.video.shownCount(), 0);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 4);
    }
    {
        SCOPED_TRACE("the fifth advert, then none however late");
        PartidoAnuncios quinto(-1, true, true, &ejecucion);
        // 300 s after the advert at 600 s and with four shown: the last one the run allows.
        quinto.finPartidaEn(900.0);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 5);
        PartidoAnuncios p(-1, true, true, &ejecucion);
        // The wait is long over, so only the count of five can refuse. The last time staying at
        // 900 s shows that the refusal leaves the state alone.
        p.finPartidaEn(1e6);
        EXPECT_EQ(p.mostrados(), 0);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 5);
        EXPECT_FLOAT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 900.0f);
    }
}

}  // namespace
}  // namespace volandra
