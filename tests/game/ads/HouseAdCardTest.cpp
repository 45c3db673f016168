// The full-screen house adverts as a player meets them: every shape of screen from a wide
// landscape to a tall phone lays their texts out apart from one another, and the card holds all
// input until it closes, the back key closing it as a phone's does.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/LabelLayouts.h"
#include "engine/ui/Button.h"
#include "engine/ui/LabelPlacement.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/CatalogoAnunciosCasa.h"
#include "game/ads/HouseAdCard.h"
#include "game/ads/HouseAdContext.h"
#include "game/core/EscenaPrueba.h"

namespace volandra {
namespace {

// Lays house advert cards out on simulated screens, measures them, then sends them key presses.
// EscenaTarjeta owns a scene whose input comes from a function handed over for a single frame, and
// shows the card in it. Caja is a rectangle given by its bottom-left corner and size, with which
// the layout test checks that buttons and texts stay on the screen and apart. The input tests put
// a LectorEscape in the same scene to count the back key presses that get past the card. Time
// moves only through frame, so each test decides how far a card's countdown has run.
struct Caja {
    std::string nombre;
    engine::Vec2 esquina, tamano;
    // The comparisons are strict, so boxes that share an edge do not meet: one from 0 to 10 and
    // one from 10 to 20 fail at 10 < 10.
    bool cruza(const Caja& otra) const {
        return esquina.x < otra.esquina.x + otra.tamano.x &&
               otra.esquina.x < esquina.x + tamano.x &&
               esquina.y < otra.esquina.y + otra.tamano.y && otra.esquina.y < esquina.y + tamano.y;
    }
    // Half a pixel of slack on each side absorbs rounding in the layout: a box starting at -0.4
    // still counts as inside a screen starting at 0, one at -0.6 does not.
    bool dentroDe(const Caja& otra) const {
        return esquina.x >= otra.esquina.x - 0.5f && esquina.y >= otra.esquina.y - 0.5f &&
               esquina.x + tamano.x <= otra.esquina.x + otra.tamano.x + 0.5f &&
               esquina.y + tamano.y <= otra.esquina.y + otra.tamano.y + 0.5f;
    }
};

/// A scene with a card of `tipo` on a screen of `ancho` x `alto`, input from `teclas`.
struct EscenaTarjeta {
    // The order of the members matters: the scene is built from log and services, so they are
    // declared ahead of it and are destroyed after it.
    engine::Trace trace;
    engine::Log log;
    engine::Services services;
    engine::Scene scene{log, services};
    std::shared_ptr<HouseAdContext> contexto = std::make_shared<HouseAdContext>();
    std::shared_ptr<prueba::EntradaFuncion> entrada;
    // Input for the next frame only; empty means that no key changes.
    std::function<void(engine::Input&)> siguiente;

    // The context, the trace's clock and the input function all keep addresses inside this object,
    // so it has to stay where it was built.
    EscenaTarjeta(int ancho, int alto) {
        scene.screen().width = ancho;
        scene.screen().height = alto;
        contexto->trace = &trace;
        contexto->scene = &scene;
        trace.setClock(&scene.time());
        entrada =
            std::make_shared<prueba::EntradaFuncion>([this](engine::Input& in, engine::Scene&) {
                // The function is taken out before it runs, so a press is fed to one frame and not
                // repeated in the next.
                if (siguiente)
                    std::exchange(siguiente, {})(in);
            });
        scene.system<engine::Input>().setSource(entrada);
        scene.system<engine::UiSystem>();
    }
    HouseAdCard& muestra(HouseAdCard::Kind tipo, const HouseAd& anuncio) {
        return HouseAdCard::show(scene, tipo, anuncio, contexto);
    }
    void frame(std::function<void(engine::Input&)> entradaFrame = {}, double dt = 0.02) {
        // Assigned on each call, so a frame without an argument has no input, whatever came
        // before.
        siguiente = std::move(entradaFrame);
        scene.runFrame(dt);
    }
};

/// Reads whether the back key reached the game beneath the card.
class LectorEscape : public engine::Component {
  public:
    // Counted by polling in update, as a game component would read the key. It stays 0 only if the
    // card hides the press in the frame that closes it as well.
    int vistos = 0;
    void update() override {
        if (scene().system<engine::Input>().getKeyDown(engine::Key::Escape))
            ++vistos;
    }
};

TEST(HouseAdCardLayout, NoTwoTextsOrButtonsMeetOnAnyShapeOfScreen) {
    const std::vector<HouseAd> anuncios =
        HouseAdCatalogue::parse(CatalogoAnunciosCasa()).catalogue.entries();
    // With no entries the loops below would pass without measuring anything.
    ASSERT_FALSE(anuncios.empty());
    engine::FontLibrary fuentes;
    engine::LabelLayouts maquetas(fuentes);
    struct Pantalla {
        int ancho, alto;
    } pantallas[] = {{1024, 768},  {1280, 720}, {1920, 1080}, {540, 960},
                     {1080, 1920}, {720, 1600}, {1080, 2400}, {360, 640}};
    for (const Pantalla& p : pantallas) {
        for (HouseAdCard::Kind tipo : {HouseAdCard::Kind::Interstitial, HouseAdCard::Kind::Video}) {
            for (const HouseAd& anuncio : anuncios) {
                SCOPED_TRACE(std::to_string(p.ancho) + "x" + std::to_string(p.alto) + " " +
                             anuncio.title);
                EscenaTarjeta e(p.ancho, p.alto);
                HouseAdCard& tarjeta = e.muestra(tipo, anuncio);
                // Two frames of one second bring the card to 2 s: just enough for an
                // interstitial's close button, while a video still has 3 of its 5 seconds to
                // count. That is when the most elements are up together.
                e.frame({}, 1.0);
                e.frame({}, 1.0);  // the close button is up, the countdown still shows
                // Only an interstitial has to show its button by now; for a video the condition
                // holds either way.
                ASSERT_TRUE(tarjeta.closeButtonShown() || tipo == HouseAdCard::Kind::Video);
                const Caja pantalla{"screen",
                                    {0.0f, 0.0f},
                                    {static_cast<float>(p.ancho), static_cast<float>(p.alto)}};
                std::vector<Caja> cajas;
                for (auto* boton : tarjeta.gameObject().getComponentsInChildren<engine::Button>()) {
                    const Caja cara{boton->gameObject().name(), boton->bottomLeft(), boton->size};
                    EXPECT_TRUE(cara.dentroDe(pantalla)) << cara.nombre;
                    cajas.push_back(cara);
                    // A caption keeps inside its own button.
                    auto* rotulo = boton->gameObject().getComponentInChildren<engine::Text>();
                    ASSERT_NE(rotulo, nullptr);
                    // placeLabel gives the block as laid out with the fonts, so a caption too long
                    // for its button is caught even where the object itself is small enough.
                    const auto sitio = engine::placeLabel(maquetas, *rotulo);
                    EXPECT_TRUE((Caja{"", sitio.bottomLeft, sitio.size}.dentroDe(cara)))
                        << cara.nombre;
                }
                for (auto* texto : tarjeta.gameObject().getComponentsInChildren<engine::Text>()) {
                    // A caption lies on its button on purpose and would be reported as meeting it,
                    // so texts directly under a button are left out here. Only the immediate
                    // parent is looked at, and it is used without a null check, so a text in the
                    // card needs a parent.
                    if (texto->text.empty() ||
                        texto->transform().parent()->gameObject().getComponent<engine::Button>())
                        continue;
                    const auto sitio = engine::placeLabel(maquetas, *texto);
                    const Caja bloque{texto->gameObject().name(), sitio.bottomLeft, sitio.size};
                    EXPECT_TRUE(bloque.dentroDe(pantalla)) << bloque.nombre;
                    cajas.push_back(bloque);
                }
                // Starting j at i + 1 compares each pair once and no box with itself: 4 boxes give
                // 6 comparisons.
                for (std::size_t i = 0; i < cajas.size(); ++i)
                    for (std::size_t j = i + 1; j < cajas.size(); ++j)
                        EXPECT_FALSE(cajas[i].cruza(cajas[j]))
                            << cajas[i].nombre << " meets " << cajas[j].nombre;
            }
        }
    }
}

TEST(HouseAdCardInput, TheBackKeyClosesAnInterstitialAtOnceAndNeverReachesTheGame) {
    const HouseAd anuncio =
        HouseAdCatalogue::parse(CatalogoAnunciosCasa()).catalogue.entries().front();
    EscenaTarjeta e(1280, 720);
    // In the scene before the card is shown, so the card has to keep the key from a component that
    // was there first.
    auto& juego = e.scene.createObject("Juego").addComponent<LectorEscape>();
    e.muestra(HouseAdCard::Kind::Interstitial, anuncio);
    e.frame();
    e.frame([](engine::Input& in) { in.pressKey(engine::Key::Escape); });
    // The release matters twice: it gives the key another frame in which it could leak to the
    // game, and it lets the later press count as a new one.
    e.frame([](engine::Input& in) { in.releaseKey(engine::Key::Escape); });
    EXPECT_EQ(e.scene.find("HouseAdInterstitial"), nullptr);
    EXPECT_EQ(juego.vistos, 0) << "the key that closed the advert also reached the game";
    int cierres = 0;
    // The comparison adds 1 or 0, and an event without the field reads as "". A card that closed
    // on both the press and the release would give 2.
    for (const auto& evento : e.trace.eventsOf("ad"))
        cierres += evento.value("event", "") == "interstitial_close";
    EXPECT_EQ(cierres, 1);
    // Closed, the next back key is the game's.
    e.frame([](engine::Input& in) { in.pressKey(engine::Key::Escape); });
    EXPECT_EQ(juego.vistos, 1);
}

TEST(HouseAdCardInput, AVideoSwallowsTheBackKeyUntilItsCountdownEnds) {
    const HouseAd anuncio =
        HouseAdCatalogue::parse(CatalogoAnunciosCasa()).catalogue.entries().front();
    EscenaTarjeta e(540, 960);
    auto& juego = e.scene.createObject("Juego").addComponent<LectorEscape>();
    HouseAdCard& tarjeta = e.muestra(HouseAdCard::Kind::Video, anuncio);
    e.frame();
    // One full tap: down in one frame and up in the next, so that a second call is again a fresh
    // press.
    auto escape = [&e] {
        e.frame([](engine::Input& in) { in.pressKey(engine::Key::Escape); });
        e.frame([](engine::Input& in) { in.releaseKey(engine::Key::Escape); });
    };
    escape();
    // Comparing addresses shows that this very card is still up, not another under the same name.
    ASSERT_EQ(e.scene.find("HouseAdVideo"), &tarjeta.gameObject()) << "closed mid-countdown";
    // 250 frames of 0.02 s are 5 s by themselves; the three frames already run put the card safely
    // past the end of its countdown.
    for (int i = 0; i < 250; ++i)
        e.frame();
    ASSERT_TRUE(tarjeta.closeButtonShown());
    escape();
    EXPECT_EQ(e.scene.find("HouseAdVideo"), nullptr);
    // Covers both taps, the one ignored during the countdown and the one that closed the card.
    EXPECT_EQ(juego.vistos, 0);
}

}  // namespace
}  // namespace volandra
