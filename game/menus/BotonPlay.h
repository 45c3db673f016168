#pragma once
// The main menu's play button: the difficulty selector until a difficulty has been chosen once
// ("dado_play"), then the match when the guided demo has been skipped for good ("skip_help" 1),
// else the guided demo.

#include "engine/core/Component.h"

namespace engine {
class Button;
}

namespace volandra {

class BotonPlay : public engine::Component {
  public:
    /// The button on the same object, found before the first frame.
    engine::Button* botonPlay = nullptr;

    BotonPlay() = default;
    BotonPlay(const BotonPlay& other) : engine::Component(other) {}

    void start() override;

  private:
    void JugarODemo();
};

}  // namespace volandra
