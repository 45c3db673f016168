#pragma once
// Text drawn in the world (3D labels over the table), facing the main camera.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class TextMesh : public Component {
  public:
    std::string text;
    /// Linear RGBA, 0..1.
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Height of a line, world units.
    float characterSize = 0.05f;
};

}  // namespace engine
