/*
 * Drives a Ball through small physics scenes and checks its speed, spin, contact sounds, goals and
 * limited lifetime. The Bolas fixture supplies the ball and the boxes it runs into, and frames()
 * then advances the scene while results are read from object names, played sounds and component
 * state. A shot through daleVelocidad both moves the ball and starts its lifetime, whereas setting
 * the body's velocity directly only moves it. The last case adds the score, the clock and the
 * match engine to check a goal made after time is up.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "game/assets/SoundBank.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Puntuacion.h"
#include "game/table/Ball.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

/// A ball floating in a world without gravity, with its own clip lists, and boxes on named
/// layers to run it into.
struct Bolas {
    EscenaPrueba e;
    engine::Template* fuego = nullptr;

    Bolas() {
        engine::Scene& s = e.s();
        // bola() sets its layer by the number 12 while caja() looks its layer up by name, so these
        // pairs have to be defined before either is called and 12 has to remain "Bola".
        s.layers().define(8, "Mesa");
        s.layers().define(9, "Barras");
        s.layers().define(10, "ReboteMesa");
        s.layers().define(11, "GolFavor");
        s.layers().define(12, "Bola");
        s.layers().define(13, "Otra");
        s.system<engine::PhysicsWorld>().setGravity({0.0f, 0.0f, 0.0f});
        fuego = &s.createTemplate("Fuego");
    }

    Ball& bola(engine::Vec3 posicion) {
        engine::GameObject& objeto = e.s().createObject("Bola");
        objeto.setLayer(12);
        objeto.transform().setPosition(posicion);
        // The body goes on before Ball because the tests use ball.solidoRigido as soon as bola()
        // returns, before a frame has run.
        objeto.addComponent<engine::Rigidbody>().setUseGravity(false);
        objeto.addComponent<engine::SphereCollider>().setRadius(0.04f);
        auto& animador = objeto.addComponent<engine::Animator>();
        auto controlador = std::make_shared<engine::AnimatorController>();
        controlador->states = {{"Quieta", {}}};
        animador.controller = controlador;
        Ball& ball = objeto.addComponent<Ball>();
        // With one clip in each list the expected sound name is certain, however Ball picks among
        // them.
        ball.sonidosMesa = {assets::clip(assets::Sonido::GolpeMesa1)};
        ball.sonidosFiguras = {assets::clip(assets::Sonido::GolpeBarra1)};
        ball.sonidosGol = {assets::clip(assets::Sonido::Gol)};
        ball.sonidoDestruyeBola = assets::clip(assets::Sonido::BolaDesaparece);
        ball.fuegoArtificial = fuego;
        return ball;
    }

    // The layer's name also becomes the object's name. The cube's half-size of 0.05 enters the
    // contact distances worked out in the tests.
    engine::GameObject& caja(const char* capa, engine::Vec3 centro) {
        engine::GameObject& objeto = e.s().createObject(capa);
        objeto.setLayer(e.s().layers().index(capa));
        objeto.transform().setPosition(centro);
        objeto.addComponent<engine::BoxCollider>().setSize({0.1f, 0.1f, 0.1f});
        return objeto;
    }
};

TEST(Ball, VelocityDropsTheVerticalAndScalesByBallSpeed) {
    Bolas b;
    Ball& ball = b.bola({0.0f, 0.0f, 0.0f});
    ball.ballSpeed = 1.5f;
    // The x gives 2 * 1.5 = 3 and the z gives -1 * 1.5 = -1.5, while the upward 5 is discarded.
    ball.daleVelocidad({2.0f, 5.0f, -1.0f});
    const engine::Vec3 v = ball.solidoRigido->velocity();
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, -1.5f);
}

TEST(Ball, SpinsByTheMotionsDirectionAtAFixedRate) {
    struct Caso {
        engine::Vec3 velocidad;
        engine::Vec3 euler;  // degrees, one frame of 0.02 s at 400 degrees per second
    };
    const Caso casos[] = {
        {{0.0f, 0.0f, 3.0f}, {8.0f, 0.0f, 0.0f}},
        {{4.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -8.0f}},
        {{0.0f, 0.0f, 0.3f}, {8.0f, 0.0f, 0.0f}},  // the rate does not follow the speed
        {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},  // a still ball is not turned
    };
    for (const Caso& caso : casos) {
        Bolas b;
        Ball& ball = b.bola({0.0f, 0.0f, 0.0f});
        ball.solidoRigido->setVelocity(caso.velocidad);
        b.e.frames(1, 0.02);  // the spin is asked for this frame ...
        EXPECT_FLOAT_EQ(ball.velocidadActual, glm::length(caso.velocidad));
        b.e.frames(1, 0.02);  // ... and carried out by the next physics step
        const engine::Quat esperada = engine::eulerToRotation(caso.euler);
        const engine::Quat real = ball.solidoRigido->rotation();
        // A quaternion and its negative are the same rotation, hence the absolute value. The
        // tolerance is tight enough to notice a missing turn: 8 degrees apart would give cos(4
        // degrees), about 0.9976.
        EXPECT_NEAR(std::fabs(glm::dot(esperada, real)), 1.0f, 1e-5f)
            << "velocity " << caso.velocidad.x << "," << caso.velocidad.z;
    }
}

TEST(Ball, ContactSoundsFollowTheOtherLayer) {
    struct Caso {
        const char* capa;
        engine::Vec3 velocidad;
        std::vector<std::string> sonidos;
    };
    const Caso casos[] = {
        {"Mesa", {-1.0f, 0.0f, 0.0f}, {"golpemesa1"}},
        {"ReboteMesa", {-1.0f, 0.0f, 0.0f}, {"golpemesa1"}},
        {"Barras", {-1.0f, 0.0f, 0.2f}, {"golpebarra1"}},
        {"Otra", {-1.0f, 0.0f, 0.0f}, {}},
        {"Default", {-1.0f, 0.0f, 0.0f}, {}},
        // Exactly along z: the contact is ignored altogether.
        {"ReboteMesa", {0.0f, 0.0f, -1.0f}, {}},
    };
    for (const Caso& caso : casos) {
        Bolas b;
        Ball& ball = b.bola({0.0f, 0.0f, 0.0f});
        // The box is placed on the ball's path with its centre 0.2 away. Straight along an axis
        // the gap is 0.2 - 0.05 - 0.04 = 0.11, which a ball at speed 1 closes well within the 0.5
        // s run, so a silent case is a contact without sound and not a miss.
        b.caja(caso.capa, glm::normalize(caso.velocidad) * 0.2f);
        ball.solidoRigido->setVelocity(caso.velocidad);
        b.e.frames(25, 0.02);
        EXPECT_EQ(b.e.sonidos(), caso.sonidos) << caso.capa;
        EXPECT_FALSE(b.e.llamados("Bola").empty()) << caso.capa;
    }
}

TEST(Ball, GoalMakesFireworksAtTheirHeightPlaysOnceAndRemovesTheBall) {
    Bolas b;
    Ball& ball = b.bola({0.0f, 0.5f, 0.07f});
    b.caja("GolFavor", {-0.2f, 0.5f, 0.07f});
    ball.daleVelocidad({-1.0f, 0.0f, 0.0f});
    int fotogramas = 0;
    // The template is called "Fuego" too but is not listed, so the first entry is the copy made by
    // the goal. Stopping on that frame gives the timing below its starting point; the limit of 50
    // keeps a missed goal from looping forever.
    while (b.e.llamados("Fuego").empty() && fotogramas < 50) {
        b.e.frames(1, 0.02);
        ++fotogramas;
    }
    ASSERT_EQ(b.e.llamados("Fuego").size(), 1u);
    EXPECT_TRUE(b.e.llamados("Bola").empty());  // gone at the end of the goal's frame
    const engine::Vec3 p = b.e.llamados("Fuego").front()->transform().position();
    EXPECT_FLOAT_EQ(p.y, Ball::kAlturaFuegoArtificial);
    // The ball's centre at contact is the box's centre, plus its half-size, plus the ball's
    // radius: -0.11.
    EXPECT_NEAR(p.x, -0.2f + 0.05f + 0.04f, 0.02f);
    EXPECT_NEAR(p.z, 0.07f, 1e-4f);
    EXPECT_EQ(b.e.sonidos(), std::vector<std::string>{"gol"});
    // The two checks fall at 1.48 s and 1.52 s, so the fireworks' life has to end between them.
    b.e.frames(74, 0.02);  // 1.48 s after the goal
    EXPECT_EQ(b.e.llamados("Fuego").size(), 1u);
    b.e.frames(2, 0.02);
    EXPECT_TRUE(b.e.llamados("Fuego").empty());
}

TEST(Ball, GoalWithoutFireworksOrClipsStillScores) {
    Bolas b;
    Ball& ball = b.bola({0.0f, 0.5f, 0.0f});
    // Both optional parts are taken away together: the goal still has to remove the ball with no
    // template to copy and no clip to choose.
    ball.fuegoArtificial = nullptr;
    ball.sonidosGol.clear();
    b.caja("GolFavor", {-0.2f, 0.5f, 0.0f});
    ball.daleVelocidad({-1.0f, 0.0f, 0.0f});
    b.e.frames(20, 0.02);
    EXPECT_TRUE(b.e.llamados("Bola").empty());
    EXPECT_TRUE(b.e.sonidos().empty());
}

TEST(Ball, LifetimeStartsTheVanishingAfterEightSecondsAndEndsOneSecondLater) {
    Bolas b;
    Ball& ball = b.bola({0.0f, 0.0f, 0.0f});
    auto* animador = ball.getComponent<engine::Animator>();
    b.e.frames(4, 0.25);  // a ball that was never shot has no lifetime
    ball.daleVelocidad({0.0f, 0.0f, 0.0f});
    // 31 frames of 0.25 s are 7.75 s, one frame short of the limit. A quarter second is exact in
    // binary, so the added times carry no rounding that could shift the change by a frame.
    b.e.frames(31, 0.25);
    EXPECT_FALSE(animador->getBool(Ball::kParametroDesaparece));
    b.e.frames(1, 0.25);  // 8 s after daleVelocidad
    EXPECT_TRUE(animador->getBool(Ball::kParametroDesaparece));
    b.e.frames(3, 0.25);
    EXPECT_EQ(b.e.llamados("Bola").size(), 1u);
    EXPECT_TRUE(b.e.sonidos().empty());
    b.e.frames(1, 0.25);  // 9 s
    EXPECT_TRUE(b.e.llamados("Bola").empty());
    EXPECT_EQ(b.e.sonidos(), std::vector<std::string>{"boladesaparece"});
}

TEST(Ball, EachShotStartsALifetimeOfItsOwn) {
    Bolas b;
    Ball& ball = b.bola({0.0f, 0.0f, 0.0f});
    ball.daleVelocidad({0.0f, 0.0f, 0.0f});
    b.e.frames(8, 0.25);
    ball.daleVelocidad({0.0f, 0.0f, 0.0f});  // the first lifetime still ends the ball
    // This reaches 8 s after the first shot but only 6 s after the second. If a new shot restarted
    // the count, the parameter would still be false here.
    b.e.frames(24, 0.25);
    EXPECT_TRUE(ball.getComponent<engine::Animator>()->getBool(Ball::kParametroDesaparece));
    b.e.frames(4, 0.25);
    EXPECT_TRUE(b.e.llamados("Bola").empty());
}

TEST(Ball, GoalAfterTheTimeIsUpFindsNoClockAndLeavesTheFinalScore) {
    Bolas b;
    engine::Scene& s = b.e.s();
    b.e.canvas();
    engine::GameObject& marcador = s.createObject("Marcador");
    auto& puntuacion = marcador.addComponent<Puntuacion>();
    puntuacion.puntuacionPantalla = &b.e.plantillaEtiqueta("EtiquetaPuntos");
    engine::GameObject& reloj = s.createObject("Reloj");
    reloj.addComponent<CuentaAtras>().segundosPantalla = &b.e.plantillaEtiqueta("EtiquetaSegundos");
    auto& motor = s.createObject("MotorJuegos").addComponent<MotorJuegos>();
    motor.segundosTotalesJuego = 1;
    motor.contador = &reloj;
    motor.puntuacion = &marcador;
    // The whistle at 2 s, the time up at 3 s: the clock's object goes at the end of that frame.
    b.e.frames(13, 0.25);
    ASSERT_TRUE(motor.nivelAcabado);
    EXPECT_TRUE(b.e.llamados("Reloj").empty());
    // Read once the clock is gone and before the new ball exists, so the goal below is the only
    // thing that could change it.
    const int final = ClaseEstatica::Puntuacion();

    Ball& ball = b.bola({0.0f, 0.5f, 0.0f});
    b.caja("GolFavor", {-0.2f, 0.5f, 0.0f});
    ball.daleVelocidad({-1.0f, 0.0f, 0.0f});
    // The ball's removal is checked along with the score, because a ball that missed the goal
    // would leave the score unchanged as well.
    b.e.frames(20, 0.02);
    EXPECT_TRUE(b.e.llamados("Bola").empty());  // it scored
    EXPECT_EQ(ClaseEstatica::Puntuacion(), final);
}

}  // namespace
}  // namespace volandra
