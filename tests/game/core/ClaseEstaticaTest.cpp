// The process-wide state: its codes and names, the advert pacing counters, the last match's score
// kept across scene loads, and the values a state starts with. Each case puts a fresh state of its
// own in use, as the program has one of its own for the process.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "game/core/ClaseEstatica.h"

namespace {

using volandra::ClaseEstatica;

/// A fresh state in use for the case's length.
struct EstadoNuevo {
    ClaseEstatica::State estado;
    ClaseEstatica::ScopedState enUso{estado};
};

TEST(ClaseEstatica, CodesAndDifficultyNames) {
    static_assert(ClaseEstatica::gdpr_no_respuesta == 0);
    static_assert(ClaseEstatica::gdpr_respuesta_personalizados == 1);
    static_assert(ClaseEstatica::gdpr_respuesta_no_personalizados == 2);
    static_assert(ClaseEstatica::numeroAnunciosMaximo == 5);
    static_assert(ClaseEstatica::tiempoEntreAnuncios == 225);
    static_assert(ClaseEstatica::dificultadBaja == 0);
    static_assert(ClaseEstatica::dificultadMedia == 1);
    static_assert(ClaseEstatica::dificultadAlta == 2);

    EXPECT_EQ(ClaseEstatica::dificultadBajaString, "Easy");
    EXPECT_EQ(ClaseEstatica::dificultadMediaString, "Medium");
    EXPECT_EQ(ClaseEstatica::dificultadAltaString, "Hard");
}

TEST(ClaseEstatica, AdvertPacingClock) {
    EstadoNuevo nuevo;
    ClaseEstatica::InicializaTiempoAnuncios();
    EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), -225.0f);
    ClaseEstatica::PonTiempoUltimoAnuncio(12.5f);
    EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 12.5f);
    // Initialising again (a later main menu within the first seconds) goes back to -225.
    ClaseEstatica::InicializaTiempoAnuncios();
    EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), -225.0f);
}

TEST(ClaseEstatica, AdvertCountOnlyGrows) {
    EstadoNuevo nuevo;
    ClaseEstatica::MostradoAnuncio();
    ClaseEstatica::MostradoAnuncio();
    EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 2);
    // Neither the pacing clock nor the score touches the count.
    ClaseEstatica::InicializaTiempoAnuncios();
    ClaseEstatica::PonTiempoUltimoAnuncio(300.0f);
    ClaseEstatica::Puntuacion(0);
    EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 2);
}

// A match scene that ends with a score, and a game-over scene that reads it when it is built.
class FinDePartida : public engine::Component {
  public:
    std::int32_t puntos = 0;
    void start() override {
        ClaseEstatica::Puntuacion(puntos);
        ClaseEstatica::MostradoAnuncio();
        scene().sceneManager().loadScene("Fin");
    }
};

class LeePuntuacion : public engine::Component {
  public:
    void awake() override {
        log().info("puntuacion " + std::to_string(ClaseEstatica::Puntuacion()) + " anuncios " +
                   std::to_string(ClaseEstatica::DameNumeroAnuncios()));
    }
};

TEST(ClaseEstatica, ScoreAndAdvertCountOutliveSceneLoads) {
    EstadoNuevo nuevo;
    engine::Log log;
    log.startCapture();
    engine::Services services;
    engine::Scene scene(log, services);
    std::int32_t puntosDeLaPartida = 4321;
    scene.sceneManager().registerScene("Partida", [&puntosDeLaPartida](engine::Scene& s) {
        s.createObject("Motor").addComponent<FinDePartida>().puntos = puntosDeLaPartida;
    });
    scene.sceneManager().registerScene(
        "Fin", [](engine::Scene& s) { s.createObject("Pantalla").addComponent<LeePuntuacion>(); });

    const std::int32_t anuncios = 0;
    scene.sceneManager().loadScene("Partida");
    for (int frame = 0; frame < 3; ++frame)
        scene.runFrame(1.0 / 60.0);
    ASSERT_EQ(scene.sceneManager().activeSceneName(), "Fin");
    EXPECT_TRUE(log.saw("puntuacion 4321 anuncios " + std::to_string(anuncios + 1)));

    // The next match overwrites the score; the advert count goes on growing.
    puntosDeLaPartida = 50;
    scene.sceneManager().loadScene("Partida");
    for (int frame = 0; frame < 3; ++frame)
        scene.runFrame(1.0 / 60.0);
    EXPECT_TRUE(log.saw("puntuacion 50 anuncios " + std::to_string(anuncios + 2)));
    EXPECT_EQ(ClaseEstatica::Puntuacion(), 50);
    EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), anuncios + 2);
}

TEST(ClaseEstatica, AFreshStateStartsFromTheInitialValuesAndTheOneBeforeComesBackAfterIt) {
    EstadoNuevo fuera;
    ClaseEstatica::Puntuacion(999);
    ClaseEstatica::MostradoAnuncio();
    ClaseEstatica::PonTiempoUltimoAnuncio(77.0f);
    {
        EstadoNuevo dentro;
        EXPECT_EQ(ClaseEstatica::Puntuacion(), 0);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 0);
        EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 0.0f);
        ClaseEstatica::Puntuacion(5);
        ClaseEstatica::MostradoAnuncio();
        ClaseEstatica::InicializaTiempoAnuncios();
        EXPECT_EQ(dentro.estado.puntuacion, 5);
        EXPECT_EQ(dentro.estado.numeroAnuncios, 1);
        EXPECT_EQ(dentro.estado.tiempoUltimoAnuncio, -225.0f);
    }
    EXPECT_EQ(ClaseEstatica::Puntuacion(), 999);
    EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 1);
    EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 77.0f);
}

#if VOLANDRA_ASSERTS
TEST(AssertDeath, ScopedStatesRemovedInAnotherOrderThanMade) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ClaseEstatica::State primero;
            ClaseEstatica::State segundo;
            auto a = std::make_unique<ClaseEstatica::ScopedState>(primero);
            auto b = std::make_unique<ClaseEstatica::ScopedState>(segundo);
            a.reset();
        },
        "assertion failed: inUse == installed_: ClaseEstatica's scoped states removed");
}
#endif

}  // namespace
