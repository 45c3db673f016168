#pragma once
// The screen overlay: the root of the on-screen controls. It keeps its object at the screen's
// centre, unrotated, one unit per pixel, so a child's world position is its screen position in
// pixels from the bottom left. Canvases with a higher sortingOrder are drawn above.

#include "engine/core/Component.h"

namespace engine {

class Canvas : public Component {
  public:
    int sortingOrder = 0;

    void awake() override { fitScreen(); }
    void update() override { fitScreen(); }
    /// Places the object at the screen's centre; also lays out anchored widgets below it.
    void fitScreen();
};

}  // namespace engine
