/*
 * Checks that a LevelLoader call asks for the right scene and that the load happens in the next
 * frame, not inside the call. The fixture registers the game's scene names with builders that only
 * note the name and create a LevelLoader, so a load leaves one entry and a loader for the next
 * call. The usual order is to load a starting scene, run a frame, call an operation and run
 * another frame before reading the entries. Registration order matters, since restart and next
 * work from build positions.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/services/OperatingSystem.h"
#include "game/core/EscenaPrueba.h"
#include "game/menus/LevelLoader.h"

namespace volandra {
namespace {

using prueba::EscenaPrueba;

/// Every scene of the game registered in a fixed build order, each building a LevelLoader, with
/// the loads recorded.
struct Navegacion {
    EscenaPrueba e;
    // Declared after e, because it is given the address of e's trace when it is constructed.
    engine::RecordingOperatingSystem os{&e.trace};
    std::vector<std::string> cargadas;

    Navegacion() {
        e.services.os = &os;
        // The place in this list is the build position, from kInicio at 0 to kGDPR at 6. The tests
        // rely on kGameOver being 4 and on 7 being free, so a reordering or an addition changes
        // their expected values.
        for (const char* nombre :
             {escenas::kInicio, escenas::kSelectorDificultad, escenas::kAyuda, escenas::kJuego,
              escenas::kGameOver, escenas::kSettings, escenas::kGDPR}) {
            // nombre is copied into the builder, which runs long after the loop has moved on; this
            // is captured too, so the fixture must stay where it was built.
            e.s().sceneManager().registerScene(nombre, [this, nombre](engine::Scene& s) {
                cargadas.push_back(nombre);
                s.createObject("LevelLoader").addComponent<LevelLoader>();
            });
        }
    }
    ~Navegacion() { e.s().time().timeScale = 1.0; }

    // Needs a loader in the scene, since the result is dereferenced unchecked. It is looked up on
    // each call because a load builds another one.
    LevelLoader& loader() { return *e.s().findObjectOfType<LevelLoader>(); }
};

TEST(LevelLoader, EachOperationLoadsItsSceneOnTheNextFrameAndOnlyTwoResetTheTimeScale) {
    struct Caso {
        const char* nombre;
        // Holds a pointer to a member function; calling it with a loader runs that member on the
        // loader.
        std::function<void(LevelLoader&)> operacion;
        const char* escena;
        double escalaDespues;  // with the match's 0.5 in force before the call
    };
    // Shown: "GameOver", build position 4, so a restart reloads it and the next one is
    // "Settings".
    const Caso casos[] = {
        {"LoadMainMenu", &LevelLoader::LoadMainMenu, escenas::kInicio, 1.0},
        {"LoadOptionsScreen", &LevelLoader::LoadOptionsScreen, escenas::kSettings, 0.5},
        {"LoadGame", &LevelLoader::LoadGame, escenas::kJuego, 0.5},
        {"LoadGDPR", &LevelLoader::LoadGDPR, escenas::kGDPR, 0.5},
        {"LoadYouLose", &LevelLoader::LoadYouLose, escenas::kGameOver, 0.5},
        {"LoadHelp", &LevelLoader::LoadHelp, escenas::kAyuda, 0.5},
        {"LoadSelectorDificultad", &LevelLoader::LoadSelectorDificultad,
         escenas::kSelectorDificultad, 0.5},
        {"RestartScene", &LevelLoader::RestartScene, escenas::kGameOver, 1.0},
        {"LoadNextScene", &LevelLoader::LoadNextScene, escenas::kSettings, 0.5},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        Navegacion n;
        n.e.s().sceneManager().loadScene(escenas::kGameOver);
        n.e.frames(1, 0.1);
        ASSERT_EQ(n.loader().DameIndiceEscena(), 4);
        // Forgets the starting load of kGameOver, so that in the RestartScene row the one entry
        // left can only come from the restart.
        n.cargadas.clear();
        n.e.s().time().timeScale = 0.5;

        c.operacion(n.loader());
        // Read before the next frame: the reset to 1.0 belongs to the call itself and doesn't wait
        // for the load.
        EXPECT_DOUBLE_EQ(n.e.s().time().timeScale, c.escalaDespues);
        EXPECT_TRUE(n.cargadas.empty()) << "the asking frame runs to its end first";
        n.e.frames(1, 0.1);
        EXPECT_EQ(n.cargadas, std::vector<std::string>{c.escena});
        EXPECT_EQ(n.e.s().sceneManager().activeSceneName(), c.escena);
    }
}

// The loader is added by hand with no scene loaded, so its position reads 0 and the next scene is
// position 1, the selector.
TEST(LevelLoader, WithoutASceneLoadRestartAndNextStartFromBuildPositionZero) {
    Navegacion n;
    auto& loader = n.e.s().createObject("LevelLoader").addComponent<LevelLoader>();
    EXPECT_EQ(loader.DameIndiceEscena(), 0);
    loader.LoadNextScene();
    n.e.frames(1, 0.1);
    EXPECT_EQ(n.cargadas, std::vector<std::string>{escenas::kSelectorDificultad});
}

// kGDPR is at position 6, the last, so the next one asked for is 7, which the log message names.
TEST(LevelLoader, NextSceneAfterTheLastIsAnErrorAndLoadsNothing) {
    Navegacion n;
    n.e.s().sceneManager().loadScene(escenas::kGDPR);
    n.e.frames(1, 0.1);
    n.cargadas.clear();
    n.loader().LoadNextScene();
    n.e.frames(1, 0.1);
    EXPECT_TRUE(n.cargadas.empty());
    EXPECT_EQ(n.e.s().sceneManager().activeSceneName(), escenas::kGDPR);
    EXPECT_TRUE(
        n.e.log.saw("Scene with build index 7 couldn't be loaded because it is not registered"));
}

TEST(LevelLoader, QuitGameAsksTheSystemToQuit) {
    Navegacion n;
    n.e.s().sceneManager().loadScene(escenas::kInicio);
    n.e.frames(1, 0.1);
    n.loader().QuitGame();
    EXPECT_EQ(n.os.quitCount, 1);
    EXPECT_TRUE(n.e.s().quitRequested());
}

}  // namespace
}  // namespace volandra
