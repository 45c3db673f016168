#pragma once
// The translucent panel behind a menu's title and controls. The controls stand at fractions of
// the screen's height while their sizes follow the canvas's scale, so on a screen taller than
// the layout's 9:16 they spread further apart than a panel of fixed layout pixels reaches: the
// panel keeps the share of the height it was given at 9:16, and so always spans what it was
// laid out to span.

#include "engine/core/Component.h"

namespace volandra {

class PanelMenu : public engine::Component {
  public:
    /// The panel's height as a fraction of the safe area's height; never less than its layout
    /// height at 9:16.
    float fraccionAlto = 0.5f;

    void start() override { ajusta(); }
    void update() override { ajusta(); }

  private:
    void ajusta();
};

}  // namespace volandra
