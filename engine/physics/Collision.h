#pragma once
// What a component is told when its object starts or stops touching another: the other
// collider, its object, body and layer, where and how hard they touch.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct ContactPoint {
    /// Point of contact, world units (midway between the two surfaces).
    Vec3 point{0.0f};
    /// Unit normal, world space, pointing from the other collider toward the receiver's.
    Vec3 normal{0.0f, 1.0f, 0.0f};
    /// Distance between the surfaces, world units; negative when they overlap.
    float separation = 0.0f;
};

struct Collision {
    /// The other collider.
    Collider* collider = nullptr;
    /// The other collider's object.
    GameObject* gameObject = nullptr;
    /// The body the other collider belongs to, or nullptr when it is static.
    Rigidbody* rigidbody = nullptr;
    /// The receiver's own collider that touched (a child's collider for a compound body).
    Collider* thisCollider = nullptr;
    /// Layer index of the other collider's object, and that layer's name ("" when unnamed).
    int layer = 0;
    std::string layerName;
    /// Velocity of the receiver relative to the other at the start of the step in which the
    /// contact began or ended, world units per second.
    Vec3 relativeVelocity{0.0f};
    /// Contact points of the step in which the contact began; empty on an exit.
    std::vector<ContactPoint> contacts;
};

}  // namespace engine
