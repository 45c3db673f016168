#pragma once
// An axis-aligned box in world space: a centre and half-sizes along x, y and z.

#include "engine/core/Math.h"

namespace engine {

struct Bounds {
    /// Centre, world units.
    Vec3 center{0.0f};
    /// Half the size along each world axis, world units; never negative.
    Vec3 extents{0.0f};

    Vec3 size() const { return extents * 2.0f; }
    Vec3 min() const { return center - extents; }
    Vec3 max() const { return center + extents; }
    /// Whether `point` lies inside or on the box.
    bool contains(Vec3 point) const {
        const Vec3 d = glm::abs(point - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
};

}  // namespace engine
