#pragma once
// The nearest collider a ray met.

#include "engine/core/Math.h"

namespace engine {

class Collider;
class Rigidbody;

struct RaycastHit {
    /// Where the ray met the collider's surface, world units.
    Vec3 point{0.0f};
    /// Unit surface normal at the point, world space, facing the ray's origin.
    Vec3 normal{0.0f, 1.0f, 0.0f};
    /// Distance from the ray's origin to the point, world units.
    float distance = 0.0f;
    /// The collider met (never null in a hit).
    Collider* collider = nullptr;
    /// The body that collider belongs to, or nullptr when it is static.
    Rigidbody* rigidbody = nullptr;
    /// Whether the collider met is a trigger.
    bool isTrigger = false;
};

}  // namespace engine
