#include "game/scenes/GameScenes.h"

#include "game/menus/LevelLoader.h"

namespace volandra {

void registerGameScenes(engine::SceneManager& manager) {
    // Build positions follow this order. The runner's own test scene comes after every scene
    // of the game, so that the game's build positions are the game's alone.
    manager.registerScene(escenas::kInicio, construyeInicio);
    manager.registerScene(escenas::kSelectorDificultad, construyeSelectorDificultad);
    manager.registerScene(escenas::kJuego, construyeJuego);
    manager.registerScene(escenas::kGameOver, construyeGameOver);
    manager.registerScene(escenas::kSettings, construyeSettings);
    manager.registerScene(escenas::kGDPR, construyeGDPR);
    manager.registerScene(escenas::kAyuda, construyeAyuda);
    // Not reached from the menus: only by name.
    manager.registerScene(kEscenaPractica, construyePractica);
    manager.registerScene("Prueba", construyePrueba);
}

}  // namespace volandra
