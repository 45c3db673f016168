/*
 * Connects the buttons of the game-over screen to their actions and sends the finished run's
 * score. start() hooks the handlers up and fills the name field; from then on a click, or Escape
 * polled in update(), leads to one of the private Task methods. Two of these go through the
 * scene's LevelLoader, while the third hands the name and score to EnvioDatos as a routine and
 * then clears the screen for the new table.
 */
#include "game/scores/ControladorBotones.h"

#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"
#include "game/menus/LevelLoader.h"
#include "game/scores/EnvioDatos.h"

namespace volandra {

void ControladorBotones::start() {
    if (botonSubmit)
        botonSubmit->addListener([this] { TaskOnClick(); });
    if (botonRestart)
        botonRestart->addListener([this] { TaskClickRestart(); });
    if (botonMenu)
        botonMenu->addListener([this] { TaskClickMenu(); });
    // A scene without a name field simply skips this; the buttons work regardless.
    if (auto* campo = scene().findObjectOfType<engine::InputField>())
        campo->setText(PlayerPrefsController::GetUserName());
}

void ControladorBotones::update() {
    if (scene().system<engine::Input>().getKeyDown(engine::Key::Escape))
        TaskClickMenu();
}

// The defaulted copy constructor copies the raw pointers, so without this remapping a copy would
// register its handlers on the original's buttons.
void ControladorBotones::onCopied(const engine::CopyMap& map) {
    botonSubmit = map(botonSubmit);
    botonReset = map(botonReset);
    botonRestart = map(botonRestart);
    botonMenu = map(botonMenu);
}

void ControladorBotones::EnviaDatosDesdeBoton() {
    const std::string guardado = PlayerPrefsController::GetUserName();
    auto* campo = scene().findObjectOfType<engine::InputField>();
    const std::string escrito = campo ? campo->text() : std::string();
    // Stored before the send because EnvioDatos::MyPosition reads the name back from the
    // preferences for the own row.
    if (escrito != guardado)
        PlayerPrefsController::SetUserName(escrito);

    // PostScores takes the name by value, so the routine keeps its own copy across its waits after
    // this method has returned.
    if (auto* envio = scene().findObjectOfType<EnvioDatos>())
        startRoutine(envio->PostScores(escrito, ClaseEstatica::Puntuacion()));
    else
        log().warning("send: the scene has no EnvioDatos");

    // Plain labels only: the scores and the title are rich text and stay; the own row is hidden
    // now (inactive) and keeps its cells; the name field's face is a plain label and goes blank
    // while its value stays.
    for (engine::Text* etiqueta : scene().findObjectsOfType<engine::Text>()) {
        if (!etiqueta->richText)
            etiqueta->text.clear();
    }
    if (botonReset)
        botonReset->gameObject().setActive(false);
    // With its object inactive the button takes no second click, which would post the same score
    // again.
    if (botonSubmit)
        botonSubmit->gameObject().setActive(false);
}

void ControladorBotones::TaskOnClick() {
    EnviaDatosDesdeBoton();
}

void ControladorBotones::TaskClickRestart() {
    if (auto* loader = scene().findObjectOfType<LevelLoader>())
        loader->LoadGame();
}

void ControladorBotones::TaskClickMenu() {
    if (auto* loader = scene().findObjectOfType<LevelLoader>())
        loader->LoadMainMenu();
}

}  // namespace volandra
