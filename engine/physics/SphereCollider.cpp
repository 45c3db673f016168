#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"

namespace engine {

namespace {
/// The smallest size a shape is given, world units: Bullet needs a positive size.
constexpr float kTiny = 1e-5f;
}  // namespace

void SphereCollider::setRadius(float radius) {
    radius_ = radius > kTiny ? radius : kTiny;
    changed();
}

float SphereCollider::worldRadius() const {
    const Vec3 s = glm::abs(transform().lossyScale());
    return std::max(radius_ * std::max({s.x, s.y, s.z}), kTiny);
}

Bounds SphereCollider::bounds() const {
    const float r = worldRadius();
    return {transform().transformPoint(center()), Vec3(r)};
}

}  // namespace engine
