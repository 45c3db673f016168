#pragma once
// A simulated body: dynamic (moved by gravity, velocities and contacts) or kinematic (moved
// only by placing its object, pushing dynamic bodies and reporting contacts, static colliders
// included). Its shapes are the colliders on its object and on children without a body of
// their own. Its object's Transform and the body are kept in step both ways: placing the
// object (directly or through a parent) moves the body at the next step, and every step writes
// a dynamic body's pose back to the object. The centre of mass is the object's origin.

#include "engine/core/Component.h"

namespace engine {

class PhysicsWorld;
struct BodyRecord;

/// How a dynamic body's contacts are found while it moves fast.
enum class CollisionDetection {
    /// The fixed step is split for it and, beyond that, its path is swept, so that it cannot
    /// pass through thin colliders (the default).
    Continuous,
    /// Only where it stands at the end of each internal step: a body that moves further than
    /// a thin collider's thickness in one step can pass through it.
    Discrete,
};

/// How addForce's vector is taken.
enum class ForceMode {
    /// Newtons, applied over the next step (mass-dependent).
    Force,
    /// Units per second squared, applied over the next step (mass-independent).
    Acceleration,
    /// Newton-seconds, at once (mass-dependent).
    Impulse,
    /// Units per second, at once (mass-independent).
    VelocityChange,
};

class Rigidbody : public Component {
  public:
    Rigidbody() = default;
    /// Copies the tuning (mass, drags, gravity, kinematic and freezing flags), not the motion.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;
    /// Registers with the scene's PhysicsWorld (nothing on template objects).
    void awake() override;

    // --- Tuning -------------------------------------------------------------------------------
    /// Mass, kilograms (greater than 0; other values are taken as a tiny mass).
    float mass() const { return mass_; }
    void setMass(float kilograms);
    /// Linear drag, per second: the speed is divided by (1 + drag × step) each step.
    float drag() const { return drag_; }
    void setDrag(float perSecond);
    /// Angular drag, per second, taken as the linear drag is.
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float perSecond);
    /// Whether the world's gravity pulls it.
    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool useGravity);
    /// Whether it is kinematic: moved only by placing its object, never by forces or contacts.
    bool isKinematic() const { return kinematic_; }
    void setKinematic(bool kinematic);
    /// Whether physics never turns it (its rotation still follows direct placements).
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool freeze);
    /// How its contacts are found while it moves fast (see CollisionDetection).
    CollisionDetection collisionDetection() const { return collisionDetection_; }
    void setCollisionDetection(CollisionDetection mode);

    // --- Motion -------------------------------------------------------------------------------
    // The setters below take finite values only, and rotations of non-zero length: anything else
    // is a bug (checked where VOLANDRA_ASSERTS is on; elsewhere the call is refused with an error
    // in the log and the body keeps its motion).
    /// Linear velocity, world units per second.
    Vec3 velocity() const;
    void setVelocity(Vec3 unitsPerSecond);
    /// Angular velocity about world axes, radians per second.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 radiansPerSecond);
    /// World position of the body, world units (its object's position).
    Vec3 position() const;
    /// Moves body and object to a world position at once (a teleport; velocity is kept).
    void setPosition(Vec3 position);
    /// World rotation of the body (its object's rotation).
    Quat rotation() const;
    /// Turns body and object at once (a teleport; angular velocity is kept).
    void setRotation(Quat rotation);
    /// Turns the body to `rotation` at the start of the next physics step; the object follows
    /// when that step writes the pose back.
    void moveRotation(Quat rotation);
    /// Moves the body to `position` at the start of the next physics step.
    void movePosition(Vec3 position);
    /// Pushes the body's centre of mass; see ForceMode for the units. No effect on kinematic
    /// bodies.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    /// Whether the simulation has put it to rest (it wakes on contact or any change).
    bool isSleeping() const;
    void wakeUp();

  private:
    friend class PhysicsWorld;
    /// Logs and returns true when `good` is false.
    bool refuse(bool good, const char* what) const;
    float mass_ = 1.0f;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool freezeRotation_ = false;
    CollisionDetection collisionDetection_ = CollisionDetection::Continuous;
    /// Motion asked for before the body exists in the simulation; applied when it is made.
    Vec3 pendingVelocity_{0.0f};
    Vec3 pendingAngularVelocity_{0.0f};
    /// The world it is registered with (null on templates and before awake), and its record
    /// there (null until the body is made).
    PhysicsWorld* world_ = nullptr;
    BodyRecord* record_ = nullptr;
};

}  // namespace engine
