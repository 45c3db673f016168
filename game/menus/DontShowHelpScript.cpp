/*
 * Registers a click handler at start; the click writes the preference and then asks for the match.
 */
#include "game/menus/DontShowHelpScript.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/LevelLoader.h"

namespace volandra {

void DontShowHelpScript::start() {
    dontShowHelp = getComponent<engine::Button>();
    if (!dontShowHelp) {
        log().warning("DontShowHelpScript: no button on its object");
        return;
    }
    dontShowHelp->addListener([this] { SkipHelp(); });
}

void DontShowHelpScript::SkipHelp() {
    // Written before the loader lookup so the choice holds even without one; 1 is the exact value
    // the menu code compares with.
    PlayerPrefsController::SetSkipHelp(1);
    if (auto* loader = scene().findObjectOfType<LevelLoader>())
        loader->LoadGame();
    else
        log().warning("skip help: the scene has no LevelLoader");
}

}  // namespace volandra
