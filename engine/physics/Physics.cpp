/*
 * Forwards ray queries to the scene's PhysicsWorld with their arguments unchanged and keeps no
 * state of its own.
 */
#include "engine/physics/Physics.h"

#include "engine/core/Scene.h"

namespace engine {

std::optional<RaycastHit> Physics::raycast(Scene& scene, Vec3 origin, Vec3 direction,
                                           float maxDistance, LayerMask mask,
                                           TriggerHits triggers) {
    // The scene is not const because this lookup may have to make the world.
    return scene.system<PhysicsWorld>().raycast(origin, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> Physics::raycast(Scene& scene, const Ray& ray, float maxDistance,
                                           LayerMask mask, TriggerHits triggers) {
    // PhysicsWorld splits the ray into origin and direction, so both raycast forms run the same
    // search.
    return scene.system<PhysicsWorld>().raycast(ray, maxDistance, mask, triggers);
}

std::vector<RaycastHit> Physics::raycastAll(Scene& scene, Vec3 origin, Vec3 direction,
                                            float maxDistance, LayerMask mask,
                                            TriggerHits triggers) {
    return scene.system<PhysicsWorld>().raycastAll(origin, direction, maxDistance, mask, triggers);
}

}  // namespace engine
