// The world's ray casts. They read the colliders' objects directly rather than Bullet's
// mirror, so that every placement made so far this frame is seen without a sync, and meet
// boxes and spheres exactly.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace engine {

namespace {

/// The farthest a ray of "any distance" reaches, world units.
constexpr float kRayReach = 1.0e6f;

struct RayMeet {
    float distance;
    Vec3 normal;
};

/// Where the ray (unit `direction`) enters the sphere, within `reach`. A ray that starts
/// inside the sphere does not meet it.
std::optional<RayMeet> meetSphere(Vec3 origin, Vec3 direction, float reach, Vec3 center,
                                  float radius) {
    const Vec3 toOrigin = origin - center;
    const float c = glm::dot(toOrigin, toOrigin) - radius * radius;
    if (c <= 0.0f)
        return std::nullopt;
    const float b = glm::dot(toOrigin, direction);
    if (b >= 0.0f)
        return std::nullopt;
    const float discriminant = b * b - c;
    if (discriminant < 0.0f)
        return std::nullopt;
    const float t = -b - std::sqrt(discriminant);
    if (t < 0.0f || t > reach)
        return std::nullopt;
    return RayMeet{t, glm::normalize(toOrigin + direction * t)};
}

/// Where the ray enters the box (centre, rotation, half-sizes), within `reach`. A ray that
/// starts inside the box does not meet it.
std::optional<RayMeet> meetBox(Vec3 origin, Vec3 direction, float reach, Vec3 center, Quat rotation,
                               Vec3 half) {
    const Quat inverse = glm::inverse(rotation);
    const Vec3 o = inverse * (origin - center);
    const Vec3 d = inverse * direction;
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis) {
        if (std::fabs(d[axis]) < 1e-12f) {
            if (std::fabs(o[axis]) > half[axis])
                return std::nullopt;
            continue;
        }
        float t0 = (-half[axis] - o[axis]) / d[axis];
        float t1 = (half[axis] - o[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter) {
            enter = t0;
            enterAxis = axis;
        }
        leave = std::min(leave, t1);
        if (enter > leave)
            return std::nullopt;
    }
    if (enterAxis < 0 || enter < 0.0f || enter > reach)
        return std::nullopt;
    Vec3 normal(0.0f);
    normal[enterAxis] = d[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return RayMeet{enter, rotation * normal};
}

}  // namespace

namespace {

/// A ray cast's unit direction and reach, or nothing for a ray that names no line (a zero or
/// non-finite direction, a non-finite origin, a negative or NaN reach).
struct RayCheck {
    Vec3 unit;
    float reach;
};
std::optional<RayCheck> checkRay(Vec3 origin, Vec3 direction, float maxDistance) {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y) || !std::isfinite(origin.z) || !(maxDistance >= 0.0f))
        return std::nullopt;
    return RayCheck{direction / length, std::min(maxDistance, kRayReach)};
}

}  // namespace

std::optional<RaycastHit> PhysicsWorld::Impl::meetCollider(const ColliderRecord& record,
                                                           Vec3 origin, Vec3 unit, float limit,
                                                           LayerMask mask,
                                                           TriggerHits triggers) const {
    const Collider& collider = *record.collider;
    const GameObject& object = collider.gameObject();
    if (!collider.enabled() || !(mask & Layers::bit(object.layer())) ||
        (triggers == TriggerHits::Ignore && collider.isTrigger()) || !object.activeInHierarchy())
        return std::nullopt;
    const Transform& t = collider.transform();
    const Vec3 center = t.transformPoint(collider.center());
    std::optional<RayMeet> meet;
    if (collider.shape() == Collider::Shape::Sphere) {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        meet = meetSphere(origin, unit, limit, center, sphere.worldRadius());
    } else {
        const auto& box = static_cast<const BoxCollider&>(collider);
        meet = meetBox(origin, unit, limit, center, t.rotation(), box.worldHalfExtents());
    }
    if (!meet)
        return std::nullopt;
    RaycastHit hit;
    hit.distance = meet->distance;
    hit.point = origin + unit * meet->distance;
    hit.normal = meet->normal;
    hit.collider = record.collider;
    const BodyRecord* owner = ownerOf(collider);
    hit.rigidbody = owner ? owner->rigidbody : nullptr;
    hit.isTrigger = collider.isTrigger();
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::Impl::raycast(Vec3 origin, Vec3 direction,
                                                      float maxDistance, LayerMask mask,
                                                      TriggerHits triggers) {
    const std::optional<RayCheck> ray = checkRay(origin, direction, maxDistance);
    if (!ray)
        return std::nullopt;
    std::optional<RaycastHit> best;
    for (const auto& record : colliders) {
        const float limit = best ? best->distance : ray->reach;
        std::optional<RaycastHit> hit =
            meetCollider(*record, origin, ray->unit, limit, mask, triggers);
        // Equal distances keep the earlier-registered collider, so results never depend on
        // anything but registration order.
        if (hit && (!best || hit->distance < best->distance))
            best = hit;
    }
    return best;
}

std::vector<RaycastHit> PhysicsWorld::Impl::raycastAll(Vec3 origin, Vec3 direction,
                                                       float maxDistance, LayerMask mask,
                                                       TriggerHits triggers) {
    std::vector<RaycastHit> hits;
    const std::optional<RayCheck> ray = checkRay(origin, direction, maxDistance);
    if (!ray)
        return hits;
    for (const auto& record : colliders) {
        if (auto hit = meetCollider(*record, origin, ray->unit, ray->reach, mask, triggers))
            hits.push_back(*hit);
    }
    // Stable: equal distances stay in registration order, as the nearest-hit cast has them.
    std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance < b.distance;
    });
    return hits;
}

}  // namespace engine
