// The match on screens of other shapes, with the house adverts' banner drawn over it as in the
// window: the camera shows the whole table above the banner's band, the score and clock are
// sized by the screen's shorter side, and a press on the banner stays with the banner instead of
// aiming a shot.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiSystem.h"
#include "game/ads/Anuncios.h"
#include "game/ads/HouseAdBanner.h"
#include "game/ads/HouseAdNetwork.h"
#include "game/core/EscenaPrueba.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {
namespace {

constexpr const char* kCatalogo = R"(
[ad]
title = A house advert
url = https://example.org/advert
)";

/// "Juego" loaded through the registry on a screen of `ancho` x `alto` pixels at `dpi`, its
/// adverts served by the house network (drawn as controls, as in the window), the pointer
/// driven by `puntero`.
struct PartidaEnPantalla : prueba::EscenaPrueba {
    engine::RecordingOperatingSystem os{&trace};
    engine::Settings ajustes;
    std::unique_ptr<HouseAdNetwork> red;
    std::function<void(engine::Input&)> puntero;

    PartidaEnPantalla(int ancho, int alto, float dpi = 160.0f) {
        prefs.setInt("gdpr_respuesta", 1);
        services.os = &os;
        ajustes.set(Anuncios::kAppIdKey, "house-pub-1234567890123456~1111111111");
        ajustes.set(Anuncios::kBannerIdKey, "house-pub-1234567890123456/2222222222");
        services.settings = &ajustes;
        HouseAdOptions opciones;
        opciones.catalogue = HouseAdCatalogue::parse(kCatalogo).catalogue;
        opciones.loadDelaySeconds = 0.0;
        red = std::make_unique<HouseAdNetwork>(opciones, log, &os, &trace);
        services.ads = red.get();
        red->setScene(scene.get());
        scene->screen().width = ancho;
        scene->screen().height = alto;
        scene->screen().dpi = dpi;
        scene->system<engine::Input>().setSource(
            std::make_shared<prueba::EntradaFuncion>([this](engine::Input& input, engine::Scene&) {
                if (puntero)
                    std::exchange(puntero, {})(input);
            }));
        scene->system<engine::UiSystem>();
        registerGameScenes(scene->sceneManager());
        scene->sceneManager().loadScene("Juego");
        scene->runFrame(0.02);
    }
    ~PartidaEnPantalla() { red->setScene(nullptr); }

    /// Runs frames until the banner is on screen (its load completes on another thread).
    engine::Button* esperaBanner() {
        const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < limite) {
            scene->runFrame(0.02);
            if (engine::GameObject* objeto = scene->find("HouseAdBanner"))
                return objeto->getComponent<engine::Button>();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return nullptr;
    }
    engine::Vec2 pantalla() const {
        return {static_cast<float>(scene->screen().width),
                static_cast<float>(scene->screen().height)};
    }
};

TEST(MatchOnScreen, APressOnTheBannerOpensTheAdvertAndDoesNotShoot) {
    PartidaEnPantalla p(540, 960);
    engine::Button* banner = p.esperaBanner();
    ASSERT_NE(banner, nullptr);
    p.frames(110, 0.02);  // past the whistle
    auto* generador = p.scene->findObjectOfType<GeneradorAtacantes>();
    ASSERT_TRUE(generador->nivelComenzado);

    const engine::Vec2 enBanner = banner->bottomLeft() + banner->size * 0.5f;
    p.puntero = [enBanner](engine::Input& input) { input.pressPointer(enBanner); };
    p.frames(10, 0.02);
    EXPECT_FALSE(generador->haHechoClickPrimero) << "the striker took a press on the banner";
    p.puntero = [](engine::Input& input) { input.releasePointer(); };
    p.frames(30, 0.02);
    EXPECT_FALSE(generador->haHechoClickPrimero);
    EXPECT_EQ(p.trace.eventsOf("open_url").size(), 1u) << "the banner had its tap";

    // The same press on the table, just above the banner, is the striker's.
    const engine::Camera* camara = engine::Camera::main(*p.scene);
    const engine::Vec3 mesa =
        camara->worldToScreenPoint({0.3f, GeometriaMesa::kAlturaMesa, 0.0f}, p.pantalla());
    ASSERT_GT(mesa.y, banner->bottomLeft().y + banner->size.y);
    p.puntero = [mesa](engine::Input& input) { input.pressPointer({mesa.x, mesa.y}); };
    p.frames(2, 0.02);
    EXPECT_TRUE(generador->haHechoClickPrimero);
}

TEST(MatchOnScreen, TheWholeTableShowsAboveTheBannerOnEveryShapeOfScreen) {
    struct Caso {
        int ancho, alto;
        float dpi;
    } casos[] = {
        {540, 960, 160.0f},  {1080, 1920, 480.0f}, {720, 1600, 160.0f},
        {1280, 720, 160.0f}, {1000, 300, 160.0f},  {1080, 2400, 420.0f},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.ancho) + "x" + std::to_string(c.alto));
        PartidaEnPantalla p(c.ancho, c.alto, c.dpi);
        engine::Button* banner = p.esperaBanner();
        ASSERT_NE(banner, nullptr);
        const float encimaBanner = banner->bottomLeft().y + banner->size.y;
        const engine::Camera* camara = engine::Camera::main(*p.scene);
        // The field's corners on the table top and the walls' outer top corners.
        const float x0 = GeometriaMesa::kXPorteria - 0.02f, x1 = GeometriaMesa::kXFondo + 0.02f;
        const float z = GeometriaMesa::kMitadAncho + 0.02f;
        const float y = GeometriaMesa::kAlturaMesa + 0.1f;
        float izquierda = 1e9f, derecha = -1e9f, abajo = 1e9f, arriba = -1e9f;
        for (float x : {x0, x1})
            for (float h : {GeometriaMesa::kAlturaMesa, y})
                for (float s : {-z, z}) {
                    const engine::Vec3 punto = camara->worldToScreenPoint({x, h, s}, p.pantalla());
                    izquierda = std::min(izquierda, punto.x);
                    derecha = std::max(derecha, punto.x);
                    abajo = std::min(abajo, punto.y);
                    arriba = std::max(arriba, punto.y);
                }
        EXPECT_GE(izquierda, 0.0f);
        EXPECT_LE(derecha, static_cast<float>(c.ancho));
        EXPECT_GE(abajo, encimaBanner) << "behind the banner";
        EXPECT_LE(arriba, static_cast<float>(c.alto));
        // Framed, not lost in the sky: the table spans most of the width, or (the camera keeps
        // looking where it did, so the table does not sit centred) much of the height left.
        const float anchoUsado = (derecha - izquierda) / static_cast<float>(c.ancho);
        const float altoUsado = (arriba - abajo) / (static_cast<float>(c.alto) - encimaBanner);
        EXPECT_TRUE(anchoUsado > 0.9f || altoUsado > 0.6f) << anchoUsado << " " << altoUsado;
        // A screen taller than 9:16 gives its height to the table, not to a band of sky.
        if (c.ancho * 16 < c.alto * 9) {
            EXPECT_GT(altoUsado, 0.65f) << "the table leaves the height empty";
        }
        // The score and the clock, laid out for 1080 x 1920, go by the shorter side: as large on
        // a screen on its side as upright, not shrunk to fit the layout's height.
        engine::GameObject* marcadores = p.scene->find("Canvas");
        ASSERT_NE(marcadores, nullptr);
        EXPECT_FLOAT_EQ(marcadores->getComponent<engine::Canvas>()->scaleFactor(),
                        static_cast<float>(std::min(c.ancho, c.alto)) / 1080.0f);
    }
}

}  // namespace
}  // namespace volandra
