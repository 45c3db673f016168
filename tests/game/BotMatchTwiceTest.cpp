// The same seeded bot match played twice in one process gives the same result and the same
// trace: nothing that outlives a match (the process-wide state, a table or a mesh made once
// and shared, the stored preferences' binding) changes how the next one plays, as it would
// between a player's matches. The match is the one whose golden result and trace the runner's
// determinism test holds.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "engine/input/Input.h"
#include "engine/ui/LabelTrace.h"
#include "engine/ui/UiSystem.h"
#include "game/VolandraGame.h"
#include "game/core/EscenaPrueba.h"
#include "game/menus/LevelLoader.h"
#include "support/TraceDifference.h"

namespace volandra {
namespace {

struct Partida {
    std::string resultado;
    std::string traza;
};

/// A bot match on medium as the runner plays one: the built-in player's input, the screen's
/// labels traced, frames of 1/60 s until the frame after the game-over screen has loaded.
Partida juega(std::uint64_t semilla) {
    const engine::GameDescription game = describeGame();
    prueba::EscenaPrueba e(semilla);
    e.prefs.setInt("dificultad_actual", 1);
    engine::Scene& s = e.s();
    auto& input = s.system<engine::Input>();
    s.system<engine::UiSystem>();
    s.system<engine::LabelTrace>();
    const engine::BuiltInPlayer bot = game.makePlayer(semilla);
    input.setSource(bot.input);
    game.registerScenes(s.sceneManager());
    s.sceneManager().loadScene(escenas::kJuego);
    bool terminada = false;
    for (int frame = 0; frame < 60 * 600 && !terminada; ++frame) {
        terminada = game.matchOver(s);
        s.runFrame(1.0 / 60.0);
    }
    EXPECT_TRUE(terminada) << "the match did not end within ten minutes";
    Partida partida{bot.result(), {}};
    for (const nlohmann::json& evento : e.trace.events())
        partida.traza += evento.dump() + "\n";
    return partida;
}

TEST(BotMatchTwice, TheSameSeededMatchPlaysTheSameTwiceInOneProcess) {
    const Partida primera = juega(7);
    const Partida segunda = juega(7);
    // The runner's golden match (tests/e2e/DeterminismTest.cpp) is this one: its result line
    // starts with the bot's result.
    std::ifstream golden(VOLANDRA_SOURCE_DIR "/tests/e2e/data/determinism/result.txt");
    std::string lineaGolden;
    std::getline(golden, lineaGolden);
    EXPECT_EQ(lineaGolden.rfind(primera.resultado + " frames ", 0), 0u)
        << primera.resultado << " | " << lineaGolden;
    EXPECT_EQ(primera.resultado, segunda.resultado);
    const std::string diferencia = test_support::firstTraceDifference(primera.traza, segunda.traza);
    EXPECT_TRUE(diferencia.empty())
        << "the second match's trace, against the first's: " << diferencia;
    EXPECT_GT(primera.traza.size(), 10000u) << "a whole match's trace";
}

}  // namespace
}  // namespace volandra
