/*
 * Builds the match table through the EscenaMesa fixture and checks it in three ways: by the bounds
 * of its colliders, by projecting table points onto the screen, and by running frames. The layout
 * and camera tests read the scene as soon as it is built. The level, shot and rod tests first
 * switch off the generator object and then advance time in steps of 0.02 s. Each test builds its
 * own fixture, so no state passes from one to another. Most limits come from GeometriaMesa or from
 * the level's PerfilDificultad, so a change to those moves the expectations with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/core/PerfilDificultad.h"
#include "game/table/Ball.h"
#include "game/table/Barra.h"
#include "game/table/EscenaMesa.h"

namespace volandra {
namespace {

using prueba::EscenaMesa;

// The collider pointer is used unchecked, so the object passed in must carry a BoxCollider.
engine::Bounds limites(const engine::GameObject& objeto) {
    return objeto.getComponent<engine::BoxCollider>()->bounds();
}

TEST(Mesa, ObjectsSitOnTheirLayersWithTheGoalTwoFifthsOfTheWidth) {
    EscenaMesa m;
    const engine::Layers& capas = m.s().layers();
    EXPECT_EQ(capas.name(m.mesa.tablero->layer()), "Mesa");
    EXPECT_EQ(capas.name(m.mesa.porteria->layer()), "GolFavor");
    EXPECT_EQ(m.mesa.porteria->name(), "GolFavor");
    EXPECT_EQ(m.mesa.paredes.size(), 5u);
    for (engine::GameObject* pared : m.mesa.paredes)
        EXPECT_EQ(capas.name(pared->layer()), "ReboteMesa");
    EXPECT_EQ(capas.name(m.mesa.bola->root().layer()), "Bola");
    EXPECT_FLOAT_EQ(limites(*m.mesa.tablero).max().y, GeometriaMesa::kAlturaMesa);

    const engine::Bounds gol = limites(*m.mesa.porteria);
    // kMitadAncho is half the width, hence the doubling. The ratio may lie between 0.38 and 0.42.
    EXPECT_NEAR(gol.size().z / (2.0f * GeometriaMesa::kMitadAncho), 2.0f / 5.0f, 0.02f);
    // The goal's face towards the rods may stand up to 0.005 behind kXPorteria, but never in front
    // of it.
    EXPECT_LE(gol.max().x, GeometriaMesa::kXPorteria);
    EXPECT_GE(gol.max().x, GeometriaMesa::kXPorteria - 0.005f);

    // The rods stand where the table's geometry says, from the goal outwards.
    ASSERT_EQ(m.mesa.barras.size(), std::size(GeometriaMesa::kXBarras));
    // An empty list would let the tag loop at the end of this test pass without checking anything.
    EXPECT_FALSE(m.mesa.figurasDesaparecer.empty());
    for (std::size_t i = 0; i < m.mesa.barras.size(); ++i) {
        engine::GameObject* barra = m.mesa.barras[i];
        // Rod i pairs with kXBarras[i]; the equal sizes asserted above keep the index in range.
        EXPECT_FLOAT_EQ(barra->transform().position().x, GeometriaMesa::kXBarras[i]);
        EXPECT_EQ(capas.name(barra->layer()), "Barras");
        EXPECT_NE(barra->getComponent<Barra>(), nullptr);
        EXPECT_NE(barra->getComponent<engine::Animator>(), nullptr);
        EXPECT_TRUE(barra->getComponent<engine::Rigidbody>()->isKinematic());
        const auto figuras = barra->getComponentsInChildren<engine::BoxCollider>();
        EXPECT_FALSE(figuras.empty());
        for (engine::BoxCollider* figura : figuras) {
            // The rod's end stops meet only the walls; every other collider is a figure.
            if (capas.name(figura->gameObject().layer()) == "TopeBarra")
                continue;
            EXPECT_EQ(capas.name(figura->gameObject().layer()), "Barras");
            const engine::Bounds b = figura->bounds();
            // Between the goal and the player's side, clear of the power-up strip.
            EXPECT_GT(b.min().x, GeometriaMesa::kXPorteria);
            EXPECT_LE(b.max().x, GeometriaMesa::kXBarraMasCercana + 1e-5f);
            // The whole box must lie on one side of the strip: one that straddles either edge, or
            // covers the strip, fails both halves.
            EXPECT_TRUE(b.max().x < GeometriaMesa::kXFranjaLibreMin ||
                        b.min().x > GeometriaMesa::kXFranjaLibreMax);
            // Standing clear of the table top, low enough to stop a ball.
            EXPECT_GT(b.min().y, GeometriaMesa::kAlturaMesa);
            // 0.792 is also the height at which the shot test's ball rolls, so a figure whose
            // lower edge were above it could let the ball pass underneath.
            EXPECT_LT(b.min().y, 0.792f);
        }
    }
    for (engine::GameObject* figura : m.mesa.figurasDesaparecer)
        EXPECT_TRUE(figura->compareTag("atacantedesaparecer"));
}

// The table is built from the stored difficulty's profile: its rods with their figures and
// speed-ups, the figures that leave on easy gone from the first frame, the rods' starting speeds
// after the level's divisor, and the ball's lifetime.
TEST(Mesa, TheTableOfEachLevelIsItsProfile) {
    for (int dificultad : {0, 1, 2, 4}) {
        SCOPED_TRACE(dificultad);
        EscenaMesa m(dificultad);
        m.mesa.objetoGenerador->setActive(false);
        // The fields are read after one frame, so whatever the components set up during it is
        // included.
        m.frames(1, 0.02);
        const PerfilDificultad& perfil = perfilDificultad(dificultad);
        // Both lists are indexed together below, so a different length has to stop the test here.
        ASSERT_EQ(m.mesa.barras.size(), perfil.barras.size());
        for (std::size_t i = 0; i < perfil.barras.size(); ++i) {
            const DefinicionBarra& definicion = perfil.barras[i];
            const engine::GameObject& barra = *m.mesa.barras[i];
            EXPECT_EQ(barra.name(), definicion.nombre);
            const Barra& rod = *barra.getComponent<Barra>();
            // The profile's speed may carry a sign, while the starting speed is compared as a
            // magnitude: -0.6 with a divisor of 2 expects 0.3.
            EXPECT_FLOAT_EQ(rod.velocidadInicialBarra,
                            std::fabs(definicion.velocidad) / perfil.divisorVelocidad);
            EXPECT_FLOAT_EQ(rod.multiplicadorBarraCadaXs, perfil.multiplicadorBarraCadaXs);
            EXPECT_EQ(rod.segundosParaAumentarVelocidad, perfil.segundosParaAumentarVelocidad);
            EXPECT_FLOAT_EQ(rod.multiplicadorMaximo, perfil.multiplicadorMaximo);
            std::size_t figuras = 0;
            // Counting by layer keeps the end stops out, since they have a layer of their own:
            // three figures and two stops count as 3.
            for (const engine::BoxCollider* colisionador :
                 barra.getComponentsInChildren<engine::BoxCollider>(true))
                figuras += colisionador->gameObject().layer() == capas::kBarras ? 1 : 0;
            EXPECT_EQ(figuras, definicion.figuras.size()) << definicion.nombre;
        }
        ASSERT_EQ(m.mesa.figurasDesaparecer.size(), 1u);
        EXPECT_EQ(m.mesa.figurasDesaparecer[0]->activeSelf(),
                  perfil.figurasQuitables != FigurasQuitables::Quitadas);
        EXPECT_FLOAT_EQ(m.mesa.bola->root().getComponent<Ball>()->tiempoVidaBola,
                        perfil.segundosVidaBola);
    }
}

TEST(Mesa, CameraFramesTheTableOnAPortraitScreenWithTheGoalUpTheScreen) {
    EscenaMesa m;
    const float ancho = static_cast<float>(m.s().screen().width);
    const float alto = static_cast<float>(m.s().screen().height);
    // Two x values by two z values give the four corners of the playing surface, and each must
    // project strictly inside the screen.
    for (float x : {GeometriaMesa::kXPorteria, GeometriaMesa::kXFondo}) {
        for (float z : {-GeometriaMesa::kMitadAncho, GeometriaMesa::kMitadAncho}) {
            const engine::Vec2 p = m.pantalla(x, z);
            EXPECT_GT(p.x, 0.0f);
            EXPECT_LT(p.x, ancho);
            EXPECT_GT(p.y, 0.0f);
            EXPECT_LT(p.y, alto);
        }
    }
    // Screen y grows upwards, so the goal must appear at least a third of the screen's height
    // above the near point at x = 0.39.
    EXPECT_GT(m.pantalla(GeometriaMesa::kXPorteria, 0.0f).y,
              m.pantalla(0.39f, 0.0f).y + alto / 3.0f);
    // +z is to the right on the screen.
    EXPECT_GT(m.pantalla(0.0f, 0.2f).x, m.pantalla(0.0f, -0.2f).x);
}

TEST(Mesa, AFullShotFromThePlayersAreaRollsLevelIntoTheGoal) {
    for (float x : {-0.1f, 0.39f}) {
        EscenaMesa m;
        // With the rods gone, nothing on the table can deflect the shot before it reaches the
        // goal.
        m.quitaBarras();
        m.mesa.objetoGenerador->setActive(false);
        m.frames(1, 0.02);
        Ball& bola =
            *m.s()
                 .instantiate(*m.mesa.bola, {x - 0.02f, 0.792f, 0.05f}, engine::identityRotation())
                 .getComponent<Ball>();
        // Read before the shot, so the start height is judged apart from any drift while rolling.
        const float yInicial = bola.transform().position().y;
        bola.daleVelocidad({-1.0f, 0.0f, 0.0f});
        float yMin = yInicial, yMax = yInicial;
        // Ends with the first firework, or after 200 frames, which is 4 s of game time.
        for (int i = 0; i < 200 && m.e.llamados("FuegoArtificial").empty(); ++i) {
            m.frames(1, 0.02);
            // The ball can leave the scene during the frame, so `bola` is read only while an
            // object of that name is still found.
            if (!m.e.llamados("Bola").empty()) {
                yMin = std::min(yMin, bola.transform().position().y);
                yMax = std::max(yMax, bola.transform().position().y);
            }
        }
        EXPECT_EQ(m.e.llamados("FuegoArtificial").size(), 1u) << x;
        EXPECT_NEAR(yInicial, 0.792f, 1e-5f);
        EXPECT_NEAR(yMin, 0.792f, 2e-3f);
        EXPECT_NEAR(yMax, 0.792f, 2e-3f);
        const auto sonidos = m.e.sonidos();
        EXPECT_NE(std::find(sonidos.begin(), sonidos.end(), "gol"), sonidos.end()) << x;
    }
}

TEST(Mesa, RodsStayBetweenTheSideWallsThroughAMatch) {
    EscenaMesa m;
    m.mesa.objetoGenerador->setActive(false);
    // The end stops reach the walls and turn back within a frame's step at the top speed; the
    // figures keep a ball's width from them, less that one step at the very most.
    float topeMin = 0.0f, topeMax = 0.0f, figuraMin = 0.0f, figuraMax = 0.0f;
    for (int i = 0; i < 120 * 50; ++i) {  // two minutes: every rod at its top speed
        m.frames(1, 0.02);
        for (engine::GameObject* barra : m.mesa.barras) {
            for (engine::BoxCollider* colisionador :
                 barra->getComponentsInChildren<engine::BoxCollider>()) {
                // End stops and figures have different limits, so their extremes are gathered
                // apart. The two references below pick the pair to update.
                const bool tope = colisionador->gameObject().layer() == capas::kTopeBarra;
                float& menor = tope ? topeMin : figuraMin;
                float& mayor = tope ? topeMax : figuraMax;
                // The extremes start at 0, the table's middle, and only ever widen, over all rods
                // and all frames.
                menor = std::min(menor, colisionador->bounds().min().z);
                mayor = std::max(mayor, colisionador->bounds().max().z);
            }
        }
    }
    // 1.4 times 0.02 is 0.028: how far a stop may overshoot a wall in the frame before its rod
    // turns back.
    const float paso = 1.4f * 0.02f;  // the fastest rod's top speed times a step
    EXPECT_GT(topeMin, -GeometriaMesa::kMitadAncho - paso);
    EXPECT_LT(topeMax, GeometriaMesa::kMitadAncho + paso);
    EXPECT_LT(topeMin, -GeometriaMesa::kMitadAncho + 0.01f);  // they do reach the walls
    EXPECT_GT(topeMax, GeometriaMesa::kMitadAncho - 0.01f);
    // 2 * kRadioBola is a ball's width, the gap left between a figure and the wall.
    EXPECT_GT(figuraMin, -GeometriaMesa::kMitadAncho + 2.0f * GeometriaMesa::kRadioBola - paso);
    EXPECT_LT(figuraMax, GeometriaMesa::kMitadAncho - 2.0f * GeometriaMesa::kRadioBola + paso);
    for (engine::GameObject* barra : m.mesa.barras) {
        const Barra& rod = *barra->getComponent<Barra>();
        // A rod's speed changes sign when it turns back, so only its size counts. Passing 2.5
        // times the start shows that the speed-ups took effect.
        EXPECT_GT(std::fabs(rod.velocidadBarra), 2.5f * rod.velocidadInicialBarra);
    }
}

}  // namespace
}  // namespace volandra
