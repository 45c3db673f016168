#pragma once
// The game-over screen's "Score: N" label, N the run's last score, and beside it the run's goals
// and shots, handed over by the match as its score is.

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace volandra {

class ScoreFinal : public engine::Component {
  public:
    /// The first label on this object or its children; found before the first frame.
    engine::Text* puntuacionFinal = nullptr;
    /// The goals and shots of the run; set in the scene, none on a screen without them.
    engine::Text* resumenPartida = nullptr;

    void start() override;
    void onCopied(const engine::CopyMap& map) override;
    /// (Re)writes "Score: " and the run's last score, and "Goals: G   Shots: S".
    void MuestraPuntuacionFinal();
};

}  // namespace volandra
