// Whole bot matches in "Juego", headless: how many seconds of game time one core simulates per
// second of real time, at each difficulty, at the runner's default frame of 1/60 s and at
// 1/20 s, with the match's power-ups and without them (box production stopped on the first
// frame). Each iteration is one match, from the load of "Juego" to the frame after "GameOver"
// has loaded, with its own seed. Run pinned to one core: taskset -c 6 bench_match

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "app/common/GameProgram.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/VolandraGame.h"
#include "game/core/ClaseEstatica.h"
#include "game/powerups/GeneradorPowerUps.h"
#include "game/striker/BotJugador.h"

namespace {

struct Partida {
    double segundosJuego = 0.0;
    int goles = 0;
    int puntos = 0;
};

Partida juegaPartida(const std::filesystem::path& carpeta, std::uint64_t semilla, int dificultad,
                     double dt, bool conPowerUps) {
    volandra::app::GameProgramOptions opciones;
    opciones.seed = semilla;
    opciones.prefsPath = (carpeta / ("prefs-" + std::to_string(semilla) + ".db")).string();
    opciones.prefWrites = {"dificultad_actual=" + std::to_string(dificultad)};
    opciones.echoLog = false;
    volandra::app::GameProgram programa(volandra::describeGame(), opciones);
    auto bot = std::make_shared<volandra::BotJugador>(semilla);
    programa.scene().system<engine::Input>().setSource(bot);
    programa.loadScene("Juego");
    const int maximoFotogramas = static_cast<int>(3600.0 / dt);  // an hour: no match lasts it
    bool gameOver = false;
    for (int i = 0; i < maximoFotogramas; ++i) {
        programa.runFrame(dt);
        if (i == 0 && !conPowerUps) {
            if (auto* powerUps = programa.scene().findObjectOfType<volandra::GeneradorPowerUps>())
                powerUps->ParaFabricarCajas();
        }
        if (gameOver)
            break;
        gameOver = programa.activeScene() == "GameOver";
    }
    Partida partida;
    partida.segundosJuego = programa.scene().time().time;
    partida.goles = bot->goles();
    partida.puntos = volandra::ClaseEstatica::Puntuacion();
    return partida;
}

/// CPU time this process has used, seconds.
double segundosCpuProceso() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

void BM_PartidaConBot(benchmark::State& state) {
    const int dificultad = static_cast<int>(state.range(0));
    const double dt = 1.0 / static_cast<double>(state.range(1));
    const bool conPowerUps = state.range(2) != 0;
    const std::filesystem::path carpeta = std::filesystem::temp_directory_path() /
                                          ("volandra-bench-match-" + std::to_string(::getpid()));
    std::filesystem::create_directories(carpeta);
    double segundosJuego = 0.0;
    double segundosCpu = 0.0;
    double goles = 0.0;
    std::uint64_t semilla = 1;
    for (auto _ : state) {
        const double cpuAntes = segundosCpuProceso();
        const Partida partida = juegaPartida(carpeta, semilla++, dificultad, dt, conPowerUps);
        segundosCpu += segundosCpuProceso() - cpuAntes;
        segundosJuego += partida.segundosJuego;
        goles += partida.goles;
        benchmark::DoNotOptimize(partida.puntos);
    }
    std::filesystem::remove_all(carpeta);
    state.counters["game_s_per_real_s"] =
        benchmark::Counter(segundosJuego, benchmark::Counter::kIsRate);
    // On a shared machine the wall clock also counts other programs' turns on the core; the
    // process's own CPU time does not.
    state.counters["game_s_per_cpu_s"] = segundosCpu > 0.0 ? segundosJuego / segundosCpu : 0.0;
    state.counters["game_s_per_match"] =
        benchmark::Counter(segundosJuego, benchmark::Counter::kAvgIterations);
    state.counters["goals_per_match"] =
        benchmark::Counter(goles, benchmark::Counter::kAvgIterations);
}

// Arguments: the difficulty, frames per second of game time (60, the runner's default; 20, a
// coarser headless frame over the same fixed physics steps), and the power-ups on (1) or off.
BENCHMARK(BM_PartidaConBot)
    ->ArgNames({"dificultad", "fps", "powerups"})
    ->ArgsProduct({{0, 1, 2}, {60, 20}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
