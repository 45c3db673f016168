#pragma once
// A flat picture in the world: a coloured shape lying in its object's x-z plane (facing +y),
// `size` world units across, scaled by the object's scale. Sprites are drawn after the solid
// world, in ascending sortingOrder (ties in the scene's order), each over the ones before.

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
    /// World units along the object's +z from its origin to where the picture starts, and a
    /// part of the picture's length at that end, that the object's scale along z does not
    /// change: an arrow that grows by its scale from zero still shows its base and first
    /// `fixedLength` beyond `lead`. Both 0 draws the picture scaled whole.
    float lead = 0.0f;
    float fixedLength = 0.0f;
    /// Drawing order among sprites: a higher order is drawn over a lower one.
    int sortingOrder = 0;
};

}  // namespace engine
