#pragma once
// A flat picture in the world: a coloured shape lying in its object's x-z plane (facing +y),
// `size` world units across, scaled by the object's scale.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class SpriteShape { Quad, Circle, Arrow };

class SpriteRenderer : public Component {
  public:
    SpriteShape shape = SpriteShape::Quad;
    /// Linear RGBA, 0..1.
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Width (x) and length (z), world units. An arrow points along +z from its base at the origin.
    Vec2 size{1.0f, 1.0f};
};

}  // namespace engine
