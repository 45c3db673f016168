/*
 * Fills two labels from the run's results in ClaseEstatica, once at start.
 */
#include "game/scores/ScoreFinal.h"

#include <string>

#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"

namespace volandra {

void ScoreFinal::start() {
    puntuacionFinal = gameObject().getComponentInChildren<engine::Text>(true);
    MuestraPuntuacionFinal();
}

void ScoreFinal::onCopied(const engine::CopyMap& map) {
    // Both pointers go through the map; a plain member copy would still point at the source's
    // labels.
    puntuacionFinal = map(puntuacionFinal);
    resumenPartida = map(resumenPartida);
}

void ScoreFinal::MuestraPuntuacionFinal() {
    if (puntuacionFinal)
        puntuacionFinal->text = "Score: " + std::to_string(ClaseEstatica::Puntuacion());
    // Tested apart from the score label, so either may be null; 3 goals from 10 shots read "Goals:
    // 3   Shots: 10".
    if (resumenPartida)
        resumenPartida->text = "Goals: " + std::to_string(ClaseEstatica::Goles()) +
                               "   Shots: " + std::to_string(ClaseEstatica::Tiros());
}

}  // namespace volandra
