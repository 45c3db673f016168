#pragma once
// The screen overlay: the root of the on-screen controls. It keeps its object at the screen's
// centre, unrotated, so a child's world position is its screen position in pixels from the
// bottom left. It has one unit per pixel, unless it is given the screen size its controls were
// laid out for (referenceResolution): then it scales by the smaller of the screen's ratios to
// that size, so a layout made for a phone keeps its proportions, and stays whole, in a window of
// any size (or by the shorter sides' ratio, see matchShorterSide). Canvases with a higher
// sortingOrder are drawn above.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Canvas : public Component {
  public:
    int sortingOrder = 0;
    /// Screen size the controls were laid out for, pixels; (0, 0) for one unit per pixel.
    /// Anchor offsets of the widgets below are in these pixels too.
    Vec2 referenceResolution{0.0f};
    /// Scale by the screen's shorter side over the reference's shorter side instead, so that
    /// corner labels (a score, a clock) keep one size whether the screen is held upright or on
    /// its side; for controls anchored to the edges, whose layout needs no whole fit.
    bool matchShorterSide = false;

    /// Pixels per unit of the canvas on the current screen.
    float scaleFactor() const;

    void awake() override { fitScreen(); }
    void update() override { fitScreen(); }
    /// Places the object at the screen's centre; also lays out anchored widgets below it.
    void fitScreen();
};

}  // namespace engine
