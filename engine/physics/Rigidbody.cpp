/*
 * Keeps a body's settings and requested motion on the component and passes them to its Bullet
 * counterpart through a shared record. Tuning setters store the value and mark the record dirty.
 * Velocities go straight to the Bullet body once it exists and wait in pending fields before that.
 * Pose is read from and written to the object's Transform, while forces and the move calls leave
 * requests in the record for the next step.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace engine {

namespace {
// Floor for the mass in kilograms: addForce divides by mass_, so it must not reach zero.
constexpr float kTinyMass = 1e-6f;

/// The Bullet body when it exists.
btRigidBody* bulletBody(BodyRecord* record) {
    // Covers both a missing record and a record whose body has not been made, so callers need a
    // single null test.
    return record ? record->body.get() : nullptr;
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A quaternion of almost no length names no rotation and cannot be normalized, so the squared
// length must exceed 1e-12 (a length of about 1e-6).
bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
           glm::dot(q, q) > 1e-12f;
}
}  // namespace

// A non-finite number would spread through the whole simulation. Giving one is a bug, stopped
// where VOLANDRA_ASSERTS is on; elsewhere it is refused and said, so that one bad computation
// does not take every body with it.
bool Rigidbody::refuse(bool good, const char* what) const {
    if (!good)
        log().error("physics: '" + gameObject().name() + "' was given a non-finite " + what +
                    "; ignored");
    // The inverted result lets a caller return on true, before it has touched any state.
    return !good;
}

// World, record and pending velocities stay at their defaults, so the copy registers through its
// own awake and does not share the original's record.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass_(other.mass_),
      drag_(other.drag_),
      angularDrag_(other.angularDrag_),
      useGravity_(other.useGravity_),
      kinematic_(other.kinematic_),
      freezeRotation_(other.freezeRotation_),
      collisionDetection_(other.collisionDetection_) {}

Rigidbody::~Rigidbody() {
    if (world_)
        world_->remove(*this);
}

void Rigidbody::awake() {
    // A body that already has a world is left alone, so a repeated call does not register it
    // twice.
    if (world_ || gameObject().inTemplate())
        return;
    scene().system<PhysicsWorld>().add(*this);
}

// The component keeps the value even without a record; the dirty flag has a later sync carry it
// into Bullet.
#define VOLANDRA_TUNE(field, value)      \
    do {                                 \
        field = (value);                 \
        if (record_)                     \
            record_->tuningDirty = true; \
    } while (false)

void Rigidbody::setMass(float kilograms) {
    // NaN fails the comparison as well, so zero, negative and NaN masses all become kTinyMass.
    VOLANDRA_TUNE(mass_, kilograms > kTinyMass ? kilograms : kTinyMass);
}
void Rigidbody::setDrag(float perSecond) {
    VOLANDRA_TUNE(drag_, perSecond > 0.0f ? perSecond : 0.0f);
}
void Rigidbody::setAngularDrag(float perSecond) {
    VOLANDRA_TUNE(angularDrag_, perSecond > 0.0f ? perSecond : 0.0f);
}
void Rigidbody::setUseGravity(bool useGravity) {
    VOLANDRA_TUNE(useGravity_, useGravity);
}
void Rigidbody::setKinematic(bool kinematic) {
    VOLANDRA_TUNE(kinematic_, kinematic);
}
void Rigidbody::setFreezeRotation(bool freeze) {
    VOLANDRA_TUNE(freezeRotation_, freeze);
}
void Rigidbody::setCollisionDetection(CollisionDetection mode) {
    VOLANDRA_TUNE(collisionDetection_, mode);
}

#undef VOLANDRA_TUNE

Vec3 Rigidbody::velocity() const {
    // Includes pushes not yet applied, so addForce shows at once: 3 units per second with 2
    // pending reads as 5.
    if (btRigidBody* body = bulletBody(record_))
        return toVec(body->getLinearVelocity() + record_->pendingDeltaV);
    return pendingVelocity_;
}

void Rigidbody::setVelocity(Vec3 unitsPerSecond) {
    VOLANDRA_ASSERT(finite(unitsPerSecond), "a body given a non-finite velocity");
    if (refuse(finite(unitsPerSecond), "velocity"))
        return;
    if (btRigidBody* body = bulletBody(record_)) {
        // A kinematic body moves by placement, so the value is dropped here, not kept for later.
        if (!body->isStaticOrKinematicObject()) {
            body->setLinearVelocity(toBt(unitsPerSecond));
            // The new velocity replaces pushes queued earlier; left in place, they would be added
            // on top of it at the next step.
            record_->pendingDeltaV.setZero();
            body->activate(true);
        }
        return;
    }
    pendingVelocity_ = unitsPerSecond;
}

Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* body = bulletBody(record_))
        return toVec(body->getAngularVelocity() + record_->pendingDeltaW);
    return pendingAngularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 radiansPerSecond) {
    VOLANDRA_ASSERT(finite(radiansPerSecond), "a body given a non-finite angular velocity");
    if (refuse(finite(radiansPerSecond), "angular velocity"))
        return;
    if (btRigidBody* body = bulletBody(record_)) {
        if (!body->isStaticOrKinematicObject()) {
            body->setAngularVelocity(toBt(radiansPerSecond));
            record_->pendingDeltaW.setZero();
            body->activate(true);
        }
        return;
    }
    pendingAngularVelocity_ = radiansPerSecond;
}

// The object's Transform always holds the body's latest pose: each step writes it back, and a
// direct placement is the newest truth until the next step takes it in.
Vec3 Rigidbody::position() const {
    return transform().position();
}

void Rigidbody::setPosition(Vec3 position) {
    VOLANDRA_ASSERT(finite(position), "a body given a non-finite position");
    if (refuse(finite(position), "position"))
        return;
    transform().setPosition(position);
}

Quat Rigidbody::rotation() const {
    return transform().rotation();
}

void Rigidbody::setRotation(Quat rotation) {
    VOLANDRA_ASSERT(finite(rotation), "a body given a non-finite rotation");
    if (refuse(finite(rotation), "rotation"))
        return;
    transform().setRotation(rotation);
}

void Rigidbody::moveRotation(Quat rotation) {
    VOLANDRA_ASSERT(finite(rotation), "a body given a non-finite rotation");
    if (refuse(finite(rotation), "rotation"))
        return;
    // With a record the turn waits for the next step, and a later call before then replaces it;
    // without one the object is turned directly.
    if (record_)
        record_->moveRotation = glm::normalize(rotation);
    else
        transform().setRotation(rotation);
}

void Rigidbody::movePosition(Vec3 position) {
    VOLANDRA_ASSERT(finite(position), "a body given a non-finite position");
    if (refuse(finite(position), "position"))
        return;
    if (record_)
        record_->movePosition = position;
    else
        transform().setPosition(position);
}

void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    VOLANDRA_ASSERT(finite(force), "a body given a non-finite force");
    // The component's own flag is tested, so setKinematic counts here at once, before any sync.
    if (refuse(finite(force), "force") || kinematic_)
        return;
    Vec3 deltaV(0.0f);
    const float step = static_cast<float>(Time::kFixedStep);
    switch (mode) {
        case ForceMode::Force:
            // Every mode is reduced to a velocity change. With mass 2 and a step of 0.02 s, a
            // vector of 10 gives 0.1 as Force, 0.2 as Acceleration, 5 as Impulse and 10 as
            // VelocityChange.
            deltaV = force / mass_ * step;
            break;
        case ForceMode::Acceleration:
            deltaV = force * step;
            break;
        case ForceMode::Impulse:
            deltaV = force / mass_;
            break;
        case ForceMode::VelocityChange:
            deltaV = force;
            break;
    }
    if (btRigidBody* body = bulletBody(record_)) {
        // Pushes add up until the step applies them. The body is woken because Bullet does not
        // move a sleeping one.
        record_->pendingDeltaV += toBt(deltaV);
        body->activate(true);
    } else {
        pendingVelocity_ += deltaV;
    }
}

bool Rigidbody::isSleeping() const {
    btRigidBody* body = bulletBody(record_);
    // Also false while no Bullet body exists.
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::wakeUp() {
    if (btRigidBody* body = bulletBody(record_))
        body->activate(true);
}

}  // namespace engine
