/*
 * On start, compares the stored consent answer with the no-answer value and, only when they match,
 * asks the scene's LevelLoader for the consent screen; without a loader it just logs a warning.
 */
#include "game/ads/ComprobarGDPR.h"

#include "engine//core/Scene.h"
#include "engine/core/Log.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/LevelLoader.h"

namespace volandra {

void ComprobarGDPR::start() {
    if (PlayerPrefsController::GetGDPR() != ClaseEstatica::gdpr_no_respuesta)
        return;
    if (LevelLoader* loader = scene().findObjectOfType<LevelLoader>())
        loader->LoadGDPR();
    else
        log().warning("consent: the scene has no LevelLoader");
}

}  // namespace volandra
