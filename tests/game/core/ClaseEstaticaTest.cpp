// The process-wide state: its codes and names, the advert pacing counters, the last match's score
// kept across scene loads, and the values a new process starts with.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "game/core/ClaseEstatica.h"

namespace {

using volandra::ClaseEstatica;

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
    ClaseEstatica::InicializaTiempoAnuncios();
    EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), -225.0f);
    ClaseEstatica::PonTiempoUltimoAnuncio(12.5f);
    EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 12.5f);
    // Initialising again (a later main menu within the first seconds) goes back to -225.
    ClaseEstatica::InicializaTiempoAnuncios();
    EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), -225.0f);
}

TEST(ClaseEstatica, AdvertCountOnlyGrows) {
    const std::int32_t before = ClaseEstatica::DameNumeroAnuncios();
    ClaseEstatica::MostradoAnuncio();
    ClaseEstatica::MostradoAnuncio();
    EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), before + 2);
    // Neither the pacing clock nor the score touches the count.
    ClaseEstatica::InicializaTiempoAnuncios();
    ClaseEstatica::PonTiempoUltimoAnuncio(300.0f);
    ClaseEstatica::Puntuacion(0);
    EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), before + 2);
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

    const std::int32_t anuncios = ClaseEstatica::DameNumeroAnuncios();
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

// The values a process starts with can only be seen in a process of their own: this test runs
// itself again as a new program (exec, not a copy of this one's memory) with a marker in the
// environment, and the new program checks them before anything else runs.
constexpr const char* kMarcaProcesoNuevo = "VOLANDRA_CLASE_ESTATICA_PROCESO_NUEVO";

TEST(ClaseEstatica, NewProcessStartsFromInitialValues) {
    if (std::getenv(kMarcaProcesoNuevo)) {
        EXPECT_EQ(ClaseEstatica::Puntuacion(), 0);
        EXPECT_EQ(ClaseEstatica::DameNumeroAnuncios(), 0);
        EXPECT_EQ(ClaseEstatica::DameTiempoUltimoAnuncio(), 0.0f);
        EXPECT_EQ(ClaseEstatica::dificultadBajaString, "Easy");
        return;
    }
    // This process's own state is far from the initial one.
    ClaseEstatica::Puntuacion(999);
    ClaseEstatica::MostradoAnuncio();
    ClaseEstatica::PonTiempoUltimoAnuncio(77.0f);

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        ::setenv(kMarcaProcesoNuevo, "1", 1);
        ::execl("/proc/self/exe", "/proc/self/exe",
                "--gtest_filter=ClaseEstatica.NewProcessStartsFromInitialValues", "--gtest_brief=1",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the new process saw other values (its output is above)";
    EXPECT_EQ(ClaseEstatica::Puntuacion(), 999);
}

}  // namespace
