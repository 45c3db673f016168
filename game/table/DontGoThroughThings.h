#pragma once
// Keeps a fast body from passing through a thin collider between two physics steps. After
// each physics step, before the step's contacts are told, it looks back along the path its body
// has just travelled: a ray from where the body stood after the step before, exactly as long as
// the way since, on the layers of layerMask, that passes over the body's own shapes (the path
// ends inside its own box). A solid collider met puts the body back with its centre
// partialExtent short of the hit point along the direction of travel (its velocity kept), so
// that no contact handler, update or frame ever sees it beyond; a trigger met is sent the
// trigger-enter notification by hand, with the guard's box collider as the one that entered,
// and the body stays where the physics put it. Steps no longer than the box's smallest
// half-size (minimumExtent) are not examined.
//
// It needs a body on its own object and a box collider on the object or a descendant; the box's
// world bounds are measured once, before the first frame. Without either it says so once in the
// log and does nothing.

#include "engine/core/Component.h"
#include "engine/core/Layers.h"

namespace engine {
class BoxCollider;
class Rigidbody;
}  // namespace engine

namespace volandra {

class DontGoThroughThings : public engine::Component {
  public:
    /// Kept for the scene's tuning; nothing reads it (trigger hits are always sent).
    bool sendTriggerMessage = false;
    /// The layers the look-back ray can meet.
    engine::LayerMask layerMask = engine::kAllLayers;
    /// Part of the smallest half-size given up when the body is put back, dimensionless.
    float skinWidth = 0.1f;
    /// Smallest half-size of the box's world bounds, world units.
    float minimumExtent = 0.0f;
    /// minimumExtent × (1 − skinWidth): how far before the hit point the body's centre is put
    /// back, world units.
    float partialExtent = 0.0f;
    /// minimumExtent squared: squared step lengths at or below it are not examined.
    float sqrMinimumExtent = 0.0f;
    /// The body's position at the end of the previous physics step (after any correction).
    engine::Vec3 previousPosition{0.0f};
    engine::Rigidbody* myRigidbody = nullptr;
    engine::BoxCollider* myCollider = nullptr;

    void start() override;
    void afterPhysicsStep() override;
};

}  // namespace volandra
