#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneManager.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/EscenaPrueba.h"
#include "game/powerups/GeneradorPowerUps.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Mesa.h"
#include "game/scenes/PowerUpsJuego.h"
#include "game/striker/BotJugador.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/EscenaMesa.h"

namespace volandra {
namespace {

using prueba::EscenaMesa;

/// Goal sounds in the trace: one for each goal scored.
int golesEnTraza(const EscenaMesa& m) {
    int goles = 0;
    for (const std::string& clip : m.e.sonidos())
        goles += clip == "gol";
    return goles;
}

/// Records the pointer the bot leaves in the input after each of its polls.
class Espia : public engine::InputSource {
  public:
    explicit Espia(std::shared_ptr<BotJugador> bot) : bot_(std::move(bot)) {}
    void poll(engine::Input& input, engine::Scene& scene) override {
        bot_->poll(input, scene);
        pulsado = pulsado || input.getMouseButton(0);
    }
    bool pulsado = false;

  private:
    std::shared_ptr<BotJugador> bot_;
};

TEST(BotJugador, WaitsForTheWhistleThenShootsEveryStrikerThroughThePointer) {
    EscenaMesa m;
    m.quitaBarras();
    auto bot = std::make_shared<BotJugador>(3);
    auto espia = std::make_shared<Espia>(bot);
    m.s().system<engine::Input>().setSource(espia);
    m.frames(120, 1.0 / 60.0);
    EXPECT_FALSE(espia->pulsado);
    EXPECT_EQ(bot->disparos(), 0);

    m.mesa.generadorAtacantes->IniciaJuego();
    m.frames(20 * 60, 1.0 / 60.0);
    // Each shot takes the reaction, the full charge and the second to the next striker.
    EXPECT_GE(bot->disparos(), 7);
    EXPECT_LE(bot->disparos(), 10);
    // With no figures in the way most full-strength shots go in, and the bot counts each.
    EXPECT_GE(bot->goles(), bot->disparos() / 2);
    EXPECT_EQ(bot->goles(), golesEnTraza(m));
}

TEST(BotJugador, FindsGapsBetweenMovingRods) {
    EscenaMesa m;  // hard: every figure, full speed
    auto bot = std::make_shared<BotJugador>(1);
    m.s().system<engine::Input>().setSource(bot);
    m.mesa.generadorAtacantes->IniciaJuego();
    m.frames(180 * 60, 1.0 / 60.0);
    EXPECT_GE(bot->disparos(), 40);
    EXPECT_GE(bot->goles(), 1);
    EXPECT_EQ(bot->goles(), golesEnTraza(m));
}

TEST(BotJugador, StartsOverOnEverySceneLoadAndKeepsCounting) {
    EscenaMesa m;
    auto bot = std::make_shared<BotJugador>(2);
    m.s().sceneManager().registerScene("Mesa", [](engine::Scene& s) {
        const Mesa mesa = construyeMesa(s);
        for (engine::GameObject* barra : mesa.barras)
            barra->setActive(false);
        engine::GameObject& camara = s.createObject("Main Camera");
        camara.setTag("MainCamera");
        camara.transform().setPosition(mesa.posicionCamara);
        camara.transform().lookAt(mesa.puntoMiraCamara);
        camara.addComponent<engine::Camera>().fieldOfView = mesa.campoVisionCamara;
    });
    m.s().system<engine::Input>().setSource(bot);
    int golesAntes = 0;
    for (int carga = 0; carga < 3; ++carga) {
        m.s().sceneManager().loadScene("Mesa");
        m.frames(1, 1.0 / 60.0);
        m.s().findObjectOfType<GeneradorAtacantes>()->IniciaJuego();
        // Loads land in the middle of a charge or a shot.
        m.frames(7 * 60 + 17 * carga, 1.0 / 60.0);
        EXPECT_GT(bot->goles(), golesAntes) << carga;
        golesAntes = bot->goles();
    }
    EXPECT_EQ(bot->goles(), golesEnTraza(m));
}

TEST(BotJugador, KeepsShootingWithExtraBallsInPlayAndTheNearestRodTurned) {
    EscenaMesa m;
    GeneradorPowerUps& powerUps = construyePowerUps(m.s(), m.mesa);
    powerUps.tiempoCrearCaja = 1e6f;
    powerUps.tiempoVidaPowerUp = 20.0f;
    auto bot = std::make_shared<BotJugador>(3);
    m.s().system<engine::Input>().setSource(bot);
    m.frames(1, 1.0 / 60.0);
    m.mesa.generadorAtacantes->IniciaJuego();
    powerUps.RotaJugadores();
    for (int tanda = 0; tanda < 3; ++tanda) {
        // Extra balls roll about the field, among the strikers' own, again and again.
        powerUps.GeneraVariasBolas();
        m.frames(5 * 60, 1.0 / 60.0);
    }
    EXPECT_TRUE(powerUps.powerUpJugadoresRotadosActivo);
    // It sees the turned rod's figures as in the way and frozen, so it may wait out its
    // longest wait each time: a shot at least every reaction + charge + wait + next striker.
    const double porTiro = BotJugador::kReaccion + 1.0 + BotJugador::kEsperaMaxima + 1.0;
    EXPECT_GE(bot->disparos(), static_cast<int>(15.0 / porTiro));
}

TEST(BotJugador, PlaysWholeMatchesOfTheMatchSceneToTheGameOverScreen) {
    for (int dificultad : {0, 2}) {
        prueba::EscenaPrueba e;
        e.prefs.setInt("dificultad_actual", dificultad);
        registerGameScenes(e.s().sceneManager());
        auto bot = std::make_shared<BotJugador>(5);
        e.s().system<engine::Input>().setSource(bot);
        e.s().sceneManager().loadScene("Juego");
        int fotogramas = 0;
        while (e.s().sceneManager().activeSceneName() != "GameOver" && fotogramas < 600 * 60) {
            e.frames(1, 1.0 / 60.0);
            ++fotogramas;
        }
        ASSERT_EQ(e.s().sceneManager().activeSceneName(), "GameOver") << dificultad;
        EXPECT_GT(bot->disparos(), 5) << dificultad;
        // Every goal it counted was scored before the end: 100 points each, the boxes hit
        // before the end what they gave, the rest in threes for the half seconds of play.
        const auto fin = e.trace.eventsOf("analytics");
        ASSERT_EQ(fin.size(), 1u);
        const int puntos = fin.front()["values"]["puntuacion"].get<int>();
        int puntosCajas = 0;
        for (const auto& suceso : e.trace.eventsOf("powerup"))
            if (suceso["event"] == "hit" && suceso["t"] <= fin.front()["t"])
                puntosCajas += suceso["points"].get<int>();
        EXPECT_EQ(puntos, ClaseEstatica::Puntuacion());
        EXPECT_GE(puntos, 100 * bot->goles() + puntosCajas);
        EXPECT_EQ((puntos - 100 * bot->goles() - puntosCajas) % 3, 0)
            << puntos << " " << bot->goles() << " " << puntosCajas;
    }
}

}  // namespace
}  // namespace volandra
