// Balls stay on the table through whole bot matches of the match scene: none rises above the
// lid's reach or leaves the walls, whatever the rods, the figures or the extra balls do to them
// (the full batch of seeds is bench/match/bench_ball_bounds).

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "game/core/EscenaPrueba.h"
#include "game/scenes/GameScenes.h"
#include "game/striker/BotJugador.h"
#include "support/VigiaBolas.h"

namespace volandra {
namespace {

TEST(BolasEnMesa, NoBallLeavesTheTableInSeededBotMatchesOfEachDifficulty) {
    for (int dificultad : {0, 1, 2}) {
        for (std::uint64_t semilla : {1u, 2u}) {
            prueba::EscenaPrueba e(semilla);
            e.prefs.setInt("dificultad_actual", dificultad);
            registerGameScenes(e.s().sceneManager());
            e.s().system<engine::Input>().setSource(std::make_shared<BotJugador>(semilla));
            e.s().sceneManager().loadScene("Juego");
            prueba::VigiaBolas vigia;
            for (int i = 0; i < 600 * 60 && e.s().sceneManager().activeSceneName() != "GameOver";
                 ++i) {
                e.frames(1, 1.0 / 60.0);
                vigia.mira(e.s());
            }
            const std::string caso =
                "difficulty " + std::to_string(dificultad) + " seed " + std::to_string(semilla);
            EXPECT_GT(vigia.bolasVistas, 3) << caso;
            EXPECT_LE(vigia.alturaMaxima, prueba::VigiaBolas::kAlturaMaxima) << caso;
            EXPECT_EQ(vigia.fuera, 0) << caso << " last at " << vigia.ultimaFuera.x << ", "
                                      << vigia.ultimaFuera.y << ", " << vigia.ultimaFuera.z;
        }
    }
}

}  // namespace
}  // namespace volandra
