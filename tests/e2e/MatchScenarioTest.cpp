// The match played end to end by the real headless runner: one scripted shot that scores, and
// the whole match read back from the JSON-lines trace — the whistle, the goal's sounds, the
// clock and score labels, the end-of-match event, the banner and the load of "GameOver".
//
// The shot's screen points are found through the match's own camera: the scene is built here
// once with the same seed, the first striker's spot is read, and the press and the slide are
// placed on the table where the camera sees them. A few kick-off times are tried (the rods move,
// so some shots are blocked) and the first that scores is the scenario.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/core/EscenaPrueba.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::uint64_t kSemilla = 7;
constexpr double kDt = 0.02;
const engine::Vec2 kPantalla{1080.0f, 1920.0f};

/// Stored preferences of the run, so that the end-of-match event carries values of its own.
const std::vector<std::string> kPreferencias = {"dificultad_actual=1", "gdpr_respuesta=2",
                                                "numero_ejecuciones=4"};

/// The two screen points of the shot: the press, and where the finger slides to.
struct Tiro {
    engine::Vec2 pulsa;
    engine::Vec2 desliza;
};

/// Builds "Juego" in this process with the run's seed and preferences, reads the first
/// striker's spot and the camera, and aims from the striker at the goal line's point `zPorteria`.
Tiro calculaTiro(float zPorteria) {
    prueba::EscenaPrueba e(kSemilla);
    e.prefs.setInt("dificultad_actual", 1);
    e.prefs.setInt("gdpr_respuesta", 2);
    e.prefs.setInt("numero_ejecuciones", 4);
    Tiro tiro{};
    {
        engine::Scene& scene = *e.scene;
        scene.screen().width = static_cast<int>(kPantalla.x);
        scene.screen().height = static_cast<int>(kPantalla.y);
        scene.system<engine::Input>();
        registerGameScenes(scene.sceneManager());
        scene.sceneManager().loadScene("Juego");
        scene.runFrame(kDt);

        auto* generador = scene.findObjectOfType<GeneradorAtacantes>();
        const engine::Camera* camara = engine::Camera::main(scene);
        EXPECT_NE(generador, nullptr);
        EXPECT_NE(camara, nullptr);
        if (generador && camara && generador->cloneAtacante) {
            const engine::Vec3 atacante = generador->cloneAtacante->transform().position();
            // The striker faces (sin θ, 0, cos θ); a slide of diferenciaMaximaZRotacion turns
            // it by 90° from −x.
            const float dx = GeometriaMesa::kXPorteria - atacante.x;
            const float dz = zPorteria - atacante.z;
            const float theta = std::atan2(dx, dz) * engine::kRadToDeg;
            const float slide = (theta + 90.0f) / 90.0f * generador->diferenciaMaximaZRotacion;
            // Press and slide on the table away from the striker, where the ray meets the top.
            const float x = atacante.x > 0.15f ? -0.05f : 0.33f;
            const engine::Vec3 desde{x, GeometriaMesa::kAlturaMesa, -slide / 2.0f};
            const engine::Vec3 hasta{x, GeometriaMesa::kAlturaMesa, slide / 2.0f};
            const engine::Vec3 a = camara->worldToScreenPoint(desde, kPantalla);
            const engine::Vec3 b = camara->worldToScreenPoint(hasta, kPantalla);
            tiro = {{a.x, a.y}, {b.x, b.y}};
        }
    }
    return tiro;
}

struct Corrida {
    int estado = -1;
    std::vector<json> traza;

    std::vector<json> deTipo(const std::string& kind) const {
        std::vector<json> found;
        for (const json& e : traza)
            if (e.value("kind", "") == kind)
                found.push_back(e);
        return found;
    }
    std::vector<json> sonidos(const std::string& clip) const {
        std::vector<json> found;
        for (const json& e : deTipo("sound"))
            if (e.value("event", "") == "one_shot" && e.value("clip", "") == clip)
                found.push_back(e);
        return found;
    }
    /// What a label showed, change by change, before game time `hasta`.
    std::vector<json> etiqueta(const std::string& objeto, double hasta = 1e9) const {
        std::vector<json> found;
        for (const json& e : deTipo("label"))
            if (e.value("object", "") == objeto && e["t"].get<double>() < hasta)
                found.push_back(e);
        return found;
    }
    std::optional<json> primero(const std::string& kind, const std::string& campo,
                                const std::string& valor) const {
        for (const json& e : deTipo(kind))
            if (e.value(campo, "") == valor)
                return e;
        return std::nullopt;
    }
};

/// Runs the headless game on "Juego" with the shot pressed at `pulsaEn` seconds and released
/// `sujeta` seconds later, for `segundos` seconds.
Corrida juega(const Tiro& tiro, double pulsaEn, double sujeta, double segundos,
              const std::string& nombre, double otraPartidaEn = -1.0) {
    // The process id keeps runs of this test in other build trees, at the same time, apart.
    const fs::path dir =
        fs::temp_directory_path() / ("volandra_match_" + nombre + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path guion = dir / "input.txt";
    const fs::path traza = dir / "trace.jsonl";
    {
        std::ofstream out(guion);
        out << pulsaEn << " press " << tiro.pulsa.x << ' ' << tiro.pulsa.y << '\n'
            << pulsaEn + 0.1 << " move " << tiro.desliza.x << ' ' << tiro.desliza.y << '\n'
            << pulsaEn + sujeta << " release\n";
        if (otraPartidaEn >= 0.0)
            out << otraPartidaEn << " click BotonJugar\n";
    }
    std::ostringstream orden;
    orden << VOLANDRA_BIN_DIR "/volandra-headless --quiet --scene Juego --seed " << kSemilla
          << " --dt " << kDt << " --seconds " << segundos << " --screen 1080x1920"
          << " --input " << guion << " --trace " << traza << " --prefs " << (dir / "prefs.sqlite");
    for (const std::string& p : kPreferencias)
        orden << " --pref " << p;
    Corrida corrida;
    corrida.estado = std::system(orden.str().c_str());
    std::ifstream in(traza);
    for (std::string linea; std::getline(in, linea);)
        if (!linea.empty())
            corrida.traza.push_back(json::parse(linea));
    fs::remove_all(dir);
    return corrida;
}

int entero(const json& etiqueta) {
    return std::stoi(etiqueta.at("text").get<std::string>());
}

TEST(MatchScenario, OneScriptedShotScoresAndTheMatchEndsOnTheGameOverScreen) {
    // The whistle comes 2 s in; the shot is held past the full charge of 1 s. The middle of
    // the goal first, then either side of the figures that guard it.
    const double sujeta = 1.2;
    double pulsaEn = -1.0;
    Tiro tiro{};
    for (float zPorteria : {0.0f, 0.065f, -0.065f, 0.035f, -0.035f}) {
        tiro = calculaTiro(zPorteria);
        ASSERT_FALSE(HasFailure());
        for (double t = 2.3; t < 6.0 && pulsaEn < 0.0; t += 0.3) {
            const Corrida prueba = juega(tiro, t, sujeta, t + sujeta + 4.0, "prueba");
            ASSERT_EQ(prueba.estado, 0);
            if (!prueba.sonidos("gol").empty())
                pulsaEn = t;
        }
        if (pulsaEn >= 0.0)
            break;
    }
    ASSERT_GE(pulsaEn, 0.0) << "no kick-off time scored with the aimed shot";

    // Long enough for the match's 105 s and a goal's 3 on the clock and the game-over screen,
    // whose button starts a match.
    const double otraPartidaEn = 120.0;
    const Corrida c = juega(tiro, pulsaEn, sujeta, otraPartidaEn + 1.0, "partida", otraPartidaEn);
    ASSERT_EQ(c.estado, 0);
    ASSERT_FALSE(c.traza.empty());

    // The match scene, then the whistle two seconds of game time in.
    const auto escenas = c.deTipo("scene");
    ASSERT_GE(escenas.size(), 2u);
    EXPECT_EQ(escenas[0]["name"], "Juego");
    // The first match's labels, before the game-over screen replaces them.
    const double tPantallaFin = escenas[1]["t"].get<double>();
    const auto pitidos = c.sonidos("pitido");
    ASSERT_EQ(pitidos.size(), 1u);
    EXPECT_NEAR(pitidos[0]["t"].get<double>(), 2.0 + kDt, kDt + 1e-6);  // 2 s after the first frame

    // The goal: its sound once, after the release.
    const auto goles = c.sonidos("gol");
    ASSERT_EQ(goles.size(), 1u);
    const double tGol = goles[0]["t"].get<double>();
    EXPECT_GT(tGol, pulsaEn + sujeta);

    // The clock: 105 at kick-off, one down per tick, three up at the goal, warnings from 5 to 1,
    // 0 with the game-over sound.
    const auto reloj = c.etiqueta("TextoCuentaAtras", tPantallaFin);
    ASSERT_GE(reloj.size(), 3u);
    EXPECT_EQ(entero(reloj.front()), 105);
    int subidas = 0;
    for (std::size_t i = 1; i < reloj.size(); ++i) {
        const int antes = entero(reloj[i - 1]);
        const int ahora = entero(reloj[i]);
        if (ahora == antes + 3 - 1 || ahora == antes + 3) {
            ++subidas;
            EXPECT_GE(reloj[i]["t"].get<double>(), tGol);
        } else if (ahora != antes) {
            EXPECT_EQ(ahora, antes - 1) << "at t " << reloj[i]["t"];
        }
    }
    EXPECT_EQ(subidas, 1);
    EXPECT_EQ(entero(reloj.back()), 0);
    EXPECT_EQ(c.sonidos("tiempoacabando").size(), 5u);
    const auto finReloj = c.sonidos("gameover");
    ASSERT_EQ(finReloj.size(), 1u);

    // The score: 3 points each half second, 100 at the goal; the pop-ups "+3" then "+100".
    const auto marcador = c.etiqueta("TextoPuntuacion", tPantallaFin);
    ASSERT_GE(marcador.size(), 2u);
    EXPECT_EQ(entero(marcador.front()), 0);
    int golesMarcador = 0;
    for (std::size_t i = 1; i < marcador.size(); ++i) {
        const int salto = entero(marcador[i]) - entero(marcador[i - 1]);
        if (salto == 100 || salto == 103)  // the goal, with or without that frame's award
            ++golesMarcador;
        else
            EXPECT_EQ(salto, 3) << "at t " << marcador[i]["t"];
    }
    EXPECT_EQ(golesMarcador, 1);
    const auto masSegundos = c.etiqueta("EtiquetaSegundos", tPantallaFin);
    const auto masPuntos = c.etiqueta("EtiquetaPuntos", tPantallaFin);
    ASSERT_EQ(masSegundos.size(), 1u);
    ASSERT_EQ(masPuntos.size(), 1u);
    EXPECT_EQ(masSegundos[0]["text"], "+3");
    EXPECT_EQ(masPuntos[0]["text"], "+100");
    EXPECT_NEAR(masPuntos[0]["t"].get<double>(), tGol, 1e-9);

    // The end: "fin_partida" with the final score and the stored values, in order.
    const auto eventos = c.deTipo("analytics");
    ASSERT_EQ(eventos.size(), 1u);
    const json& fin = eventos[0];
    EXPECT_EQ(fin["name"], "fin_partida");
    EXPECT_EQ(fin["keys"], json({"puntuacion", "dificultad", "gdpr", "ejecuciones"}));
    EXPECT_EQ(fin["values"]["puntuacion"], entero(marcador.back()));
    EXPECT_EQ(fin["values"]["dificultad"], 1);
    EXPECT_EQ(fin["values"]["gdpr"], 2);
    EXPECT_EQ(fin["values"]["ejecuciones"], 4);
    const double tFin = fin["t"].get<double>();
    EXPECT_DOUBLE_EQ(tFin, finReloj[0]["t"].get<double>());
    EXPECT_DOUBLE_EQ(tFin, reloj.back()["t"].get<double>());

    // The banner goes on the next frame; "GameOver" is loaded 3 s of game time later (and the
    // two frames the chain waits, and the load's own frame).
    const auto banner = c.primero("log", "text", "Debería para el banner");
    ASSERT_TRUE(banner.has_value());
    EXPECT_NEAR((*banner)["t"].get<double>(), tFin + kDt, 1e-6);
    const auto gameOver = c.primero("scene", "name", "GameOver");
    ASSERT_TRUE(gameOver.has_value());
    EXPECT_NEAR((*gameOver)["t"].get<double>() - tFin, 3.0 + 3 * kDt, kDt + 1e-6);

    // The game-over screen shows the match's score.
    const auto final = c.etiqueta("TextoPuntuacionFinal");
    ASSERT_EQ(final.size(), 1u);
    EXPECT_EQ(final[0]["text"], "Score: " + marcador.back()["text"].get<std::string>());

    // Its button starts another match with the music that survived: stopped at the end of the
    // match, started again by the new one, never a second track.
    ASSERT_EQ(escenas.size(), 3u);
    EXPECT_EQ(escenas[2]["name"], "Juego");
    EXPECT_NEAR(escenas[2]["t"].get<double>(), otraPartidaEn + kDt, kDt + 1e-6);
    std::vector<std::string> musica;
    for (const json& e : c.deTipo("sound"))
        if (e.value("clip", "") == "musica" && e.value("event", "") != "volume" &&
            e["t"].get<double>() < otraPartidaEn + 0.5)  // not the program's own exit
            musica.push_back(e.value("event", ""));
    EXPECT_EQ(musica, (std::vector<std::string>{"start", "stop", "start"}));
}

}  // namespace
}  // namespace volandra
