#pragma once
// A box around the collider's centre, aligned with its object's axes and scaled by its
// object's world scale.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider : public Collider {
  public:
    BoxCollider() : Collider(Shape::Box) {}
    BoxCollider(const BoxCollider&) = default;

    /// Full size along the object's x, y and z, object units.
    Vec3 size() const { return size_; }
    /// Sets the size (object units; each axis greater than 0, others are taken as tiny).
    void setSize(Vec3 size);

    /// Half-sizes along the object's axes after the world scale, world units.
    Vec3 worldHalfExtents() const;
    Bounds bounds() const override;

  private:
    Vec3 size_{1.0f};
};

}  // namespace engine
