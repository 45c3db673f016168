/*
 * Ties a collider to one PhysicsWorld from awake until destruction, and counts changes to its
 * tuning in revision_.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

// The copy starts with world_ null and revision_ zero, so it registers through its own awake.
Collider::Collider(const Collider& other)
    : Component(other),
      shape_(other.shape_),
      center_(other.center_),
      trigger_(other.trigger_),
      material_(other.material_) {}

Collider::~Collider() {
    if (world_)
        world_->remove(*this);
}

void Collider::awake() {
    // world_ is set by add, so a repeated awake cannot register the collider twice.
    if (world_ || gameObject().inTemplate())
        return;
    scene().system<PhysicsWorld>().add(*this);
}

void Collider::setTrigger(bool trigger) {
    if (trigger_ == trigger)
        return;
    trigger_ = trigger;
    ++revision_;
}

void Collider::setCenter(Vec3 center) {
    center_ = center;
    ++revision_;
}

void Collider::setMaterial(const PhysicMaterial& material) {
    material_ = material;
    ++revision_;
}

Rigidbody* Collider::attachedRigidbody() const {
    return gameObject().getComponentInParent<Rigidbody>();
}

}  // namespace engine
