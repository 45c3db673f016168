#pragma once
// A component that wants to hear clicks on the widget of its object (a label whose links open
// addresses, say). The UiSystem calls onPointerClick on every such component of the object of the
// topmost pointer target when the pointer is pressed and released over it.

#include "engine/core/Math.h"

namespace engine {

class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    /// The pointer was pressed and released over this object's widget, at `screenPoint` (pixels
    /// from the bottom left).
    virtual void onPointerClick(Vec2 screenPoint) = 0;
};

}  // namespace engine
