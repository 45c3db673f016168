#pragma once
// A filled rectangle on the overlay (panels, the game-over backdrop, advert cards).

#include "engine/ui/Widget.h"

namespace engine {

class Image : public Widget {
  public:
    /// Linear RGBA, 0..1.
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Corner radius, pixels.
    float cornerRadius = 0.0f;
};

}  // namespace engine
