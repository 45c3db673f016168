#pragma once
// The game-over screen's "Max Score: N" label, N the best score on this device. The run's last
// score becomes the stored best as soon as the component is created, when it is strictly
// greater, whether or not the player sends it.

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace volandra {

class MaximumScore : public engine::Component {
  public:
    /// The first label on this object or its children; found when the component is created.
    engine::Text* puntuacionFinal = nullptr;

    void awake() override;
    void onCopied(const engine::CopyMap& map) override;
    /// (Re)writes "Max Score: " and the stored best.
    void MuestraPuntuacionMaxima();
};

}  // namespace volandra
