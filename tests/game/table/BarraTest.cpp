/*
 * Checks how a Barra takes its starting speed from the stored difficulty, slides along z, speeds
 * up at intervals and turns back at walls. The Barras fixture stores the difficulty first, then
 * makes rods and tagged figures, and the first frame applies the setting to them. The sign of
 * velocidadBarra is the direction of travel, while velocidadInicialBarra holds a magnitude, so
 * several cases run rods both ways.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "game/core/EscenaPrueba.h"
#include "game/table/Barra.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

struct Barras {
    EscenaPrueba e;

    explicit Barras(int dificultad) { e.prefs.setInt("dificultad_actual", dificultad); }

    Barra& barra(float velocidad = 0.2f) {
        Barra& barra = e.s().createObject("Barra").addComponent<Barra>();
        // Set after the component is added, so the rod must not work out its starting speed before
        // the first frame.
        barra.velocidadBarra = velocidad;
        return barra;
    }

    engine::GameObject& figura() {
        // The figure is made outside any rod, so it can only be found by its tag and not as a
        // rod's child.
        engine::GameObject& objeto = e.s().createObject("Figura");
        objeto.setTag(Barra::kTagDesaparecer);
        return objeto;
    }
};

TEST(Barra, DifficultySetsTheStartingSpeedAndTheTaggedFigures) {
    struct Caso {
        int dificultad;
        float velocidad;
        bool figurasActivas;
    };
    const Caso casos[] = {
        {0, 0.2f / 1.4f, false}, {1, 0.2f / 1.4f, true},
        {2, 0.2f, true},         {7, 0.2f, true},  // an unknown code leaves the scene as it was
        {-1, 0.2f, true},
    };
    for (const Caso& caso : casos) {
        Barras b(caso.dificultad);
        Barra& barra = b.barra();
        engine::GameObject& figura = b.figura();
        b.e.frames(1, 0.02);
        EXPECT_FLOAT_EQ(barra.velocidadInicialBarra, caso.velocidad) << caso.dificultad;
        EXPECT_EQ(figura.activeSelf(), caso.figurasActivas) << caso.dificultad;
    }
}

TEST(Barra, UnknownDifficultyKeepsAFigureTheSceneSwitchedOff) {
    Barras b(5);
    b.barra();
    engine::GameObject& apagada = b.figura();
    // Starting switched off tells "left alone" apart from "switched on", which the active figures
    // of the table above cannot do for an unknown code.
    apagada.setActive(false);
    b.e.frames(1, 0.02);
    EXPECT_FALSE(apagada.activeSelf());
}

TEST(Barra, OnEasyEveryRodStartsSlowerAndTheFiguresGo) {
    Barras b(0);
    Barra& primera = b.barra(0.28f);
    Barra& segunda = b.barra(-0.14f);
    engine::GameObject& figura = b.figura();
    b.e.frames(1, 0.02);
    EXPECT_FALSE(figura.activeSelf());
    // Each rod divides its own speed by 1.4 exactly once: 0.28 becomes 0.2 and -0.14 becomes -0.1,
    // even with two rods handling the same difficulty and figure.
    EXPECT_FLOAT_EQ(primera.velocidadBarra, 0.2f);
    EXPECT_FLOAT_EQ(segunda.velocidadBarra, -0.1f);
    EXPECT_FLOAT_EQ(segunda.velocidadInicialBarra, 0.1f);
}

TEST(Barra, MovesAlongZAndSpeedsUpEveryFiveSecondsUntilPastTheCap) {
    for (float inicial : {0.2f, -0.2f}) {
        Barras b(2);
        Barra& barra = b.barra(inicial);
        b.e.frames(1, 0.25);
        EXPECT_FLOAT_EQ(barra.transform().position().z, inicial * 0.25f);
        b.e.frames(18, 0.25);
        EXPECT_FLOAT_EQ(barra.velocidadBarra, inicial);  // 4.75 s
        b.e.frames(1, 0.25);
        EXPECT_FLOAT_EQ(barra.velocidadBarra, inicial * 1.05f);  // 5 s
        EXPECT_FLOAT_EQ(barra.contadorSegundos, 0.0f);
        // 18 further intervals of 20 frames. For a start of 0.2 the 18th speed-up gives about
        // 0.481, still under the cap, and the 19th about 0.505, past it; the speed stays there and
        // is not cut back to the cap.
        b.e.frames(18 * 20, 0.25);  // 95 s: the 19th speed-up
        const float tope = inicial * std::pow(1.05f, 19.0f);
        EXPECT_NEAR(barra.velocidadBarra, tope, 1e-5f);
        b.e.frames(400, 0.25);  // the cap test fails from then on
        EXPECT_NEAR(barra.velocidadBarra, tope, 1e-5f);
        // Without further speed-ups the counter is no longer reset, so it runs through the whole
        // 100 s.
        EXPECT_GT(barra.contadorSegundos, 99.0f);
    }
}

TEST(Barra, TurnsBackOnlyAtAReboundWall) {
    Barras b(2);
    b.e.s().layers().define(10, "ReboteMesa");
    b.e.s().layers().define(12, "Bola");
    Barra& barra = b.barra(0.3f);
    b.e.frames(1, 0.02);
    engine::Collision contacto;
    // Only the layer's name is filled in, so the rod has to decide by that alone.
    contacto.layerName = "Bola";
    barra.onCollisionEnter(contacto);
    EXPECT_FLOAT_EQ(barra.velocidadBarra, 0.3f);
    contacto.layerName = "ReboteMesa";
    barra.onCollisionEnter(contacto);
    EXPECT_FLOAT_EQ(barra.velocidadBarra, -0.3f);
    barra.onCollisionEnter(contacto);
    EXPECT_FLOAT_EQ(barra.velocidadBarra, 0.3f);
}

TEST(Barra, AKinematicRodBouncesBetweenWalls) {
    Barras b(2);
    engine::Scene& s = b.e.s();
    s.layers().define(10, "ReboteMesa");
    for (float z : {-0.4f, 0.4f}) {
        engine::GameObject& pared = s.createObject("Pared");
        pared.setLayer(10);
        pared.transform().setPosition({0.0f, 0.0f, z});
        pared.addComponent<engine::BoxCollider>().setSize({0.2f, 0.2f, 0.02f});
    }
    Barra& barra = b.barra(0.5f);
    auto& cuerpo = barra.gameObject().addComponent<engine::Rigidbody>();
    // Walls do not push a kinematic body back, so the turn has to come from the rod's own contact
    // handler. The box sits on a child, whose contacts have to reach the Barra on the parent.
    cuerpo.setKinematic(true);
    engine::GameObject& figura = s.createObject("Figura", &barra.transform());
    figura.addComponent<engine::BoxCollider>().setSize({0.02f, 0.1f, 0.05f});
    float zMin = 0.0f, zMax = 0.0f;
    for (int i = 0; i < 300; ++i) {  // 6 s: several trips across
        b.e.frames(1, 0.02);
        zMin = std::min(zMin, barra.transform().position().z);
        zMax = std::max(zMax, barra.transform().position().z);
    }
    // The figure's face turns at the wall's face (0.39 - 0.025), give or take a step.
    EXPECT_NEAR(zMax, 0.365f, 0.02f);
    // One step is 0.5 * 0.02 = 0.01, so the tolerance allows two.
    EXPECT_NEAR(zMin, -0.365f, 0.02f);
    EXPECT_GE(std::fabs(barra.velocidadBarra), 0.5f);
}

TEST(Barra, SwitchedOffItStaysAndKeepsItsSpeedAndCounter) {
    Barras b(2);
    Barra& barra = b.barra(0.2f);
    b.e.frames(12, 0.25);  // 3 s
    const float z = barra.transform().position().z;
    barra.setEnabled(false);
    // These 10 s would bring two speed-ups if the counter went on while the rod is off.
    b.e.frames(40, 0.25);
    EXPECT_FLOAT_EQ(barra.transform().position().z, z);
    EXPECT_FLOAT_EQ(barra.contadorSegundos, 3.0f);
    barra.setEnabled(true);
    b.e.frames(8, 0.25);  // 2 more seconds complete the interval
    EXPECT_FLOAT_EQ(barra.velocidadBarra, 0.2f * 1.05f);
}

}  // namespace
}  // namespace volandra
