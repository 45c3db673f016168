#pragma once
// Sits on the game-over screen's reset button: a click empties the name field. The stored name
// is not touched.

#include "engine/core/Component.h"

namespace engine {
class Button;
}

namespace volandra {

class ResetButton : public engine::Component {
  public:
    /// The button on this object; found before the first frame.
    engine::Button* boton = nullptr;

    void start() override;

  private:
    void TaskOnClick();
};

}  // namespace volandra
