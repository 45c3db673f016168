// The game as the programs see it: its scenes in build order, the first one, the end of a
// built-in player's match and the game's part of a state dump.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "game/VolandraGame.h"
#include "game/core/EscenaPrueba.h"
#include "game/menus/LevelLoader.h"

namespace volandra {
namespace {

TEST(VolandraGame, TheGamesScenesTakeTheFirstBuildPositionsAndTheRunnersSceneComesLast) {
    const engine::GameDescription game = describeGame();
    engine::Log log;
    engine::SceneManager scenes(log);
    game.registerScenes(scenes);
    ASSERT_FALSE(scenes.sceneNames().empty());
    EXPECT_EQ(scenes.sceneNames().front(), game.firstScene);
    EXPECT_EQ(scenes.sceneNames().back(), "Prueba");
    EXPECT_EQ(std::count(scenes.sceneNames().begin(), scenes.sceneNames().end(), "Prueba"), 1);
}

TEST(VolandraGame, AMatchIsOverOnItsGameOverScreenAndThePlayerReportsScoreAndGoals) {
    const engine::GameDescription game = describeGame();
    prueba::EscenaPrueba e;
    game.registerScenes(e.s().sceneManager());
    for (const char* name : {escenas::kJuego, "Prueba"}) {
        e.s().sceneManager().loadScene(name);
        e.frames(1, 0.1);
        EXPECT_FALSE(game.matchOver(e.s())) << name;
    }
    e.s().sceneManager().loadScene(escenas::kGameOver);
    e.frames(1, 0.1);
    EXPECT_TRUE(game.matchOver(e.s()));

    const engine::BuiltInPlayer player = game.makePlayer(7);
    ASSERT_TRUE(player.input);
    const std::string result = player.result();
    EXPECT_EQ(result.rfind("score ", 0), 0u) << result;
    EXPECT_NE(result.find(" goals 0 shots 0"), std::string::npos) << result;
}

TEST(VolandraGame, TheDumpHoldsTheStoredPreferencesAsTheGameReadsThem) {
    const engine::GameDescription game = describeGame();
    prueba::EscenaPrueba e;  // binds its memory store to the game
    e.prefs.setString("user_name", "Ana");
    e.prefs.setString("dificultad_actual", "two");  // the wrong type reads as the default
    nlohmann::json state;
    game.dumpState(state);
    EXPECT_EQ(state["preferencias"]["user_name"], "Ana");
    EXPECT_EQ(state["preferencias"]["dificultad_actual"], 0);
    EXPECT_EQ(state["preferencias"].size(), 9u);
    EXPECT_TRUE(state.contains("puntuacion"));
}

}  // namespace
}  // namespace volandra
