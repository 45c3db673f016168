#pragma once
// The one way scenes change: each operation asks the scene manager for a scene by its exact
// name; the load takes place at the start of the next frame. Only LoadMainMenu and RestartScene
// set the global time scale back to 1.

#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace volandra {

/// The scenes of the game, by their exact names.
namespace escenas {
inline constexpr const char* kInicio = "Inicio";
inline constexpr const char* kSelectorDificultad = "SelectorDificultad";
inline constexpr const char* kAyuda = "Ayuda";
inline constexpr const char* kJuego = "Juego";
inline constexpr const char* kGameOver = "GameOver";
inline constexpr const char* kSettings = "Settings";
inline constexpr const char* kGDPR = "GDPR";
}  // namespace escenas

class LevelLoader : public engine::Component {
  public:
    /// Whole seconds WaitForTime waits before loading the next scene.
    int timeToWait = 0;

    LevelLoader() = default;
    LevelLoader(const LevelLoader&) = default;

    /// Takes the build position of the scene being shown as currentSceneIndex.
    void awake() override;

    /// Time scale 1, then "Inicio".
    void LoadMainMenu();
    /// "Settings".
    void LoadOptionsScreen();
    /// "Juego".
    void LoadGame();
    /// "GDPR".
    void LoadGDPR();
    /// "GameOver".
    void LoadYouLose();
    /// "Ayuda".
    void LoadHelp();
    /// "SelectorDificultad".
    void LoadSelectorDificultad();
    /// Time scale 1, then the scene at build position currentSceneIndex.
    void RestartScene();
    /// The scene at build position currentSceneIndex + 1.
    void LoadNextScene();
    /// Quits the application after this frame.
    void QuitGame();

    /// The build position RestartScene and LoadNextScene start from.
    int DameIndiceEscena() const { return currentSceneIndex; }

  private:
    /// Waits timeToWait seconds, then loads the next scene by build position.
    engine::Routine WaitForTime();
    void carga(const char* nombre);

    int currentSceneIndex = 0;
};

}  // namespace volandra
