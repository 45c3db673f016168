#include "game/scenes/GameScenes.h"

#include "game/menus/LevelLoader.h"

namespace volandra {

void registerGameScenes(engine::SceneManager& manager) {
    // Build positions follow this order; the runner's own test scene comes first.
    manager.registerScene("Prueba", construyePrueba);
    manager.registerScene(escenas::kJuego, construyeJuego);
    manager.registerScene(escenas::kGameOver, construyeGameOver);
}

}  // namespace volandra
