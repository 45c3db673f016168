#pragma once
// The game-over screen's "Score: N" label, N the run's last score.

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace volandra {

class ScoreFinal : public engine::Component {
  public:
    /// The first label on this object or its children; found before the first frame.
    engine::Text* puntuacionFinal = nullptr;

    void start() override;
    void onCopied(const engine::CopyMap& map) override;
    /// (Re)writes "Score: " and the run's last score.
    void MuestraPuntuacionFinal();
};

}  // namespace volandra
