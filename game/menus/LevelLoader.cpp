/*
 * Turns load operations into requests to the scene manager, by scene name through carga or by
 * build position from currentSceneIndex. That position is taken in awake, so restart and next
 * depend on it having run.
 */
#include "game/menus/LevelLoader.h"

#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/services/OperatingSystem.h"

namespace volandra {

void LevelLoader::awake() {
    // Restart and next-scene loads start from the scene being shown; before any load (a scene
    // built by hand) there is none and position 0 stands.
    const int activo = scene().sceneManager().activeSceneIndex();
    if (activo >= 0)
        currentSceneIndex = activo;
}

void LevelLoader::carga(const char* nombre) {
    scene().sceneManager().loadScene(nombre);
}

void LevelLoader::LoadMainMenu() {
    // The time scale is global, so a slowed or stopped clock would otherwise carry over into the
    // menu.
    time().timeScale = 1.0;
    carga(escenas::kInicio);
}

void LevelLoader::LoadOptionsScreen() {
    carga(escenas::kSettings);
}

void LevelLoader::LoadGame() {
    carga(escenas::kJuego);
}

void LevelLoader::LoadGDPR() {
    carga(escenas::kGDPR);
}

void LevelLoader::LoadYouLose() {
    carga(escenas::kGameOver);
}

void LevelLoader::LoadHelp() {
    carga(escenas::kAyuda);
}

void LevelLoader::LoadSelectorDificultad() {
    carga(escenas::kSelectorDificultad);
}

void LevelLoader::RestartScene() {
    time().timeScale = 1.0;
    scene().sceneManager().loadScene(currentSceneIndex);
}

void LevelLoader::LoadNextScene() {
    scene().sceneManager().loadScene(currentSceneIndex + 1);
}

void LevelLoader::QuitGame() {
    if (engine::OperatingSystem* os = services().os)
        os->quit();
    // Asked for even when there is no operating system service, so quitting does not depend on it.
    scene().requestQuit();
}

engine::Routine LevelLoader::WaitForTime() {
    // The next position is worked out only after the wait.
    co_await engine::seconds(static_cast<double>(timeToWait));
    LoadNextScene();
}

}  // namespace volandra
