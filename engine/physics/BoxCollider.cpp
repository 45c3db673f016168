#include "engine/physics/BoxCollider.h"

#include "engine/core/GameObject.h"

namespace engine {

namespace {
/// The smallest size a shape is given, world units: Bullet needs a positive size.
constexpr float kTiny = 1e-5f;
}  // namespace

void BoxCollider::setSize(Vec3 size) {
    size_ = glm::max(size, Vec3(kTiny));
    changed();
}

Vec3 BoxCollider::worldHalfExtents() const {
    return glm::max(glm::abs(size_ * transform().lossyScale()) * 0.5f, Vec3(kTiny * 0.5f));
}

Bounds BoxCollider::bounds() const {
    const Vec3 half = worldHalfExtents();
    const glm::mat3 rotation = glm::mat3_cast(transform().rotation());
    // Each world axis gathers the absolute projections of the box's three half-axes.
    Vec3 extents(0.0f);
    for (int axis = 0; axis < 3; ++axis)
        extents += glm::abs(rotation[axis]) * half[axis];
    return {transform().transformPoint(center()), extents};
}

}  // namespace engine
