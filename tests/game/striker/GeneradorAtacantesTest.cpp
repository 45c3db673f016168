#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/SpriteRenderer.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/Ball.h"
#include "game/table/EscenaMesa.h"

namespace volandra {
namespace {

using prueba::EscenaMesa;

constexpr double kDt = 0.02;

/// The table with its spawner, rods taken away, and a pointer script: press at a table point,
/// slide to others, release on a chosen frame. After the first frame the striker and its ball
/// stand at the middle of the table's width at x = 0, so that touches at the back of the
/// player's area see the table top and not the ball.
struct Tiro {
    EscenaMesa m;
    GeneradorAtacantes& g;
    /// Pointer actions by frame number (the frame they are read on).
    std::map<std::uint64_t, std::function<void(engine::Input&)>> guion;

    explicit Tiro(bool enMedio = true) : g(*m.mesa.generadorAtacantes) {
        m.quitaBarras();
        m.entrada = [this](engine::Input& input, engine::Scene& scene) {
            auto it = guion.find(scene.time().frameCount);
            if (it != guion.end())
                it->second(input);
        };
        m.frames(1, kDt);
        if (enMedio) {
            g.cloneAtacante->transform().setPosition({0.0f, 0.76f, 0.0f});
            g.cloneBall->transform().setPosition({-0.05f, 0.792f, 0.0f});
            g.cloneFlecha->transform().setPosition({0.0f, 0.78f, 0.0f});
        }
    }

    std::uint64_t frame() const { return m.e.scene->time().frameCount; }
    /// Presses at the table point (x, z) on the next frame.
    void pulsa(float x, float z, std::uint64_t enFrame) {
        const engine::Vec2 p = m.pantalla(x, z);
        guion[enFrame] = [p](engine::Input& input) { input.pressPointer(p); };
    }
    void mueve(float x, float z, std::uint64_t enFrame) {
        const engine::Vec2 p = m.pantalla(x, z);
        guion[enFrame] = [p](engine::Input& input) { input.movePointer(p); };
    }
    void suelta(std::uint64_t enFrame) {
        guion[enFrame] = [](engine::Input& input) { input.releasePointer(); };
    }
    /// The whistle, then frames up to and including `hasta`.
    void juegaHasta(std::uint64_t hasta, double dt = kDt) {
        while (frame() < hasta)
            m.frames(1, dt);
    }
    Ball* bola() { return g.cloneBall ? g.cloneBall->getComponent<Ball>() : nullptr; }
};

TEST(GeneradorAtacantes, FirstStrikerStandsBeforeTheWhistleAndTouchesWaitForIt) {
    Tiro t(false);
    t.pulsa(0.3f, 0.0f, 2);
    t.suelta(10);
    t.juegaHasta(12);
    ASSERT_NE(t.g.cloneAtacante, nullptr);
    const engine::Vec3 p = t.g.cloneAtacante->transform().position();
    EXPECT_GE(p.x, -0.1f);
    EXPECT_LE(p.x, 0.39f);
    EXPECT_GE(p.z, -0.29f);
    EXPECT_LE(p.z, 0.29f);
    EXPECT_FLOAT_EQ(p.y, 0.76f);
    const engine::Vec3 b = t.g.cloneBall->transform().position();
    EXPECT_FLOAT_EQ(b.x, p.x - 0.05f);
    EXPECT_FLOAT_EQ(b.y, 0.792f);
    EXPECT_TRUE(t.g.colisionadorBola->isTrigger());
    EXPECT_FALSE(t.g.cloneFlecha->activeSelf());
    EXPECT_FALSE(t.g.haHechoClickPrimero);
    EXPECT_TRUE(t.g.bolaPegadoCuerpo);
    EXPECT_EQ(glm::length(t.bola()->solidoRigido->velocity()), 0.0f);
}

TEST(GeneradorAtacantes, ShotDirectionFollowsTheSidewaysSlide) {
    struct Caso {
        float slide;  // z travel of the touch
        engine::Vec3 direccion;
    };
    const float s = std::sqrt(0.5f);
    const Caso casos[] = {
        {0.0f, {-1.0f, 0.0f, 0.0f}},  // no slide: along −x
        {0.22f, {0.0f, 0.0f, 1.0f}},  // a quarter turn
        {-0.22f, {0.0f, 0.0f, -1.0f}}, {-0.11f, {-s, 0.0f, -s}}, {0.11f, {-s, 0.0f, s}},
    };
    for (const Caso& caso : casos) {
        Tiro t;
        t.g.IniciaJuego();
        t.pulsa(0.3f, -caso.slide / 2.0f, 3);
        t.mueve(0.2f, caso.slide / 2.0f, 5);  // x travel changes nothing
        t.suelta(80);                         // past the full charge
        t.juegaHasta(79);
        Ball* bola = t.bola();
        ASSERT_NE(bola, nullptr);
        t.juegaHasta(80);
        const engine::Vec3 v = bola->solidoRigido->velocity() / bola->ballSpeed;
        EXPECT_NEAR(v.x, caso.direccion.x, 2e-3f) << caso.slide;
        EXPECT_NEAR(v.y, 0.0f, 1e-5f) << caso.slide;
        EXPECT_NEAR(v.z, caso.direccion.z, 2e-3f) << caso.slide;
        EXPECT_FALSE(bola->getComponent<engine::SphereCollider>()->isTrigger());
    }
}

TEST(GeneradorAtacantes, HeldFramesPlaceBallAndArrowInFrontOfTheStriker) {
    Tiro t;
    t.g.IniciaJuego();
    t.pulsa(0.3f, 0.0f, 3);
    t.mueve(0.3f, 0.11f, 4);
    t.juegaHasta(6);
    const engine::Vec3 s = t.g.cloneAtacante->transform().position();
    const float r = -45.0f * engine::kDegToRad;
    EXPECT_NEAR(t.g.cloneAtacante->transform().eulerAngles().y, 315.0f, 0.5f);
    const engine::Vec3 b = t.g.cloneBall->transform().position();
    EXPECT_NEAR(b.x, s.x + 0.02f * std::sin(r), 1e-3f);
    EXPECT_NEAR(b.z, s.z + 0.02f * std::cos(r), 1e-3f);
    EXPECT_FLOAT_EQ(b.y, 0.792f);
    const engine::Vec3 f = t.g.cloneFlecha->transform().position();
    EXPECT_NEAR(f.x, b.x, 1e-5f);
    EXPECT_FLOAT_EQ(f.y, 0.78f);
    EXPECT_NEAR(t.g.cloneFlecha->transform().eulerAngles().y, 135.0f, 0.5f);
    EXPECT_NEAR(t.g.posicionDisparo.x, -std::sin(r), 1e-3f);
    EXPECT_NEAR(t.g.posicionDisparo.z, -std::cos(r), 1e-3f);
    EXPECT_TRUE(t.g.cloneFlecha->activeSelf());
}

TEST(GeneradorAtacantes, ReleaseOnTheNextFrameCarriesOneFrameOfCharge) {
    Tiro t;
    t.g.IniciaJuego();
    t.pulsa(0.3f, 0.0f, 3);
    t.suelta(4);
    t.juegaHasta(3);
    Ball* bola = t.bola();
    t.juegaHasta(4);
    EXPECT_NEAR(bola->solidoRigido->velocity().x, -bola->ballSpeed * kDt, 1e-5f);
}

TEST(GeneradorAtacantes, PressAndReleaseInOneFrameLeavesTheBallAtRestWithALifetime) {
    Tiro t;
    t.g.IniciaJuego();
    const engine::Vec2 p = t.m.pantalla(0.3f, 0.0f);
    t.guion[3] = [p](engine::Input& input) {
        input.pressPointer(p);
        input.releasePointer();
    };
    t.juegaHasta(2);
    Ball* bola = t.bola();
    engine::GameObject* objetoBola = t.g.cloneBall;
    t.juegaHasta(3);
    EXPECT_EQ(glm::length(bola->solidoRigido->velocity()), 0.0f);
    EXPECT_FALSE(t.g.bolaPegadoCuerpo);
    t.juegaHasta(3 + 450);  // 9 s later the ball has vanished by itself
    for (engine::GameObject* objeto : t.m.s().objects())
        EXPECT_NE(objeto, objetoBola);
}

TEST(GeneradorAtacantes, ChargeIsCappedAndTheArrowGrowsThenTurnsDarkRed) {
    constexpr double dt = 0.125;  // exact in binary, so the charge meets T on the frame
    Tiro t;
    t.g.IniciaJuego();
    t.g.tiempoCrecimientoFlecha = 0.5f;
    const float crecimiento = 0.5f * 1.75f * static_cast<float>(dt);
    t.pulsa(0.3f, 0.0f, 3);
    t.suelta(12);
    t.juegaHasta(5, dt);  // three held frames
    auto* sprite = t.g.cloneFlecha->getComponentInChildren<engine::SpriteRenderer>(true);
    EXPECT_FLOAT_EQ(t.g.tiempoDesdeCreacion, 0.375f);
    EXPECT_FLOAT_EQ(t.g.cloneFlecha->transform().localScale().z, 3.0f * crecimiento);
    EXPECT_NE(sprite->color, GeneradorAtacantes::kColorCargaCompleta);
    t.juegaHasta(6, dt);  // reaches T: no growth on this frame, dark red from now on
    EXPECT_FLOAT_EQ(t.g.tiempoDesdeCreacion, 0.5f);
    EXPECT_FLOAT_EQ(t.g.cloneFlecha->transform().localScale().z, 3.0f * crecimiento);
    EXPECT_EQ(sprite->color, GeneradorAtacantes::kColorCargaCompleta);
    t.juegaHasta(11, dt);
    EXPECT_FLOAT_EQ(t.g.tiempoDesdeCreacion, 0.5f);
    Ball* bola = t.bola();
    t.juegaHasta(12, dt);
    EXPECT_FLOAT_EQ(bola->solidoRigido->velocity().x, -bola->ballSpeed);
    EXPECT_FLOAT_EQ(t.g.tiempoDesdeCreacion, 0.0f);
}

TEST(GeneradorAtacantes, ZeroChargeTimeShootsAtFullStrengthInsteadOfDividingByIt) {
    Tiro t;
    t.g.IniciaJuego();
    t.g.tiempoCrecimientoFlecha = 0.0f;
    t.pulsa(0.3f, 0.0f, 3);
    t.suelta(5);
    t.juegaHasta(4);
    Ball* bola = t.bola();
    t.juegaHasta(5);
    const engine::Vec3 v = bola->solidoRigido->velocity();
    EXPECT_FLOAT_EQ(v.x, -bola->ballSpeed);
    EXPECT_NEAR(v.z, 0.0f, 1e-6f);
}

TEST(GeneradorAtacantes, StrikerGoesAfterAQuarterSecondAndTheNextStandsOneSecondAfterTheShot) {
    constexpr double dt = 0.25;
    Tiro t;
    t.g.IniciaJuego();
    t.pulsa(0.3f, 0.0f, 3);
    t.suelta(4);  // a quarter charge: the ball is still rolling a second later
    t.juegaHasta(3, dt);
    engine::GameObject* primero = t.g.cloneAtacante;
    engine::Animator* animador = primero->getComponent<engine::Animator>();
    engine::GameObject* tirada = t.g.cloneBall;
    t.juegaHasta(4, dt);
    EXPECT_TRUE(animador->getBool(GeneradorAtacantes::kParametroDesaparece));
    EXPECT_EQ(t.g.cloneFlecha, nullptr);
    EXPECT_FALSE(t.g.puedesHacerClick);
    EXPECT_EQ(t.m.e.llamados("Atacante").size(), 1u);
    t.juegaHasta(5, dt);  // 0.25 s
    EXPECT_TRUE(t.m.e.llamados("Atacante").empty());
    // A touch during the second after the shot is ignored.
    t.pulsa(0.3f, 0.1f, 6);
    t.suelta(7);
    t.juegaHasta(7, dt);
    EXPECT_FALSE(t.g.puedesHacerClick);
    EXPECT_TRUE(t.m.e.llamados("Flecha").empty());
    t.juegaHasta(8, dt);  // 1 s
    EXPECT_TRUE(t.g.puedesHacerClick);
    EXPECT_EQ(t.m.e.llamados("Atacante").size(), 1u);
    const auto bolas = t.m.e.llamados("Bola");
    ASSERT_EQ(bolas.size(), 2u);  // the shot ball lives on, its own way
    EXPECT_EQ(bolas.front(), tirada);
    EXPECT_LT(tirada->getComponent<engine::Rigidbody>()->velocity().x, -0.1f);
    EXPECT_TRUE(t.g.bolaPegadoCuerpo);
    EXPECT_FALSE(t.g.haHechoClickPrimero);
}

TEST(GeneradorAtacantes, ATouchHeldWhileTheNextStrikerArrivesIsIgnoredUntilPressedAgain) {
    constexpr double dt = 0.25;
    Tiro t;
    t.g.IniciaJuego();
    t.pulsa(0.3f, 0.0f, 3);
    t.suelta(4);
    t.pulsa(0.3f, 0.1f, 6);  // during the second after the shot, and held on
    t.mueve(0.3f, -0.1f, 9);
    t.suelta(10);
    t.juegaHasta(10, dt);
    EXPECT_TRUE(t.g.bolaPegadoCuerpo);  // the new striker's ball was not shot
    EXPECT_FALSE(t.g.haHechoClickPrimero);
    EXPECT_FALSE(t.g.cloneFlecha->activeSelf());
    EXPECT_EQ(glm::length(t.bola()->solidoRigido->velocity()), 0.0f);
    t.pulsa(0.3f, 0.0f, 11);
    t.suelta(12);
    t.juegaHasta(12, dt);
    EXPECT_FALSE(t.g.bolaPegadoCuerpo);
}

TEST(GeneradorAtacantes, TouchPointsAreClampedToThePlayersAreaAndAMissCountsAsTheOrigin) {
    Tiro t;
    engine::Input& input = t.m.s().system<engine::Input>();
    struct Caso {
        float x, z;
        engine::Vec3 esperado;
    };
    const Caso casos[] = {
        {0.2f, 0.1f, {0.2f, 0.76f, 0.1f}},
        {-0.5f, 0.31f, {-0.1f, 0.76f, 0.29f}},
        {0.38f, -0.32f, {0.38f, 0.76f, -0.29f}},
    };
    for (const Caso& caso : casos) {
        input.movePointer(t.m.pantalla(caso.x, caso.z));
        const engine::Vec3 p = t.g.TrazaRayo();
        EXPECT_NEAR(p.x, caso.esperado.x, 1e-3f);
        EXPECT_FLOAT_EQ(p.y, caso.esperado.y);
        EXPECT_NEAR(p.z, caso.esperado.z, 1e-3f);
    }
    // The top corner of a portrait screen sees past the table, onto the catch surface around
    // it: the point is clamped like any other.
    input.movePointer({1.0f, static_cast<float>(t.m.s().screen().height) - 1.0f});
    EXPECT_NE(t.g.TrazaRayo(), engine::Vec3(0.0f));
    EXPECT_FLOAT_EQ(t.g.TrazaRayo().y, 0.76f);
    // A ray that meets nothing at all (the camera turned to the sky) counts as the origin.
    t.m.camara->transform().lookAt(t.m.camara->transform().position() + engine::Vec3(0, 1, 0));
    EXPECT_EQ(t.g.TrazaRayo(), engine::Vec3(0.0f));
}

TEST(GeneradorAtacantes, ATouchDraggedOffTheTableAimsFromTheNearestEdgeOfTheArea) {
    Tiro t;
    const std::uint64_t f = t.frame();
    t.g.IniciaJuego();
    t.pulsa(0.2f, 0.0f, f + 1);
    t.juegaHasta(f + 1);
    ASSERT_TRUE(t.g.haHechoClickPrimero);
    // Beyond either side wall, where the ray meets only the catch surface: the aim is the
    // one at the area's edge, not the swing of a point taken as z = 0.
    struct Caso {
        float z;
        float zBorde;
    };
    std::uint64_t enFrame = f + 2;
    for (const Caso& caso : {Caso{0.9f, t.g.limiteZsuperior}, Caso{-0.9f, t.g.limiteZinferior}}) {
        t.mueve(0.2f, caso.z, enFrame);
        t.juegaHasta(enFrame);
        const float giro = t.g.AnguloApuntado(caso.zBorde, t.g.posicionZclick);
        const engine::Vec3 esperado = GeneradorAtacantes::DireccionInversa(giro);
        EXPECT_NEAR(t.g.posicionDisparo.x, esperado.x, 1e-4f) << caso.z;
        EXPECT_NEAR(t.g.posicionDisparo.z, esperado.z, 1e-4f) << caso.z;
        ++enFrame;
    }
}

TEST(GeneradorAtacantes, RandomSpotsDrawXThenZInsideTheArea) {
    Tiro t;
    engine::Random copia = t.m.s().random();
    for (int i = 0; i < 200; ++i) {
        const engine::Vec3 p = t.g.DamePosicionArbitraria();
        const float x = copia.range(-0.1f, 0.39f);
        const float z = copia.range(-0.29f, 0.29f);
        EXPECT_EQ(p, engine::Vec3(x, 0.76f, z));
    }
}

TEST(GeneradorAtacantes, BallAllowanceIsStoredAndPutBack) {
    EscenaMesa m;
    GeneradorAtacantes& g = *m.mesa.generadorAtacantes;
    g.bolasMaximas = 3;
    m.frames(1, kDt);
    g.PonNumeroMaximoBolas(10);
    EXPECT_EQ(g.bolasMaximas, 10);
    g.RestableceNumeroDeBolas();
    EXPECT_EQ(g.bolasMaximas, 3);
}

// The aim rule that the match's control and the guided demo both turn a slide into a shot by.
TEST(GeneradorAtacantesBase, ASlideOfTheFullTravelTurnsAQuarterAndTheShotFollowsTheTurn) {
    struct Caso {
        float deslizamiento;
        float giro;
        engine::Vec3 disparo;
    };
    const Caso casos[] = {
        {0.0f, -90.0f, {-1.0f, 0.0f, 0.0f}},  // no slide: along −x
        {0.22f, 0.0f, {0.0f, 0.0f, 1.0f}},    // a quarter turn towards +z
        {-0.22f, -180.0f, {0.0f, 0.0f, -1.0f}},
        {0.44f, 90.0f, {1.0f, 0.0f, 0.0f}},  // not limited: past the quarter turn
    };
    for (const Caso& c : casos) {
        const float giro = GeneradorAtacantesBase::GiroPorDeslizamiento(c.deslizamiento, 0.22f);
        EXPECT_NEAR(giro, c.giro, 1e-4f) << c.deslizamiento;
        EXPECT_NEAR(GeneradorAtacantesBase::DeslizamientoPorGiro(giro, 0.22f), c.deslizamiento,
                    1e-6f);
        const engine::Vec3 d = -GeneradorAtacantesBase::DireccionInversa(giro);
        EXPECT_NEAR(d.x, c.disparo.x, 1e-5f) << c.deslizamiento;
        EXPECT_NEAR(d.z, c.disparo.z, 1e-5f) << c.deslizamiento;
    }
}

}  // namespace
}  // namespace volandra
