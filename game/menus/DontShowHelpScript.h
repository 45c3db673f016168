#pragma once
// The help scene's skip button: a click stores "skip_help" = 1, so that the play button goes
// straight to the match from then on, and starts a match. It sits on the button's own object.

#include "engine/core/Component.h"

namespace engine {
class Button;
}

namespace volandra {

class DontShowHelpScript : public engine::Component {
  public:
    /// The button on the same object, found before the first frame.
    engine::Button* dontShowHelp = nullptr;

    DontShowHelpScript() = default;
    DontShowHelpScript(const DontShowHelpScript& other) : engine::Component(other) {}

    /// Finds the button and registers SkipHelp on its click.
    void start() override;

  private:
    void SkipHelp();
};

}  // namespace volandra
