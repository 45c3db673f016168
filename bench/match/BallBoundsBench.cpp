// Balls on the table over a full batch: SEEDS seeded bot matches in "Juego" at each difficulty
// (default 60), each watched frame by frame; per difficulty the highest ball centre seen, the
// frames with a ball outside the walls, and the matches where any ball left the table. Exits 1
// when a ball left the table in any match. Usage: bench_ball_bounds [SEEDS]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/common/GameProgram.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "game/VolandraGame.h"
#include "game/striker/BotJugador.h"
#include "support/VigiaBolas.h"

// Plays each seeded bot match in turn inside one process and lets a VigiaBolas look at the scene
// after each frame, so a ball that leaves and comes back can still be noticed. Seeds run from 1 to
// SEEDS and repeat for the three difficulties, which keeps the rows comparable. Each match has its
// own GameProgram, bot, watcher and preferences file, while the totals live one loop further out
// and become one table row. Rows go to stdout and failing matches to stderr; bad usage exits with
// 2.
int main(int argc, char** argv) {
    const int semillas = argc > 1 ? std::atoi(argv[1]) : 60;
    if (semillas <= 0) {
        std::fprintf(stderr, "usage: bench_ball_bounds [SEEDS]   (SEEDS a positive count)\n");
        return 2;
    }
    // The process id in the name keeps two runs at the same time from sharing, or deleting, each
    // other's preferences.
    const std::filesystem::path carpeta =
        std::filesystem::temp_directory_path() /
        ("volandra-bench-ball-bounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(carpeta);
    bool bien = true;
    std::printf(
        "| difficulty | matches | balls watched | highest ball centre | frames outside | "
        "matches with a ball off the table |\n|---|---|---|---|---|---|\n");
    for (int dificultad = 0; dificultad < 3; ++dificultad) {
        float altura = 0.0f;
        long fuera = 0;
        long bolas = 0;
        int malas = 0;
        for (int semilla = 1; semilla <= semillas; ++semilla) {
            volandra::app::GameProgramOptions opciones;
            opciones.seed = static_cast<std::uint64_t>(semilla);
            // One file per difficulty and seed, such as prefs-2-17.db, so no match starts from
            // what an earlier one saved.
            opciones.prefsPath = (carpeta / ("prefs-" + std::to_string(dificultad) + "-" +
                                             std::to_string(semilla) + ".db"))
                                     .string();
            opciones.prefWrites = {"dificultad_actual=" + std::to_string(dificultad)};
            opciones.echoLog = false;
            volandra::app::GameProgram programa(volandra::describeGame(), opciones);
            programa.scene().system<engine::Input>().setSource(
                std::make_shared<volandra::BotJugador>(opciones.seed));
            programa.loadScene("Juego");
            volandra::prueba::VigiaBolas vigia;
            // The cap is 216,000 frames, an hour of game time at 1/60 s; a match that reaches it
            // is still judged and counted.
            for (int i = 0; i < 3600 * 60 && programa.activeScene() != "GameOver"; ++i) {
                programa.runFrame(1.0 / 60.0);
                vigia.mira(programa.scene());
            }
            altura = std::max(altura, vigia.alturaMaxima);
            fuera += vigia.fuera;
            bolas += vigia.bolasVistas;
            if (!vigia.bien()) {
                ++malas;
                std::fprintf(stderr,
                             "difficulty %d seed %d: highest %.3f, first outside at %.2f s at "
                             "(%.3f, %.3f, %.3f), last at (%.3f, %.3f, %.3f)\n",
                             dificultad, semilla, vigia.alturaMaxima, vigia.tiempoPrimeraFuera,
                             vigia.primeraFuera.x, vigia.primeraFuera.y, vigia.primeraFuera.z,
                             vigia.ultimaFuera.x, vigia.ultimaFuera.y, vigia.ultimaFuera.z);
            }
        }
        // One bad match keeps this false to the end, yet the remaining difficulties still run and
        // print their rows.
        bien = bien && malas == 0;
        std::printf("| %d | %d | %ld | %.3f | %ld | %d |\n", dificultad, semillas, bolas, altura,
                    fuera, malas);
    }
    std::filesystem::remove_all(carpeta);
    return bien ? 0 : 1;
}
