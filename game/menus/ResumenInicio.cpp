#include "game/menus/ResumenInicio.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra {

void ResumenInicio::start() {
    etiqueta = gameObject().getComponentInChildren<engine::Text>(true);
    if (etiqueta)
        etiqueta->text = Texto(PlayerPrefsController::GetMaxScore(), ClaseEstatica::Puntuacion());
}

std::string ResumenInicio::Texto(int mejor, int ultima) {
    // Every match ends with points (the half seconds of play add some), so a last score of 0
    // means no match has ended in this run.
    std::string texto;
    if (mejor > 0)
        texto = "Best score " + std::to_string(mejor);
    if (ultima > 0)
        texto +=
            (texto.empty() ? "" : "    ") + std::string("Last match ") + std::to_string(ultima);
    return texto;
}

}  // namespace volandra
