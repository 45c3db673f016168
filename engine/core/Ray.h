#pragma once
// A half-line in world space: what a camera makes of a screen point and what physics casts.

#include "engine/core/Math.h"

namespace engine {

struct Ray {
    Vec3 origin{0.0f};
    /// Unit length.
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
