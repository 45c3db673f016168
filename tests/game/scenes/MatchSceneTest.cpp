// The match scene "Juego" as its builder makes it, run in this process: the pieces the match
// controller and the counters call are there once each, wired to one another, and at the end
// of the match the camera makes its move and keeps its last pose.

#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "game/ads/Anuncios.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Puntuacion.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/MusicPlayer.h"
#include "game/scenes/GameScenes.h"
#include "game/scores/ScoreFinal.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/Ball.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {
namespace {

/// The shared scene fixture with "Juego" loaded through the registry and its first frame run.
struct EscenaJuego : prueba::EscenaPrueba {
    EscenaJuego() {
        // The input system is in place before the scene loads, and the scenes are registered
        // before "Juego" is asked for by name.
        scene->system<engine::Input>();
        registerGameScenes(scene->sceneManager());
        scene->sceneManager().loadScene("Juego");
        // The tests search the scene as soon as the fixture is built, so they rely on the load and
        // the pieces' first set-up being complete when this frame returns.
        scene->runFrame(0.02);
    }
};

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
    // The ASSERTs end the test here on a null pointer, since the lines below dereference both.
    ASSERT_NE(motor->contador, nullptr);
    ASSERT_NE(motor->puntuacion, nullptr);
    // Compares addresses: the counter the controller holds must be the very one in the scene. With
    // the counts of 1 above, this rules out a controller wired to a second copy.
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

    // 50 frames of 0.1 s make 5 s of match, during which the camera must not drift at all, as the
    // positions are compared exactly.
    for (int i = 0; i < 50; ++i)  // past the whistle
        s.runFrame(0.1);
    EXPECT_EQ(camara->gameObject().transform().position(), inicio) << "still during the match";
    // Taking off far more seconds than the match has left runs the clock out whatever the match's
    // length, so the test need not play it through.
    s.findObjectOfType<CuentaAtras>()->restaSegundos(1000);
    s.runFrame(0.1);  // the clock ends the match: "finPartida" is set
    ASSERT_TRUE(s.findObjectOfType<MotorJuegos>()->nivelAcabado);
    EXPECT_TRUE(animador->getBool("finPartida"));
    // The parameter is set during the previous frame, and the state it leads to is checked after
    // one more. The parameter "finPartida" and the state "FinPartida" differ only in their first
    // letter's case.
    s.runFrame(0.1);
    EXPECT_EQ(animador->currentState(), "FinPartida");
    engine::Vec3 antes = camara->gameObject().transform().position();
    // Half a second falls inside the two-second move, so the camera must be both higher and
    // further along +x than before this frame.
    s.runFrame(0.5);
    engine::Vec3 ahora = camara->gameObject().transform().position();
    EXPECT_GT(ahora.y, antes.y);
    EXPECT_GT(ahora.x, antes.x);

    // Half a second passes with the animator off, and the pose must stay exactly where the last
    // animated frame left it, neither advancing nor springing back to the start.
    animador->setEnabled(false);
    s.runFrame(0.5);
    EXPECT_EQ(camara->gameObject().transform().position(), ahora);
    animador->setEnabled(true);
    // One step of 2.0 s is as long as the whole move, so the move is over after it however much
    // had played before the pause. The next half second then shows that the last pose holds.
    s.runFrame(2.0);
    const engine::Vec3 final = camara->gameObject().transform().position();
    s.runFrame(0.5);
    EXPECT_EQ(camara->gameObject().transform().position(), final) << "the move ends and holds";
    EXPECT_GT(final.y, inicio.y);
    // Still looking down the table towards the goal, at the −x end.
    EXPECT_LT(camara->gameObject().transform().forward().x, 0.0f);
    EXPECT_LT(camara->gameObject().transform().forward().y, 0.0f);
}

// Ends the match first and only then sends a ball into the goal, so that the goal's effects can be
// told apart from its points. The label's text at the end is the reference: it must survive the
// goal unchanged and reappear on the game-over screen.
TEST(MatchScene, AGoalAfterTheEndPlaysButAddsNothingSoTheGameOverScreenShowsTheLastLabel) {
    EscenaJuego e;
    engine::Scene& s = *e.scene;
    for (int i = 0; i < 30; ++i)  // past the whistle
        s.runFrame(0.1);
    s.findObjectOfType<CuentaAtras>()->restaSegundos(1000);
    s.runFrame(0.1);
    ASSERT_TRUE(s.findObjectOfType<MotorJuegos>()->nivelAcabado);
    const Puntuacion* marcador = s.findObjectOfType<Puntuacion>();
    // Kept as a copy of the text, because it is compared again after "GameOver" has replaced the
    // scene that holds this label.
    const std::string ultimaEtiqueta = marcador->puntuacionTexto->text;
    ASSERT_EQ(ultimaEtiqueta, std::to_string(marcador->DamePuntuacion()));

    // A ball still rolling into the goal in the seconds before the game-over screen.
    const auto* generador = s.findObjectOfType<GeneradorAtacantes>();
    // The ball starts 0.045 short of the goal's x and 0.06 to one side of the centre, and is sent
    // towards −x. The 25 frames below give it 0.5 s to get in.
    engine::GameObject& bola = s.instantiate(
        *generador->ball, {GeometriaMesa::kXPorteria + 0.045f, GeometriaMesa::kYBola, 0.06f},
        engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
    bola.getComponent<Ball>()->daleVelocidad({-1.0f, 0.0f, 0.0f});
    // The trace already holds the sounds of the match so far, so counting starts from this index.
    // With 7 earlier events, for example, the loop below begins at the eighth.
    const std::size_t sonidosAntes = e.trace.eventsOf("sound").size();
    for (int i = 0; i < 25; ++i)
        s.runFrame(0.02);
    const auto sonidos = e.trace.eventsOf("sound");
    int golesSonados = 0;
    for (std::size_t i = sonidosAntes; i < sonidos.size(); ++i)
        golesSonados += sonidos[i]["clip"] == "gol";
    // Exactly one: none would mean the ball missed or the goal fell silent, and two that a single
    // ball was taken twice.
    EXPECT_EQ(golesSonados, 1) << "the goal still sounds";
    EXPECT_NE(s.find("FuegoArtificial"), nullptr) << "and still burns its fireworks";
    EXPECT_EQ(marcador->puntuacionTexto->text, ultimaEtiqueta);
    EXPECT_EQ(s.find("EtiquetaPuntos"), nullptr) << "no +100 shows";

    // Waits up to 60 frames of 0.1 s, 6 s in all, and stops as soon as the scene changes. The
    // ASSERT after it tells a change from a wait that ran out.
    for (int i = 0; i < 60 && s.sceneManager().activeSceneName() != "GameOver"; ++i)
        s.runFrame(0.1);
    ASSERT_EQ(s.sceneManager().activeSceneName(), "GameOver");
    // Gives the new scene a frame before its score text is read. The pointers found in "Juego" are
    // not used from here on.
    s.runFrame(0.1);
    const ScoreFinal* final = s.findObjectOfType<ScoreFinal>();
    ASSERT_NE(final, nullptr);
    ASSERT_NE(final->puntuacionFinal, nullptr);
    // A last label of "300" must read "Score: 300" here, so points added after the end would show
    // up as a difference.
    EXPECT_EQ(final->puntuacionFinal->text, "Score: " + ultimaEtiqueta);
}

}  // namespace
}  // namespace volandra
