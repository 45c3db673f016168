/*
 * Hooks the button once at start and reads the stored preferences anew at each click, so a choice
 * saved in between takes effect at once.
 */
#include "game/menus/BotonPlay.h"

#include "engine//core/Scene.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/LevelLoader.h"

namespace volandra {

void BotonPlay::start() {
    botonPlay = getComponent<engine::Button>();
    if (botonPlay)
        botonPlay->addListener([this] { JugarODemo(); });
}

void BotonPlay::JugarODemo() {
    LevelLoader* loader = scene().findObjectOfType<LevelLoader>();
    if (!loader) {
        log().warning("play: the scene has no LevelLoader");
        return;
    }
    // The difficulty test comes first: dado_play 0 with skip_help 1 still opens the selector.
    if (PlayerPrefsController::GetDadoPlay() == 0)
        loader->LoadSelectorDificultad();
    else if (PlayerPrefsController::GetSkipHelp() == 1)
        loader->LoadGame();
    else
        loader->LoadHelp();
}

}  // namespace volandra
