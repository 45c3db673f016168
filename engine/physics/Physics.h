#pragma once
// Short forms of the scene's physics queries for game code: each reaches the scene's
// PhysicsWorld (made on first use) and asks it.

#include "engine/physics/PhysicsWorld.h"

namespace engine {

struct Physics {
    /// See PhysicsWorld::raycast.
    static std::optional<RaycastHit> raycast(Scene& scene, Vec3 origin, Vec3 direction,
                                             float maxDistance = kInfiniteDistance,
                                             LayerMask mask = kDefaultRaycastLayers,
                                             TriggerHits triggers = TriggerHits::Include);
    /// See PhysicsWorld::raycast along a ray.
    static std::optional<RaycastHit> raycast(Scene& scene, const Ray& ray,
                                             float maxDistance = kInfiniteDistance,
                                             LayerMask mask = kDefaultRaycastLayers,
                                             TriggerHits triggers = TriggerHits::Include);
    /// See PhysicsWorld::raycastAll.
    static std::vector<RaycastHit> raycastAll(Scene& scene, Vec3 origin, Vec3 direction,
                                              float maxDistance = kInfiniteDistance,
                                              LayerMask mask = kDefaultRaycastLayers,
                                              TriggerHits triggers = TriggerHits::Include);
    /// See PhysicsWorld::sendTriggerEnter.
    static void sendTriggerEnter(GameObject& target, Collider& other) {
        PhysicsWorld::sendTriggerEnter(target, other);
    }
};

}  // namespace engine
