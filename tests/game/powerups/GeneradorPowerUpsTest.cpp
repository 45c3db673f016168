/*
 * Checks when the spawner tries to make a box, what it draws, what stops it, and the two effects
 * it carries out: turning the rod and launching extra balls. Timing and draws run in
 * EscenaGenerador, where a second generator with the same seed repeats the spawner's draws in the
 * same order and so predicts waits and places. The effects run in EscenaCajas on the real table.
 * The spawner's children are the shared state: while one exists, an attempt makes no box. Emptying
 * it takes a call to vacia and then a frame.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Random.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "game/powerups/EscenaPowerUps.h"
#include "game/table/Barra.h"

namespace volandra {
namespace {

using prueba::EscenaCajas;
using prueba::EscenaGenerador;

// Step of the cases with the lone spawner, and so the precision to which they can place an event
// in time; the EscenaCajas cases step by that fixture's own 0.02.
constexpr double kDt = 0.01;
// Has to be the same for the scene and for the generator that predicts its draws.
constexpr std::uint64_t kSemilla = 11;

/// Runs frames until the spawner has `hijos` children, at most `maximo` seconds; returns the
/// game time elapsed since `desde` on that frame, and on the frame before it.
struct Momento {
    double ahora;
    // Together the two bracket an event: a wait of 9.503 s ends with ahora at 9.51 and antes at
    // 9.50.
    double antes;
};
Momento esperaHijos(EscenaGenerador& e, std::size_t hijos, double desde, double maximo = 30.0) {
    double antes = e.s().time().time - desde;
    // If the count already matches, no frame is run and both times are equal, so a caller must
    // empty the spawner first when it waits for a new box.
    while (e.g->transform().childCount() != hijos && e.s().time().time - desde < maximo) {
        antes = e.s().time().time - desde;
        e.e.frames(1, kDt);
    }
    return {e.s().time().time - desde, antes};
}

TEST(GeneradorPowerUps, AttemptsComeOneFreshlyDrawnWaitApartFromTheSceneStart) {
    EscenaGenerador e(kSemilla);
    e.g->tiposCajasDisponibles = {e.plantilla("Caja")};
    // The spawner is alone in the scene: no match controller and no whistle, so nothing but the
    // scene's start sets it going. Its draws are the scene's only ones, in this order.
    engine::Random azar(kSemilla);
    const float espera1 = azar.range(9.0f, 11.0f);
    // With one template the index can only be 0, but the call has to be repeated here to keep the
    // later draws in step.
    azar.index(1);
    const float x = azar.range(-0.279f, -0.229f);
    const float z = azar.range(-0.235f, 0.261f);
    const float espera2 = azar.range(9.0f, 11.0f);
    // Follows the second wait directly, because an attempt blocked by a box draws no template and
    // no place.
    const float espera3 = azar.range(9.0f, 11.0f);

    e.e.frames(1, kDt);  // the start routine begins its first wait on this frame
    const double inicio = e.s().time().time;
    const Momento primera = esperaHijos(e, 1, inicio);
    EXPECT_GE(primera.ahora, espera1);
    EXPECT_LT(primera.antes, espera1);
    EXPECT_EQ(e.mensajes(), 0);
    const engine::Vec3 p = e.g->transform().child(0).position();
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, 0.822f);
    EXPECT_FLOAT_EQ(p.z, z);

    // The box stays: the next attempt, a fresh wait later, makes nothing and says why.
    const double tPrimera = e.s().time().time;
    // Gives up after 12 s, beyond the longest possible wait of 11 s.
    while (e.mensajes() == 0 && e.s().time().time - tPrimera < 12.0)
        e.e.frames(1, kDt);
    EXPECT_NEAR(e.s().time().time - tPrimera, espera2, kDt + 1e-6);
    EXPECT_EQ(e.g->transform().childCount(), 1u);

    // Once it has gone, the attempt after the next wait makes one again.
    const double tSegunda = e.s().time().time;
    e.vacia();
    e.e.frames(1, kDt);  // it goes at the end of this frame
    // Measured from the blocked attempt, when the third wait began; the frame spent removing the
    // box falls inside that wait.
    const Momento tercera = esperaHijos(e, 1, tSegunda);
    EXPECT_GE(tercera.ahora, espera3);
    EXPECT_LT(tercera.antes, espera3);
    EXPECT_EQ(e.mensajes(), 1);
}

TEST(GeneradorPowerUps, BoxesAreDrawnInsideTheBoundsXBeforeZWithTheSpawnersRotation) {
    EscenaGenerador e(kSemilla);
    e.g->tiposCajasDisponibles = {e.plantilla("A"), e.plantilla("B"), e.plantilla("C")};
    // A turned spawner shows that boxes take over its rotation while their positions still keep to
    // the bounds.
    e.g->transform().setEulerAngles({0.0f, 30.0f, 0.0f});
    e.e.frames(1, kDt);
    std::set<std::string> vistas;
    // One frame per round makes about 2 s in all, less than the shortest wait of 9 s, so the
    // spawner's own routine adds no box in between.
    for (int i = 0; i < 200; ++i) {
        e.g->CreaCaja();
        ASSERT_EQ(e.g->transform().childCount(), 1u);
        const engine::Transform& caja = e.g->transform().child(0);
        const engine::Vec3 p = caja.position();
        EXPECT_GE(p.x, e.g->xMin);
        EXPECT_LE(p.x, e.g->xMax);
        EXPECT_GE(p.z, e.g->zMin);
        EXPECT_LE(p.z, e.g->zMax);
        EXPECT_FLOAT_EQ(p.y, e.g->posicionYOriginal);
        EXPECT_NEAR(caja.eulerAngles().y, 30.0f, 1e-3f);
        vistas.insert(caja.gameObject().name());
        // Without this and the frame after it the first box would stay, and each later round would
        // examine it again.
        e.vacia();
        e.e.frames(1, kDt);
    }
    EXPECT_EQ(vistas, (std::set<std::string>{"A", "B", "C"}));
}

TEST(GeneradorPowerUps, AnExtraBallInPlayBlocksAttemptsLikeABox) {
    EscenaCajas c;
    c.g->GeneraVariasBolas();
    c.frames(1);
    // Drops earlier lines, so that the one message counted below comes from this attempt.
    c.m.e.log.clearCapture();
    c.g->CreaCaja();
    EXPECT_EQ(c.m.e.log.count(GeneradorPowerUps::kMensajeYaHayPowerUp), 1);
    // Still the three balls and no box among them.
    EXPECT_EQ(c.g->transform().childCount(), 3u);
    // The balls end with their lifetime (8 s, then 1 s of vanishing), and then boxes come again.
    c.frames(static_cast<int>(9.1 / EscenaCajas::kDt));
    EXPECT_EQ(c.g->transform().childCount(), 0u);
    c.g->CreaCaja();
    EXPECT_EQ(c.g->transform().childCount(), 1u);
}

TEST(GeneradorPowerUps, NoRotatedPlayersBoxIsDrawnWhileTheTurnLasts) {
    EscenaGenerador e(kSemilla);
    const engine::Template* giro = e.plantilla("Giro", GeneradorPowerUps::kTagGiro);
    e.g->tiposCajasDisponibles = {giro, e.plantilla("Otra")};
    e.e.frames(1, kDt);
    // A multiset keeps repeats, which lets the count reach 100.
    std::multiset<std::string> vistas;
    for (bool activo : {false, true}) {
        e.g->powerUpJugadoresRotadosActivo = activo;
        vistas.clear();
        for (int i = 0; i < 100; ++i) {
            e.g->CreaCaja();
            // at(0) throws if no box was made, so an attempt that fails cannot pass unnoticed.
            vistas.insert(e.hijos().at(0));
            e.vacia();
            e.e.frames(1, kDt);
        }
        // Compares two truths: with the turn on, all 100 boxes must be the other kind; with it
        // off, at least one must be the rotated-players box.
        EXPECT_EQ(vistas.count("Otra") == 100, activo);
    }
}

TEST(GeneradorPowerUps, AListThatCannotYieldABoxSaysSoEachAttemptAndTheRoutineGoesOn) {
    struct Caso {
        const char* nombre;
        bool soloGiro;
        bool giroActivo;
    };
    for (const Caso& c : {Caso{"empty list", false, false},
                          Caso{"only the rotated box while the turn lasts", true, true}}) {
        SCOPED_TRACE(c.nombre);
        EscenaGenerador e(kSemilla);
        if (c.soloGiro)
            e.g->tiposCajasDisponibles = {e.plantilla("Giro", GeneradorPowerUps::kTagGiro)};
        e.g->powerUpJugadoresRotadosActivo = c.giroActivo;
        // Three waits last at most 33 s and four at least 36 s, so 35 s holds exactly three
        // attempts whatever is drawn.
        e.e.frames(static_cast<int>(35.0 / kDt), kDt);  // three attempts
        EXPECT_EQ(e.e.log.count(GeneradorPowerUps::kMensajeSinPlantilla), 3);
        EXPECT_EQ(e.g->transform().childCount(), 0u);
        EXPECT_EQ(e.mensajes(), 0);
    }
}

TEST(GeneradorPowerUps, StoppingProductionLetsThePendingWaitEndWithOneMessageAndNothingMore) {
    EscenaGenerador e(kSemilla);
    e.g->tiposCajasDisponibles = {e.plantilla("Caja")};
    engine::Random azar(kSemilla);
    const float espera1 = azar.range(9.0f, 11.0f);
    e.e.frames(1, kDt);
    const double inicio = e.s().time().time;
    // The first wait lasts at least 9 s, so production is stopped while that wait is still
    // running.
    e.e.frames(static_cast<int>(5.0 / kDt), kDt);
    e.g->ParaFabricarCajas();
    double mensaje = -1.0;
    // Long enough for several more attempts, had the routine gone on.
    while (e.s().time().time - inicio < 60.0) {
        e.e.frames(1, kDt);
        if (mensaje < 0.0 && e.mensajes() == 1)
            mensaje = e.s().time().time - inicio;
    }
    EXPECT_EQ(e.mensajes(), 1);
    // The stop does not cut the wait short: the message comes on the first frame at or after its
    // end, and it is the same one a blocked attempt logs.
    EXPECT_GE(mensaje, espera1);
    EXPECT_LT(mensaje, espera1 + kDt + 1e-6);
    EXPECT_EQ(e.g->transform().childCount(), 0u);
}

TEST(GeneradorPowerUps, TheTurnFreezesTheRodAQuarterTurnAboutZAndPutsItBackAfterItsLength) {
    EscenaCajas c;
    engine::GameObject& rod = *c.g->figurasARotar;
    // The fixture takes the rods off the table, so this one has to be switched on to slide.
    rod.setActive(true);
    Barra& barra = *rod.getComponent<Barra>();
    engine::Animator& animador = *rod.getComponent<engine::Animator>();
    c.g->tiempoVidaPowerUp = 0.1f;  // the component's own default
    c.frames(10);
    const engine::Quat antes = rod.transform().rotation();
    const engine::Vec3 pos = rod.transform().position();
    const float contador = barra.contadorSegundos;

    c.g->RotaJugadores();
    const double inicio = c.s().time().time;
    EXPECT_TRUE(c.g->powerUpJugadoresRotadosActivo);
    EXPECT_FALSE(animador.enabled());
    EXPECT_FALSE(barra.enabled());
    EXPECT_EQ(c.g->barra, &barra);
    EXPECT_EQ(c.g->controlAnimacion, &animador);
    // +90° about world Z: the figures' down (−y) now points along +x, their sideways z stays.
    const engine::Vec3 abajo = rod.transform().rotation() * engine::Vec3{0.0f, -1.0f, 0.0f};
    // A quarter turn about z takes (x, y) to (-y, x), so (0, -1) becomes (1, 0).
    EXPECT_NEAR(abajo.x, 1.0f, 1e-5f);
    EXPECT_NEAR(abajo.y, 0.0f, 1e-5f);
    const engine::Vec3 lado = rod.transform().rotation() * engine::Vec3{0.0f, 0.0f, 1.0f};
    EXPECT_NEAR(lado.z, 1.0f, 1e-5f);

    while (c.g->powerUpJugadoresRotadosActivo) {
        // Frozen: it neither slides nor gathers time toward its next speed-up.
        EXPECT_EQ(rod.transform().position(), pos);
        EXPECT_EQ(barra.contadorSegundos, contador);
        // A time, which hides the rotation of the same name until the loop ends; the rotation is
        // used again below.
        const double antes = c.s().time().time - inicio;
        c.frames(1);
        // Only the frame that ends the turn gets past this line, and there the length must lie
        // between the time before the frame and the time after it.
        if (c.g->powerUpJugadoresRotadosActivo)
            continue;
        const double vida = c.g->tiempoVidaPowerUp;
        EXPECT_LT(antes, vida);
        EXPECT_GE(c.s().time().time - inicio, vida);
    }
    EXPECT_TRUE(animador.enabled());
    EXPECT_TRUE(barra.enabled());
    const engine::Quat despues = rod.transform().rotation();
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(antes, despues)), 1.0f, 1e-6f);
    c.frames(5);
    EXPECT_NE(rod.transform().position(), pos) << "it slides again";
}

TEST(GeneradorPowerUps, ExtraBallsLeaveTheCentreLevelAtThreeQuartersOfTheBallsSpeedFactor) {
    EscenaCajas c;
    // A faster ball template shows that the factor is the ball's own.
    c.m.mesa.bola->root().getComponent<Ball>()->ballSpeed = 2.0f;
    c.g->GeneraVariasBolas();
    engine::GameObject* bolas[] = {c.g->bola1, c.g->bola2, c.g->bola3};
    engine::SphereCollider* colisionadores[] = {c.g->collider1, c.g->collider2, c.g->collider3};
    ASSERT_EQ(c.g->transform().childCount(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(bolas[i], nullptr);
        // Being children of the spawner is what makes the balls block new boxes.
        EXPECT_EQ(&bolas[i]->transform().parent()->gameObject(), &c.g->gameObject());
        EXPECT_EQ(bolas[i]->transform().position(), c.g->posicionCentroCampo);
        EXPECT_EQ(colisionadores[i], bolas[i]->getComponent<engine::SphereCollider>());
        EXPECT_TRUE(colisionadores[i]->isTrigger()) << "they pass through everything at first";
        const engine::Vec3 v = bolas[i]->getComponent<engine::Rigidbody>()->velocity();
        EXPECT_EQ(v.y, 0.0f);
        // Three quarters of the factor 2 set above gives a speed of 1.5 in whatever direction was
        // drawn.
        EXPECT_NEAR(glm::length(v), 0.75f * 2.0f, 1e-4f);
    }
    // One frame of 0.02 s is already longer than the 0.01 s the balls spend as triggers.
    c.frames(1);
    for (engine::SphereCollider* colisionador : colisionadores)
        EXPECT_FALSE(colisionador->isTrigger()) << "solid after 0.01 s";
}

TEST(GeneradorPowerUps, ADrawnDirectionTooShortToNormaliseLeavesItsBallAtRest) {
    struct Caso {
        float a, b;
        engine::Vec3 esperada;
    };
    // The first number goes to x and the second to z. A length of 0.00001 counts as no direction,
    // while 0.00005 is still normalised: (-0.00003, 0.00004) divided by 0.00005 is (-0.6, 0.8).
    const Caso casos[] = {
        {0.0f, 0.0f, {0.0f, 0.0f, 0.0f}},           {0.00001f, 0.0f, {0.0f, 0.0f, 0.0f}},
        {0.0f, -0.000007f, {0.0f, 0.0f, 0.0f}},     {0.6f, -0.8f, {0.6f, 0.0f, -0.8f}},
        {-0.00003f, 0.00004f, {-0.6f, 0.0f, 0.8f}},
    };
    for (const Caso& c : casos) {
        const engine::Vec3 d = GeneradorPowerUps::DireccionBola(c.a, c.b);
        EXPECT_NEAR(d.x, c.esperada.x, 1e-5f) << c.a << " " << c.b;
        EXPECT_EQ(d.y, 0.0f);
        EXPECT_NEAR(d.z, c.esperada.z, 1e-5f) << c.a << " " << c.b;
    }
}

}  // namespace
}  // namespace volandra
