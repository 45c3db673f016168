/*
 * Picks the mesh for a shape and level of detail, with a capsule's stretch passed between the two
 * functions as whole hundredths.
 */
#include "engine/render/UnitMeshes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

int capsuleStretchHundredths(const MeshRenderer& renderer) {
    if (renderer.shape != MeshShape::Capsule)
        return 0;
    // Sizes of 1 x 2 x 1 give 200, and 1.234 times as tall as wide gives 123, so nearly equal
    // capsules share a value. The floor on the width prevents a division by zero.
    const Vec3 size = renderer.transform().lossyScale() * renderer.meshScale;
    const float width = std::max(std::fabs(size.x), 1e-6f);
    const float stretch = std::clamp(std::fabs(size.y) / width, 1.0f, 20.0f);
    return static_cast<int>(std::lround(stretch * 100.0f));
}

MeshData unitMesh(MeshShape shape, bool lowDetail, int stretchHundredths) {
    switch (shape) {
        case MeshShape::Box:
            return MeshData::box();
        case MeshShape::Sphere:
            return lowDetail ? MeshData::sphere(12, 7) : MeshData::sphere();
        case MeshShape::Cylinder:
            return lowDetail ? MeshData::cylinder(12) : MeshData::cylinder();
        case MeshShape::Capsule: {
            const float stretch = static_cast<float>(stretchHundredths) / 100;
            return lowDetail ? MeshData::capsule(stretch, 10, 3) : MeshData::capsule(stretch);
        }
        case MeshShape::Quad:
            return MeshData::quad();
    }
    // Reached only by a value that none of the cases names.
    return MeshData::box();
}

}  // namespace engine
