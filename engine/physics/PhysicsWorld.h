#pragma once
// The scene's rigid-body simulation (Bullet underneath). Made on first use through
// scene.system<PhysicsWorld>() and living as long as the scene, so colliders and bodies can
// unregister from it when they are destroyed.
//
// Each fixed step (physicsStep, after every component's fixedUpdate):
//   1. sync in: colliders and bodies that appeared, went, changed or were placed directly are
//      brought into the simulation (kinematic bodies follow their objects' poses);
//   2. simulate one step;
//   3. sync out: every awake dynamic body's pose is written to its object's Transform;
// then, after every component's afterPhysicsStep (deliverContacts):
//   4. notify: contact exits, then contact and trigger enters, in a stable order, first to the
//      receiver of the lower-registered collider, then to the other.
// A receiver is the object of the collider's body, or the collider's own object when static.
// Notifications reach every component of a receiver that is active and not marked for
// destruction, disabled components included; a contact or trigger pair is reported only when
// at least one side has a body and their layers collide. A touching episode begins once and
// ends once; an episode whose collider leaves the simulation ends without a notification.

#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/core/Layers.h"
#include "engine/core/Math.h"
#include "engine/core/Ray.h"
#include "engine/core/SceneSystem.h"
#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Scene;

/// Ray casts that do not say otherwise consider every layer but "Ignore Raycast".
inline constexpr LayerMask kDefaultRaycastLayers = kAllLayers & ~(1u << Layers::kIgnoreRaycast);
/// A ray cast's "any distance".
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

/// Whether a ray cast can meet triggers.
enum class TriggerHits { Include, Ignore };

/// Tuning of the simulation for the table's small scale (a ball of about 0.04 units moving at
/// up to 5 units per second). A change (setSettings) reaches every body and shape at the next
/// step.
struct PhysicsSettings {
    /// Gap kept around box shapes by the collision detector, world units. Small against the
    /// thinnest wall (0.01), so thin boxes keep their true size.
    float collisionMargin = 0.0005f;
    /// Distance at or below which two surfaces count as touching for notifications, world
    /// units. The solver acts only on points this close, so that nothing bounces off a
    /// surface it never reached.
    float contactDistance = 0.002f;
    /// Largest part of a body's smallest half-size that it may move in one internal step,
    /// dimensionless: a fixed step in which a body would move further is split into as many
    /// equal internal steps as that takes (up to maxSubsteps), so that contacts stay exact
    /// and bounces keep their speed.
    float maxMotionFraction = 0.5f;
    /// Most internal steps one fixed step is split into.
    int maxSubsteps = 16;
    /// Beyond that, a body that moves more than its smallest half-size in one internal step is
    /// swept (continuous collision detection) so that it cannot pass through thin colliders;
    /// the swept sphere's radius is this fraction of that half-size, dimensionless.
    float ccdSweptFraction = 0.9f;
    /// Approach speed below which contacts do not bounce, world units per second, so that a
    /// body resting on a bouncy surface stays at rest (gravity alone gives 0.2 per step).
    float bounceThreshold = 0.3f;
    /// Speeds below which a body may fall asleep, world units per second and radians per
    /// second.
    float sleepLinearSpeed = 0.005f;
    float sleepAngularSpeed = 0.02f;
};

/// Where the last fixed step's time went, stage by stage, in microseconds of real time.
struct PhysicsProfile {
    double syncIn = 0.0;
    double simulate = 0.0;
    double syncOut = 0.0;
    double notify = 0.0;
    /// The part of `simulate` spent inside Bullet's own step; the rest of the four stages is
    /// this layer's cost.
    double bulletStep = 0.0;
    /// Internal steps the fixed step was split into.
    int substeps = 0;
    /// Contact and trigger notifications delivered (each side counts once).
    int notifications = 0;
};

class PhysicsWorld : public SceneSystem {
  public:
    /// Made by scene.system<PhysicsWorld>(); gravity starts at (0, -9.81, 0).
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// One fixed step of `step` seconds: sync in, simulate, sync out. Its contacts are told by
    /// deliverContacts (the scene calls it after every component's afterPhysicsStep), or, when
    /// nobody has, at the start of the next step.
    void physicsStep(double step) override;
    /// Tells the contacts of the last step (notify); nothing when they have been told.
    void deliverContacts() override;
    /// With no collider or body left from the scene that went, the world starts afresh (its
    /// gravity and settings kept, every pair of layers colliding again): what Bullet keeps of
    /// the scenes before (its broadphase's tree and proxy numbers, the pair cache's order)
    /// would make the next scene's contacts, and so its play, depend on them, and a scene must
    /// play the same whatever came before it (a replay of a match is played on its own).
    void sceneUnloaded() override;

    // --- Settings --------------------------------------------------------------------------
    /// Gravity, world units per second squared.
    Vec3 gravity() const;
    void setGravity(Vec3 gravity);
    const PhysicsSettings& settings() const;
    /// Takes effect for bodies and shapes made or changed from now on.
    void setSettings(const PhysicsSettings& settings);

    /// Whether colliders on layers `a` and `b` (0..31) touch each other; every pair does at
    /// first. Out-of-range layers are ignored.
    void setLayerCollision(int a, int b, bool collide);
    /// The same by layer names; unknown names are ignored and logged.
    void setLayerCollision(std::string_view a, std::string_view b, bool collide);
    bool layersCollide(int a, int b) const;

    // --- Queries -----------------------------------------------------------------------------
    /// The nearest collider on a layer of `mask` met by the ray from `origin` along `direction`
    /// (any length but zero) within `maxDistance` world units. Sees every placement made so
    /// far this frame.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction,
                                      float maxDistance = kInfiniteDistance,
                                      LayerMask mask = kDefaultRaycastLayers,
                                      TriggerHits triggers = TriggerHits::Include);
    /// The same along `ray` (a camera makes one through a screen point:
    /// Camera::screenPointToRay).
    std::optional<RaycastHit> raycast(const Ray& ray, float maxDistance = kInfiniteDistance,
                                      LayerMask mask = kDefaultRaycastLayers,
                                      TriggerHits triggers = TriggerHits::Include);

    /// Every collider the ray meets, as raycast would find each, nearest first (equal distances
    /// in registration order). A ray that starts inside a collider does not meet it.
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction,
                                       float maxDistance = kInfiniteDistance,
                                       LayerMask mask = kDefaultRaycastLayers,
                                       TriggerHits triggers = TriggerHits::Include);

    /// Delivers a trigger-enter notification by hand to every component of `target`, with
    /// `other` as the collider that entered. When none of them handles trigger-enter, logs the
    /// error "SendMessage OnTriggerEnter has no receiver!".
    static void sendTriggerEnter(GameObject& target, Collider& other);

    // --- For the engine's own components -----------------------------------------------------
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(Rigidbody& body);
    void remove(Rigidbody& body);

    /// The stages of the last fixed step.
    const PhysicsProfile& profile() const;

    /// Number of bodies and static or trigger objects in the simulation right now.
    int simulatedObjectCount() const;

    struct Impl;

  private:
    friend class Rigidbody;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
