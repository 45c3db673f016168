// The match scene "Juego" as its builder makes it, run in this process: the pieces the match
// controller and the counters call are there once each, wired to one another, and at the end
// of the match the camera makes its move and keeps its last pose.

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "game/ads/Anuncios.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Puntuacion.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/MusicPlayer.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/GeneradorAtacantes.h"

namespace volandra {
namespace {

/// The shared scene fixture with "Juego" loaded through the registry and its first frame run.
struct EscenaJuego : prueba::EscenaPrueba {
    // The order matters: the scenes are registered before "Juego" is asked for by name, and the
    // frame that follows lets the tests look objects up straight after construction, with no
    // set-up of their own.
    EscenaJuego() {
        scene->system<engine::Input>();
        registerGameScenes(scene->sceneManager());
        scene->sceneManager().loadScene("Juego");
        scene->runFrame(0.02);
    }
};

// The counts come first because the later single-object lookups are unambiguous when exactly one
// component of the type exists. ASSERT guards the pointers the test goes on to dereference, while
// EXPECT lets the remaining checks report together.
TEST(MatchScene, HoldsOneOfEachPieceTheMatchCallsWiredTogether) {
    EscenaJuego e;
    engine::Scene& s = *e.scene;
    EXPECT_EQ(s.findObjectsOfType<MotorJuegos>().size(), 1u);
    EXPECT_EQ(s.findObjectsOfType<Puntuacion>().size(), 1u);
    EXPECT_EQ(s.findObjectsOfType<CuentaAtras>().size(), 1u);
    EXPECT_EQ(s.findObjectsOfType<GeneradorAtacantes>().size(), 1u);
    EXPECT_EQ(s.findObjectsOfType<MusicPlayer>().size(), 1u);
    EXPECT_EQ(s.findObjectsOfType<LevelLoader>().size(), 1u);
    EXPECT_EQ(s.findObjectsOfType<Anuncios>().size(), 1u);

    auto* motor = s.findObjectOfType<MotorJuegos>();
    ASSERT_NE(motor->contador, nullptr);
    ASSERT_NE(motor->puntuacion, nullptr);
    // Both sides are component addresses, so this fails if the controller points at an object that
    // carries a different counter, even one of the right type.
    EXPECT_EQ(motor->contador->getComponent<CuentaAtras>(), s.findObjectOfType<CuentaAtras>());
    EXPECT_EQ(motor->puntuacion->getComponent<Puntuacion>(), s.findObjectOfType<Puntuacion>());
    EXPECT_GT(motor->segundosTotalesJuego, 10) << "a match longer than the 10 s default";
    EXPECT_TRUE(motor->pitidoInicial);

    // Before its first frame the controller hid the overlay and the counters found their labels.
    ASSERT_NE(motor->finPartida, nullptr);
    EXPECT_EQ(motor->finPartida->tag(), "gameover");
    EXPECT_FALSE(motor->finPartida->activeSelf());
    EXPECT_NE(s.findWithTag("canvas"), nullptr);
    EXPECT_NE(s.findObjectOfType<Puntuacion>()->puntuacionTexto, nullptr);
    EXPECT_NE(s.findObjectOfType<CuentaAtras>()->contadorTexto, nullptr);
    EXPECT_NE(s.findObjectOfType<Puntuacion>()->puntuacionPantalla, nullptr);
    EXPECT_NE(s.findObjectOfType<CuentaAtras>()->segundosPantalla, nullptr);

    const engine::Camera* camara = engine::Camera::main(s);
    ASSERT_NE(camara, nullptr);
    EXPECT_EQ(camara->gameObject().tag(), "MainCamera");
    const MusicPlayer* musica = s.findObjectOfType<MusicPlayer>();
    ASSERT_NE(musica->audioSource, nullptr);
    EXPECT_TRUE(musica->audioSource->isPlaying()) << "the match started the music";
}

TEST(MatchScene, AtTheEndTheCameraRisesOverTwoSecondsAndAnAnimatorSwitchedOffKeepsItsPose) {
    EscenaJuego e;
    engine::Scene& s = *e.scene;
    engine::Camera* camara = engine::Camera::main(s);
    auto* animador = camara->getComponent<engine::Animator>();
    ASSERT_NE(animador, nullptr);
    const engine::Vec3 inicio = camara->gameObject().transform().position();

    // Fifty frames of 0.1 s make 5 s of play, so the exact comparison below covers the wait, the
    // whistle and some seconds of the match.
    for (int i = 0; i < 50; ++i)  // past the whistle
        s.runFrame(0.1);
    EXPECT_EQ(camara->gameObject().transform().position(), inicio) << "still during the match";
    // Taking away far more seconds than the match has empties the clock at once instead of playing
    // the whole match. The end is noticed during the next frame, so nothing is checked before it
    // has run.
    s.findObjectOfType<CuentaAtras>()->restaSegundos(1000);
    s.runFrame(0.1);  // the clock ends the match: "finPartida" is set
    ASSERT_TRUE(s.findObjectOfType<MotorJuegos>()->nivelAcabado);
    EXPECT_TRUE(animador->getBool("finPartida"));
    // The flag is already set here, and the animator gets one more frame to act on it before its
    // state is read. The reference position is taken after that, so the 0.5 s step below measures
    // movement inside "FinPartida".
    s.runFrame(0.1);
    EXPECT_EQ(animador->currentState(), "FinPartida");
    engine::Vec3 antes = camara->gameObject().transform().position();
    s.runFrame(0.5);
    engine::Vec3 ahora = camara->gameObject().transform().position();
    EXPECT_GT(ahora.y, antes.y);
    EXPECT_GT(ahora.x, antes.x);

    // Equality with the last pose rules out two outcomes at once: the move going on while the
    // animator is off, and the camera jumping back to where it started.
    animador->setEnabled(false);
    s.runFrame(0.5);
    EXPECT_EQ(camara->gameObject().transform().position(), ahora);
    animador->setEnabled(true);
    // With the 0.5 s already played, this brings the move to at least 2.5 s, beyond its two
    // seconds. A further half second must then leave the position exactly the same.
    s.runFrame(2.0);
    const engine::Vec3 final = camara->gameObject().transform().position();
    s.runFrame(0.5);
    EXPECT_EQ(camara->gameObject().transform().position(), final) << "the move ends and holds";
    EXPECT_GT(final.y, inicio.y);
    // Still looking down the table towards the goal, at the −x end.
    EXPECT_LT(camara->gameObject().transform().forward().x, 0.0f);
    EXPECT_LT(camara->gameObject().transform().forward().y, 0.0f);
}

}  // namespace
}  // namespace volandra
