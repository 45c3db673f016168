/*
 * Plays short matches frame by frame and checks how the match controller drives the clock, the
 * score, the spawner, the music and the end of play. Partida builds the scene, with the controller
 * created last, and keeps raw pointers into it for the checks. The cases step frames of exact
 * length to the whistle and beyond, then read state straight from the components. Scene loads show
 * up in a list that stub scenes fill, sounds and analytics in the trace, and the banner's removal
 * in a log line.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSource.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "game/ads/Anuncios.h"
#include "game/assets/SoundBank.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/CuentaAtras.h"
#include "game/core/EscenaPrueba.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Puntuacion.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/MusicPlayer.h"
#include "game/striker/GeneradorAtacantes.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

/// The objects of a match that the controller calls, with no table: the spawner is disabled so
/// that it places no striker, but it still hears the whistle.
struct Partida {
    // Declared first, so the scene exists before the constructor body uses it and is destroyed
    // last. The pointers below are borrowed from that scene and dangle once it has gone.
    EscenaPrueba e;
    MotorJuegos* motor = nullptr;
    Puntuacion* puntuacion = nullptr;
    CuentaAtras* cuenta = nullptr;
    GeneradorAtacantes* generador = nullptr;
    engine::GameObject* overlay = nullptr;
    engine::Animator* animadorCamara = nullptr;
    engine::AudioSource* musica = nullptr;
    std::vector<std::string> cargadas;  // scenes loaded, in order

    explicit Partida(int segundos = 100, float velocidad = 1.0f) {
        engine::Scene& s = e.s();
        for (const char* nombre : {escenas::kInicio, escenas::kGameOver})
            s.sceneManager().registerScene(
                nombre, [this, nombre](engine::Scene&) { cargadas.push_back(nombre); });

        engine::GameObject& musicaObjeto = s.createObject("Musica");
        musica = &musicaObjeto.addComponent<engine::AudioSource>();
        musica->clip = assets::clip(assets::Sonido::Musica);
        musica->loop = true;
        musicaObjeto.addComponent<MusicPlayer>();

        engine::GameObject& camara = s.createObject("Camara");
        camara.setTag("MainCamera");
        camara.addComponent<engine::Camera>();
        animadorCamara = &camara.addComponent<engine::Animator>();
        auto controlador = std::make_shared<engine::AnimatorController>();
        controlador->states = {{"Juego", {}}, {"Fin", {}}};
        controlador->transitions = {{"", "Fin", "finPartida", true}};
        animadorCamara->controller = controlador;

        e.canvas();
        // The controller is never given this object, yet the first case expects finPartida to
        // point to it after one frame. It has to be looked up, so keep both its name and its tag.
        overlay = &s.createObject("GameOver");
        overlay->setTag("gameover");

        engine::GameObject& marcador = s.createObject("Marcador");
        puntuacion = &marcador.addComponent<Puntuacion>();
        puntuacion->puntuacionPantalla = &e.plantillaEtiqueta("EtiquetaPuntos");
        engine::GameObject& reloj = s.createObject("Reloj");
        cuenta = &reloj.addComponent<CuentaAtras>();
        cuenta->segundosPantalla = &e.plantillaEtiqueta("EtiquetaSegundos");

        generador = &s.createObject("Generador").addComponent<GeneradorAtacantes>();
        generador->setEnabled(false);
        s.createObject("Anuncios").addComponent<Anuncios>();
        s.createObject("LevelLoader").addComponent<LevelLoader>();

        engine::GameObject& motorObjeto = s.createObject("MotorJuegos");
        // Created last, when the objects it looks up exist. The fields are assigned after
        // addComponent but still in time, since the controller's start runs in the first frame and
        // not on creation.
        motor = &motorObjeto.addComponent<MotorJuegos>();
        motor->segundosTotalesJuego = segundos;
        motor->velocidadJuego = velocidad;
        motor->contador = &reloj;
        motor->puntuacion = &marcador;
        motor->pitidoInicial = assets::clip(assets::Sonido::Pitido);
    }
    ~Partida() { e.s().time().timeScale = 1.0; }

    /// Runs frames of `dt` until the whistle; returns how many it took.
    int hastaElPitido(double dt) {
        // The limit ends the loop when the whistle cannot come, as at speed 0, and 1000 is then
        // returned. The frame that whistles is run whole, so the next runFrame is the first of
        // play. At speed 1 with 0.25 s frames the result is 9.
        int n = 0;
        while (!motor->juegoComenzado && n < 1000) {
            e.s().runFrame(dt);
            ++n;
        }
        return n;
    }
};

TEST(MotorJuegos, StartsTheMusicWhenCreatedAndSetsUpTheMatchBeforeItsFirstFrame) {
    Partida p(8, 0.75f);
    EXPECT_TRUE(p.musica->isPlaying());
    // One frame is enough to run the controller's start, which hands the seconds to the clock and
    // the speed to the time scale. 8 and 0.75 differ from the fixture's defaults, so a default
    // cannot pass.
    p.e.frames(1, 0.1);
    EXPECT_EQ(p.cuenta->segundosRestantes, 8);
    EXPECT_EQ(p.motor->cuentaAtras, p.cuenta);
    EXPECT_EQ(p.motor->finPartida, p.overlay);
    EXPECT_FALSE(p.overlay->activeSelf());
    EXPECT_DOUBLE_EQ(p.e.s().time().timeScale, 0.75);
}

TEST(MotorJuegos, WhistleComesAfterTwoSecondsOfGameTime) {
    struct Caso {
        float velocidad;
        double dt;
        int framesHastaPitido;  // 0: never within the run
    };
    const Caso casos[] = {
        // The first frame runs at time scale 1, before the controller's start sets the speed;
        // the two seconds count from the end of that frame.
        {1.0f, 0.25, 9},
        {0.5f, 0.25, 17},  // 4 s of real time after the first frame
        {0.0f, 0.25, 0},   // game time stands still
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "velocidadJuego " << c.velocidad);
        Partida p(100, c.velocidad);
        // Stopping one frame short pins the whistle to its exact frame: in the first row there
        // must be none after 8 frames, and the ninth must bring it. At speed 0, 200 frames of 0.25
        // s, or 50 s of real time, must pass in silence.
        const int limite = c.framesHastaPitido ? c.framesHastaPitido : 200;
        p.e.frames(limite - 1, c.dt);
        EXPECT_FALSE(p.motor->juegoComenzado);
        EXPECT_FALSE(p.generador->nivelComenzado);
        p.e.frames(1, c.dt);
        EXPECT_EQ(p.motor->juegoComenzado, c.framesHastaPitido != 0);
        EXPECT_EQ(p.cuenta->nivelComenzado, c.framesHastaPitido != 0);
        EXPECT_EQ(p.generador->nivelComenzado, c.framesHastaPitido != 0);
        EXPECT_EQ(p.e.sonidos(), c.framesHastaPitido ? std::vector<std::string>{"pitido"}
                                                     : std::vector<std::string>{});
        if (!c.framesHastaPitido) {
            EXPECT_EQ(p.puntuacion->DamePuntuacion(), 0);
        }
    }
}

TEST(MotorJuegos, AwardsPointsEveryHalfSecondDroppingTheRest) {
    struct Caso {
        double dt;
        std::vector<int> marcador;  // score after each frame following the whistle
    };
    // With 0.2 s frames the sum reaches 0.2, 0.4 and then 0.6, which passes 0.5, pays 3 points and
    // starts again at 0; hence 0, 0, 3 and the next award three frames later.
    const Caso casos[] = {
        {0.25, {0, 3, 3, 6, 6, 9}},
        {0.3, {0, 3, 3, 6, 6, 9}},  // 0.6 is reset to 0, not to 0.1
        {0.5, {3, 6, 9}},
        {0.2, {0, 0, 3, 3, 3, 6}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "frames of " << c.dt << " s");
        Partida p;
        p.hastaElPitido(c.dt);
        std::vector<int> visto;
        for (std::size_t i = 0; i < c.marcador.size(); ++i) {
            p.e.s().runFrame(c.dt);
            visto.push_back(p.puntuacion->DamePuntuacion());
        }
        EXPECT_EQ(visto, c.marcador);
    }
}

TEST(MotorJuegos, TenSecondsOfPlayWithoutAGoalAdd60Points) {
    Partida p;
    p.hastaElPitido(0.25);
    // 40 frames of 0.25 s are 10 s, or 20 half seconds at 3 points each.
    p.e.frames(40, 0.25);
    EXPECT_EQ(p.puntuacion->DamePuntuacion(), 60);
    EXPECT_TRUE(p.e.llamados("EtiquetaPuntos").empty()) << "half-second awards show no label";
}

TEST(MotorJuegos, AGoalAddsTenSecondsThenAHundredPointsWithTheirLabels) {
    Partida p;
    p.hastaElPitido(0.5);
    p.e.log.clearCapture();
    // No frame runs from here to the end of the case, so neither the clock nor the half-second
    // awards can move the figures compared.
    const int antes = p.cuenta->segundosRestantes;
    p.motor->SumaSegundos();
    EXPECT_EQ(p.cuenta->segundosRestantes, antes + 10);
    EXPECT_EQ(p.puntuacion->DamePuntuacion(), 0);
    p.motor->SumaPuntuacionGol();
    EXPECT_EQ(p.puntuacion->DamePuntuacion(), 100);

    auto segundos = p.e.llamados("EtiquetaSegundos");
    auto puntos = p.e.llamados("EtiquetaPuntos");
    ASSERT_EQ(segundos.size(), 1u);
    ASSERT_EQ(puntos.size(), 1u);
    EXPECT_EQ(segundos[0]->getComponent<engine::Text>()->text, "+10");
    EXPECT_EQ(puntos[0]->getComponent<engine::Text>()->text, "+100");
    // Labels sit at a fraction of the half width from the overlay's centre at 540: 540 + 464.4 =
    // 1004.4 for the seconds on the right, 540 - 437.4 = 102.6 for the points on the left.
    EXPECT_NEAR(segundos[0]->transform().position().x, 540.0f + 0.86f * 540.0f, 1e-3f);
    EXPECT_NEAR(puntos[0]->transform().position().x, 540.0f - 0.81f * 540.0f, 1e-3f);

    p.motor->RestaSegundos();
    EXPECT_EQ(p.cuenta->segundosRestantes, antes + 5);
}

TEST(MotorJuegos, DemoModeStartsNoSpawnerAndCountsNoPoints) {
    Partida p;
    p.motor->ModoDemo();
    p.puntuacion->ModoDemo();
    p.hastaElPitido(0.25);
    // These 5 s of play would bring 30 points in a normal match, so a score of 0 shows that awards
    // are off and not merely still to come.
    p.e.frames(20, 0.25);
    EXPECT_TRUE(p.cuenta->nivelComenzado);
    EXPECT_FALSE(p.generador->nivelComenzado);
    EXPECT_EQ(p.puntuacion->DamePuntuacion(), 0);
}

// In the help scene the back key is the guided demo's, which starts a match.
TEST(MotorJuegos, DemoModeLeavesTheBackKeyAlone) {
    Partida p;
    p.motor->ModoDemo();
    int frame = 0;
    p.e.s().system<engine::Input>().setSource(
        std::make_shared<prueba::EntradaFuncion>([&](engine::Input& input, engine::Scene&) {
            if (++frame == 3)
                input.pressKey(engine::Key::Escape);
        }));
    // The fourth frame matters: a load asked for on frame 3 would take place only on the next one.
    p.e.frames(4, 0.25);
    EXPECT_TRUE(p.cargadas.empty());
    EXPECT_EQ(p.e.log.count("Debería para el banner"), 0);
}

// The clock runs out one second after the whistle; frames of 0.25 s.
TEST(MotorJuegos, EndOfMatchChainRunsInOrderAndLoadsGameOverThreeSecondsLater) {
    Partida p(1);
    // Distinct values, none of them the 0 that a missing key reads as, so a swapped or unread
    // preference fails the event checks below.
    p.e.prefs.setInt("dificultad_actual", 2);
    p.e.prefs.setInt("gdpr_respuesta", 1);
    p.e.prefs.setInt("numero_ejecuciones", 7);
    p.hastaElPitido(0.25);
    p.e.frames(2, 0.25);
    ASSERT_FALSE(p.motor->nivelAcabado);
    EXPECT_TRUE(p.e.s().screen().keepAwake) << "the display stays on while the match runs";
    // Two goals in the match, handed over at the end with the score.
    p.motor->SumaPuntuacionGol();
    p.motor->SumaPuntuacionGol();
    // One award in the second of play: the clock updates before the controller here, so the
    // award due on the clock's last frame never comes.
    const int puntosAlFinal = 3 + 2 * p.motor->puntuacionPorGol;
    // At the 100 points a goal gave in the earlier case, the expected total is 3 + 2 * 100 = 203.
    // These are the third and fourth frames after the whistle; the match must still be on after
    // the second and over after the fourth.
    p.e.s().runFrame(0.25);  // the clock completes its second
    p.e.s().runFrame(0.25);
    ASSERT_TRUE(p.motor->nivelAcabado);
    const double fin = p.e.s().time().time;

    EXPECT_TRUE(p.overlay->activeSelf());
    EXPECT_FALSE(p.musica->isPlaying());
    EXPECT_FALSE(p.e.s().screen().keepAwake) << "and may dim from the end on";
    EXPECT_EQ(ClaseEstatica::Puntuacion(), p.puntuacion->DamePuntuacion());
    EXPECT_EQ(p.puntuacion->DamePuntuacion(), puntosAlFinal);
    EXPECT_TRUE(p.animadorCamara->getBool("finPartida"));
    const auto eventos = p.e.trace.eventsOf("analytics");
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(eventos[0]["name"], "fin_partida");
    const auto& valores = eventos[0]["values"];
    EXPECT_EQ(valores["puntuacion"], puntosAlFinal);
    EXPECT_EQ(valores["dificultad"], 2);
    EXPECT_EQ(valores["gdpr"], 1);
    EXPECT_EQ(valores["ejecuciones"], 7);
    EXPECT_EQ(eventos[0]["keys"],
              nlohmann::json({"puntuacion", "dificultad", "gdpr", "ejecuciones"}));
    EXPECT_TRUE(p.e.log.saw("Se envia reporte a analytics"));
    EXPECT_FALSE(p.e.log.saw("Debería para el banner")) << "the banner goes on a later frame";

    EXPECT_EQ(ClaseEstatica::Goles(), 2);
    EXPECT_EQ(ClaseEstatica::Tiros(), 0) << "a scene with no striker spawner made no shot";
    p.motor->SumaPuntuacionGol();  // a ball still rolling scores after the end
    EXPECT_EQ(p.motor->goles, 2);

    p.e.frames(5, 0.25);
    // This also covers the late goal above: its points are refused, just as the goal count is.
    EXPECT_EQ(p.puntuacion->DamePuntuacion(), puntosAlFinal) << "awards stop at the end";
    EXPECT_EQ(p.e.log.count("Debería para el banner"), 1);

    double cargaEn = -1.0;
    // Five frames have gone by since the end, so the load is due on the tenth turn: 15 frames of
    // 0.25 s make the 3.75 s expected below. Quarter seconds are exact in binary, which allows so
    // strict a comparison.
    for (int i = 0; i < 40 && p.cargadas.empty(); ++i) {
        p.e.s().runFrame(0.25);
        if (!p.cargadas.empty())
            cargaEn = p.e.s().time().time;
    }
    ASSERT_EQ(p.cargadas, std::vector<std::string>{escenas::kGameOver});
    // Banner one frame after the end, 3 s of waiting, one frame to load, and the load itself at
    // the start of the following frame.
    EXPECT_DOUBLE_EQ(cargaEn - fin, 0.25 + 3.0 + 0.25 + 0.25);
    EXPECT_DOUBLE_EQ(p.e.s().time().timeScale, 1.0) << "the match's speed of 1 stays";
}

TEST(MotorJuegos, BackKeyRemovesTheBannerAndLoadsTheMainMenuAtAnyMoment) {
    // At half speed the whistle falls on frame 17, so 3 lies before it and 20 after.
    for (int framePulsado : {3, 20}) {  // before and after the whistle
        SCOPED_TRACE(testing::Message() << "back key on frame " << framePulsado);
        Partida p(100, 0.5f);
        // The input source keeps a reference to this counter, so no frame may run once it is out
        // of scope.
        int frame = 0;
        p.e.s().system<engine::Input>().setSource(
            std::make_shared<prueba::EntradaFuncion>([&](engine::Input& input, engine::Scene&) {
                if (++frame == framePulsado)
                    input.pressKey(engine::Key::Escape);
            }));
        p.e.frames(framePulsado, 0.25);
        EXPECT_EQ(p.e.log.count("Debería para el banner"), 1);
        EXPECT_DOUBLE_EQ(p.e.s().time().timeScale, 1.0);
        EXPECT_TRUE(p.cargadas.empty()) << "the load takes place on the next frame";
        p.e.frames(1, 0.25);
        EXPECT_EQ(p.cargadas, std::vector<std::string>{escenas::kInicio});
    }
}

}  // namespace
}  // namespace volandra
