#pragma once
// A sphere around the collider's centre. Its world radius is the radius times the largest
// size of the object's world scale.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider : public Collider {
  public:
    SphereCollider() : Collider(Shape::Sphere) {}
    SphereCollider(const SphereCollider&) = default;

    /// Radius, object units.
    float radius() const { return radius_; }
    /// Sets the radius (object units, greater than 0; other values are taken as a tiny radius).
    void setRadius(float radius);

    /// World radius: the radius times the largest size of the world scale, world units.
    float worldRadius() const;
    Bounds bounds() const override;

  private:
    float radius_ = 0.5f;
};

}  // namespace engine
