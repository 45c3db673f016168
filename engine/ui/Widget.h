#pragma once
// Base of every on-screen control. A widget's object sits under a Canvas; its world position is
// its centre in screen pixels from the bottom left (the canvas keeps itself at the screen's
// centre; its scale, one pixel per unit unless it has a reference size, applies to the size). With
// `anchored`, the widget's position is kept at `anchor` (fractions of the screen, 0..1) plus
// `anchorOffset` pixels (of the canvas's reference size when it has one), so that labels keep their
// corners at any window size. The fractions are of the screen's safe area (Screen::safeArea: what
// a camera's cut-out or the system's bars leave), unless the widget is a backdrop (`fullScreen`).

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Screen.h"

namespace engine {

class Widget : public Component {
  public:
    /// Width and height, pixels.
    Vec2 size{200.0f, 60.0f};
    /// Keep the position at anchor * screen + anchorOffset * the canvas's scale.
    bool anchored = false;
    Vec2 anchor{0.5f, 0.5f};
    Vec2 anchorOffset{0.0f};
    /// Anchored to the whole screen, under the cut-outs too: for backdrops that cover it.
    bool fullScreen = false;
    /// Whether the pointer can hit it (buttons, sliders, fields).
    bool raycastTarget = false;

    /// Screen rectangle: bottom-left corner and size, pixels.
    Vec2 bottomLeft() const;
    bool contains(Vec2 screenPoint) const;
    /// Where an anchored widget belongs on a screen of `screenSize` pixels with `insets` at its
    /// edges, its offset taken `scale` pixels per unit (its canvas's scale).
    void applyAnchor(Vec2 screenSize, float scale = 1.0f, const SafeAreaInsets& insets = {});
};

}  // namespace engine
