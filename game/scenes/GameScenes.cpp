#include "game/scenes/GameScenes.h"

namespace volandra {

void registerGameScenes(engine::SceneManager& manager) {
    manager.registerScene("Prueba", construyePrueba);
}

}  // namespace volandra
