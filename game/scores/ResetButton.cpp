/*
 * Hooks a click handler to its button at start; the handler looks up the scene's input field
 * afresh on each click.
 */
#include "game/scores/ResetButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace volandra {

void ResetButton::start() {
    boton = gameObject().getComponent<engine::Button>();
    if (boton)
        boton->addListener([this] { TaskOnClick(); });
}

void ResetButton::TaskOnClick() {
    // With no field found, the click does nothing.
    if (auto* campo = scene().findObjectOfType<engine::InputField>())
        campo->setText("");
}

}  // namespace volandra
