/*
 * Settles the stored best against the run's score before writing the label, so the number shown
 * already counts the run just finished.
 */
#include "game/scores/MaximumScore.h"

#include <string>

#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/core/PlayerPrefsController.h"

namespace volandra {

void MaximumScore::awake() {
    puntuacionFinal = gameObject().getComponentInChildren<engine::Text>(true);
    const std::int32_t mejor = PlayerPrefsController::GetMaxScore();
    const std::int32_t ultima = ClaseEstatica::Puntuacion();
    // A tie writes nothing: with 120 stored, 120 leaves it alone and 121 replaces it.
    if (ultima > mejor)
        PlayerPrefsController::SetMaxScore(ultima);
    MuestraPuntuacionMaxima();
}

void MaximumScore::onCopied(const engine::CopyMap& map) {
    puntuacionFinal = map(puntuacionFinal);
}

void MaximumScore::MuestraPuntuacionMaxima() {
    // Without a label only the text is skipped; awake() has already stored the best.
    if (puntuacionFinal)
        puntuacionFinal->text =
            "Max Score: " + std::to_string(PlayerPrefsController::GetMaxScore());
}

}  // namespace volandra
