#pragma once
// Draws a procedural mesh at its object's transform with a lit material. The mesh is a unit
// shape scaled by the object's scale: a box of side 1, a sphere of diameter 1, a cylinder and a
// capsule of diameter 1 and height 1 (along y), a quad of side 1 facing +y.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Quad };

/// How a surface is painted besides its colour.
enum class SurfacePattern {
    Plain,
    /// Panels in two colours, so that a ball's spin shows.
    BallPanels,
    /// Wood grain in the colour and the secondary colour, along the longest side.
    Wood,
    /// A football pitch on the top face: mown stripes of the colour and the secondary colour,
    /// and white field lines inside the patternInset margin.
    Pitch,
    /// A goal net: a square mesh of lines in the colour, about 1.5 cm apart, over faces that
    /// are otherwise almost clear (the colour's alpha a quarter as strong).
    Net,
};

class MeshRenderer : public Component {
  public:
    MeshShape shape = MeshShape::Box;
    /// Linear RGBA, 0..1; alpha below 1 is drawn blended.
    Vec4 color{0.8f, 0.8f, 0.8f, 1.0f};
    /// Second colour of a pattern.
    Vec4 secondaryColor{0.1f, 0.1f, 0.1f, 1.0f};
    SurfacePattern pattern = SurfacePattern::Plain;
    /// Pitch: how far inside the top face's edges the field begins, along x and z, world units
    /// (a table top that reaches under its walls keeps its lines inside them).
    Vec2 patternInset{0.0f};
    /// Drops a soft blob shadow on the surface below.
    bool castsShadow = false;
    /// Offset and scale of the mesh relative to the object, in its local units.
    Vec3 meshOffset{0.0f};
    Vec3 meshScale{1.0f};
};

}  // namespace engine
