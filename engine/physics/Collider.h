#pragma once
// The base of every shape that takes part in physics. A collider on an object that carries a
// Rigidbody, or under one, belongs to the nearest such body: the shapes of a body and of its
// children form one compound body, and the body's object receives their contacts. A collider
// with no body above it is static. A trigger passes through everything and raises trigger
// notifications instead of contacts; the flag can change at any time.
//
// Colliders on template objects never enter the simulation. A disabled collider, or one on an
// inactive object, leaves the simulation until it is enabled and active again; its touching
// episodes end without an exit notification.

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"
#include "engine/physics/PhysicMaterial.h"

namespace engine {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
  public:
    enum class Shape { Sphere, Box };

    /// Copies the tuning (centre, trigger flag, material), not the simulation state.
    Collider(const Collider& other);
    ~Collider() override;
    /// Registers with the scene's PhysicsWorld (nothing on template objects).
    void awake() override;

    Shape shape() const { return shape_; }

    /// Whether it is a trigger (passes through everything, raises trigger notifications).
    bool isTrigger() const { return trigger_; }
    /// Switches between trigger and solid; takes effect at the next physics step.
    void setTrigger(bool trigger);

    /// Centre of the shape in the object's local space, object units.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 center);

    const PhysicMaterial& material() const { return material_; }
    void setMaterial(const PhysicMaterial& material);

    /// Axis-aligned world bounds of the shape at the object's current pose and scale.
    virtual Bounds bounds() const = 0;
    /// The body this collider belongs to: the nearest Rigidbody on its object or a parent.
    Rigidbody* attachedRigidbody() const;

    /// Grows on every change of shape, centre, trigger flag or material.
    std::uint32_t revision() const { return revision_; }

  protected:
    explicit Collider(Shape shape) : shape_(shape) {}
    /// Derived classes call this whenever their size changes.
    void changed() { ++revision_; }

  private:
    friend class PhysicsWorld;
    Shape shape_;
    Vec3 center_{0.0f};
    bool trigger_ = false;
    PhysicMaterial material_;
    std::uint32_t revision_ = 0;
    /// The world it is registered with (null on templates and before awake).
    PhysicsWorld* world_ = nullptr;
};

}  // namespace engine
