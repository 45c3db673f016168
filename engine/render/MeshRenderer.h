#pragma once
// Draws a procedural mesh at its object's transform in its material. The mesh is a unit
// shape scaled by the object's scale: a box of side 1, a sphere of diameter 1, a cylinder and a
// capsule of diameter 1 and height 1 (along y), a quad of side 1 facing +y.

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace engine {

enum class MeshShape { Box, Sphere, Cylinder, Capsule, Quad };

class MeshRenderer : public Component {
  public:
    MeshShape shape = MeshShape::Box;
    Material material;
    /// Drops a soft blob shadow on the surface below.
    bool castsShadow = false;
    /// Drawn from a coarser tessellation of its shape (spheres, cylinders, capsules): for small
    /// parts, many of them, whose fine triangles would only cost the rasteriser.
    bool lowDetail = false;
    /// Offset and scale of the mesh relative to the object, in its local units.
    Vec3 meshOffset{0.0f};
    Vec3 meshScale{1.0f};
};

}  // namespace engine
