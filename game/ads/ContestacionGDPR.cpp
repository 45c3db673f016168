/*
 * Both button handlers pass their own answer constant to one shared private method, which stores
 * it and then leaves through the scene's LevelLoader.
 */
#include "game/ads/ContestacionGDPR.h"

#include <string>

#include "engine//core/Scene.h"
#include "engine/core/Log.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/LevelLoader.h"

namespace volandra {

void ContestacionGDPR::SeleccionaAnunciosPersonalizados() {
    contesta(ClaseEstatica::gdpr_respuesta_personalizados);
}

void ContestacionGDPR::SeleccionaAnunciosNOPersonalizados() {
    contesta(ClaseEstatica::gdpr_respuesta_no_personalizados);
}

void ContestacionGDPR::contesta(std::int32_t respuesta) {
    // Stored before the scene change, because the main menu's gate reads this same preference when
    // it starts; the answer is kept even when no loader is found.
    PlayerPrefsController::SetGDPR(respuesta);
    log().info(std::to_string(PlayerPrefsController::GetGDPR()));
    if (LevelLoader* loader = scene().findObjectOfType<LevelLoader>())
        loader->LoadMainMenu();
    else
        log().warning("consent: the scene has no LevelLoader");
}

}  // namespace volandra
