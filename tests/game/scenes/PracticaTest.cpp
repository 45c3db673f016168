// The practice table as the game registers it, played with exact frames: the boxes launched at
// the thin wall, the gate on the guarded lane, the pads under the pointer; and the free-flight
// camera switched on for every scene.

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "game/core/EscenaPrueba.h"
#include "game/scenes/CamaraLibre.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/DontGoThroughThings.h"
#include "game/table/FreeflightCamera.h"
#include "game/table/GeneradorPads.h"
#include "game/table/PadSigueMouse.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

/// A scene of the game's registry whose input is a function of the frame number.
struct Partida {
    EscenaPrueba e;
    std::function<void(engine::Input&, long long frame)> entrada;

    Partida() {
        registerGameScenes(e.s().sceneManager());
        e.s().system<engine::Input>().setSource(std::make_shared<prueba::EntradaFuncion>(
            [this](engine::Input& input, engine::Scene& s) {
                if (entrada)
                    entrada(input, static_cast<long long>(s.time().frameCount));
            }));
    }
    engine::Scene& s() { return e.s(); }
    void carga(const char* nombre) {
        s().sceneManager().loadScene(nombre);
        e.frames(1, 1.0 / 60.0);
    }
};

TEST(Practica, SpaceLaunchesTheBoxesAndOnlyTheGuardedOneStopsAtTheThinWall) {
    Partida p;
    p.carga(kEscenaPractica);
    engine::GameObject* guardada = p.s().find("CajaGuardada");
    engine::GameObject* libre = p.s().find("CajaSinGuardia");
    engine::GameObject* muro = p.s().find("MuroFino");
    ASSERT_TRUE(guardada && libre && muro);
    EXPECT_NE(guardada->getComponent<DontGoThroughThings>(), nullptr);
    EXPECT_EQ(libre->getComponent<DontGoThroughThings>(), nullptr);
    // The boxes fly along -x: the wall's face toward them.
    const float caraMuro = muro->transform().position().x + 0.003f;

    p.entrada = [](engine::Input& input, long long frame) {
        if (frame == 5)
            input.pressKey(engine::Key::Space);
        else
            input.releaseKey(engine::Key::Space);
    };
    p.e.frames(60, 1.0 / 60.0);
    EXPECT_TRUE(p.e.log.saw("cajas lanzadas"));
    EXPECT_GT(guardada->transform().position().x, caraMuro);
    EXPECT_LT(guardada->transform().position().x, caraMuro + 0.1f);
    EXPECT_LT(libre->transform().position().x, caraMuro - 1.0f) << "the unguarded box passed";
    EXPECT_EQ(p.e.log.count("puerta cruzada por CajaGuardada"), 1);
    EXPECT_EQ(p.e.log.count("SendMessage OnTriggerEnter has no receiver!"), 0);
    // Put back into contact with the wall, it is pushed out of it: its drag stills that push
    // before it has drifted back along the lane.
    p.e.frames(180, 1.0 / 60.0);
    EXPECT_GT(guardada->transform().position().x, caraMuro);
    EXPECT_LT(guardada->transform().position().x, caraMuro + 0.1f);
}

TEST(Practica, HoldsTheStrikerStartedAndThePadsWithTheirTemplateAndAFreeCamera) {
    Partida p;
    p.carga(kEscenaPractica);
    p.e.frames(1, 1.0 / 60.0);
    const auto* generador = p.s().findObjectOfType<GeneradorAtacantes>();
    ASSERT_NE(generador, nullptr);
    EXPECT_TRUE(generador->nivelComenzado);
    const auto* pads = p.s().findObjectOfType<GeneradorPads>();
    ASSERT_NE(pads, nullptr);
    EXPECT_NE(pads->pad, nullptr);
    EXPECT_NE(p.s().findObjectOfType<PadSigueMouse>(), nullptr);
    engine::Camera* camara = engine::Camera::main(p.s());
    ASSERT_NE(camara, nullptr);
    const auto* libre = camara->getComponent<FreeflightCamera>();
    ASSERT_NE(libre, nullptr);
    EXPECT_EQ(libre->speedNormal, kVelocidadCamaraLibre);
    EXPECT_EQ(p.e.log.count("GeneradorPads on 'GeneradorPads' has no pad template: it makes no "
                            "pads"),
              0);
}

TEST(CamaraLibre, OnceSwitchedOnEverySceneMainCameraFlies) {
    Partida p;
    ActivaCamaraLibre(p.s());
    p.entrada = [](engine::Input& input, long long) {
        input.pressKey(engine::Key::W);
        input.setAxesFromKeys();
    };
    for (const char* escena : {"Juego", "Ayuda"}) {
        SCOPED_TRACE(escena);
        p.carga(escena);
        engine::Camera* camara = engine::Camera::main(p.s());
        ASSERT_NE(camara, nullptr);
        ASSERT_EQ(camara->gameObject().getComponents<FreeflightCamera>().size(), 1u);
        const engine::Vec3 antes = camara->transform().position();
        const engine::Vec3 delante = camara->transform().forward();
        p.e.frames(6, 0.1);
        const engine::Vec3 movido = camara->transform().position() - antes;
        // The match runs at its own game speed, and the flight follows game time.
        const auto escala = static_cast<float>(p.s().time().timeScale);
        EXPECT_NEAR(glm::dot(movido, delante), 6 * 0.1f * escala * kVelocidadCamaraLibre, 1e-3f);
        EXPECT_EQ(camara->gameObject().getComponents<FreeflightCamera>().size(), 1u)
            << "added once";
    }
}

}  // namespace
}  // namespace volandra
