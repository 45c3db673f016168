#pragma once
// Internal to engine/physics: the records that mirror colliders and bodies in Bullet and the
// world's private state. Game code never includes this.
//
// Invariants:
// - every record's collider or body pointer is alive (records go when their component does);
// - a collider record's own Bullet object exists exactly while its mode is Static or Trigger;
// - once syncIn has run, a body's shape (its compound, or the single bare shape) holds exactly
//   the shapes of its `shapes` records, in that order; shapes Bullet may still point at are
//   kept in `retiredShapes` until then;
// - every Bullet object's user pointer is the ProxyInfo of the record that owns it.

// Only the physics area builds with its internals (and with Bullet on its include path); the
// rest of the engine and the game see engine/physics's public headers alone.
#ifndef VOLANDRA_PHYSICS_INTERNALS
#error "engine/physics/internal/ is the physics area's own: include engine/physics's public headers"
#endif

#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/ContactTracker.h"

namespace engine {

struct BodyRecord;
struct ColliderRecord;

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 toVec(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat toQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

/// An object's world pose (its scale left out: shapes are built at the world scale).
inline btTransform worldPose(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

/// What a Bullet collision object stands for: its user pointer.
struct ProxyInfo {
    /// The body: for a body's own object, and for a trigger that follows a body.
    BodyRecord* body = nullptr;
    /// The collider: for static and trigger objects; null for a body's own object.
    ColliderRecord* collider = nullptr;
};

enum class ColliderMode {
    /// Not simulated (disabled, inactive, destroyed, or not synced yet).
    Out,
    /// A solid collider with no body above it: its own static Bullet object.
    Static,
    /// A trigger: its own Bullet object, following its body when it has one.
    Trigger,
    /// A solid collider that is one of its body's shapes.
    BodyShape,
};

struct ColliderRecord {
    Collider* collider = nullptr;
    /// Registration order; gives contacts a stable order.
    std::uint64_t serial = 0;
    ColliderMode mode = ColliderMode::Out;
    /// The body it belongs to (BodyShape, or a Trigger that follows a body).
    BodyRecord* body = nullptr;
    /// The shape, built at the collider's world scale.
    std::unique_ptr<btCollisionShape> shape;
    /// The Bullet object of a Static or Trigger collider.
    std::unique_ptr<btCollisionObject> object;
    ProxyInfo proxy;
    /// What the shape was built from: the collider's revision and world scale.
    std::uint32_t revision = ~0u;
    Vec3 scale{0.0f};
    /// Placement stamp of its object when its pose was last taken (0: never).
    std::uint64_t stamp = 0;
    /// Layer its Bullet object was added with.
    int layer = -1;
    /// Pose relative to its body's object (BodyShape, or a Trigger with a body).
    btTransform localToBody = btTransform::getIdentity();
    /// Smallest half-size of the built shape, world units.
    float minHalfExtent = 0.0f;
};

struct BodyRecord {
    Rigidbody* rigidbody = nullptr;
    std::uint64_t serial = 0;
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    /// The body's shape while it has no solid collider; it collides with nothing.
    std::unique_ptr<btSphereShape> placeholder;
    /// Solid colliders in the order of the compound's children.
    std::vector<ColliderRecord*> shapes;
    /// The solid colliders found in this sync, compared with `shapes`.
    std::vector<ColliderRecord*> found;
    /// Triggers that follow this body.
    std::vector<ColliderRecord*> triggers;
    ProxyInfo proxy;
    bool inWorld = false;
    /// Its object is active and not destroyed (as of the last sync).
    bool active = false;
    bool shapesDirty = true;
    bool tuningDirty = true;
    /// The shape is a placeholder: the body has no solid collider.
    bool hollow = true;
    /// Kinematic flag the body was added to the world with.
    bool addedKinematic = false;
    /// Placement stamp of its object after the last sync (0: out of the world).
    std::uint64_t stamp = 0;
    /// Moves asked for by movePosition / moveRotation, carried out at the next step.
    std::optional<Vec3> movePosition;
    std::optional<Quat> moveRotation;
    /// Velocity change asked for by addForce, applied at the next step.
    btVector3 pendingDeltaV{0, 0, 0};
    btVector3 pendingDeltaW{0, 0, 0};
    /// Velocity at the start of the current internal step, for contacts' relative velocity.
    btVector3 stepStartVelocity{0, 0, 0};
    /// A kinematic body's pose at the last step and where its object was placed since; the
    /// internal steps move it from one to the other.
    btTransform kinematicFrom = btTransform::getIdentity();
    btTransform kinematicTo = btTransform::getIdentity();
    /// Smallest half-size among its solid shapes, world units (0 when hollow).
    float minHalfExtent = 0.0f;
    /// Layers of its solid shapes.
    LayerMask layerBits = 0;
};

/// Lets Bullet pair only what our rules allow: at least one body, never a body with its own
/// triggers, never a hollow body, and layers that collide.
struct PairFilter : btOverlapFilterCallback {
    const std::array<LayerMask, 32>* matrix = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override;
};

struct PhysicsWorld::Impl {
    explicit Impl(Scene& scene);
    ~Impl();

    // Registration.
    void addCollider(Collider& collider);
    void removeCollider(Collider& collider);
    void addBody(Rigidbody& body);
    void removeBody(Rigidbody& body);

    // The step's stages.
    /// Brings every change into Bullet. `step` is the coming step's length, or 0 when only a
    /// query needs an up-to-date world (moves asked for the next step then wait for it).
    void syncIn(double step);
    /// Runs the internal steps of one fixed step, collecting touching pairs.
    void simulate(double step);
    /// Writes awake dynamic bodies' poses back to their objects.
    void syncOut();
    /// Delivers the step's contact exits and enters.
    void notify();

    // Queries.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      LayerMask mask, TriggerHits triggers);
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                       LayerMask mask, TriggerHits triggers);
    /// Where the ray (unit `unit`) enters `record`'s collider within `limit`, when the collider
    /// takes part in casts on `mask`.
    std::optional<RaycastHit> meetCollider(const ColliderRecord& record, Vec3 origin, Vec3 unit,
                                           float limit, LayerMask mask, TriggerHits triggers) const;

    // Helpers (PhysicsSync.cpp).
    void syncCollider(ColliderRecord& record);
    void syncBody(BodyRecord& record, double step);
    void setMode(ColliderRecord& record, ColliderMode mode, BodyRecord* body);
    void buildShape(ColliderRecord& record);
    void placeSolo(ColliderRecord& record);
    btTransform shapeWorldPose(const ColliderRecord& record) const;
    void rebuildBodyShape(BodyRecord& record);
    void applyTuning(BodyRecord& record);
    void addToWorld(BodyRecord& record);
    void removeFromWorld(BodyRecord& record);
    int substepsFor(double step) const;
    void placeFollowers(double fraction);
    void collectContacts();
    void readdEverything();
    /// Wakes the bodies whose bounds meet `object`'s: something they may rest on moved or went.
    void wakeAround(const btCollisionObject& object);
    /// Points Bullet's material hook at this layer's combine rules (process-wide, stateless).
    static void installMaterialCallback();
    ColliderRecord* find(std::uint64_t serial) const;
    BodyRecord* ownerOf(const Collider& collider) const;

    Scene& scene;
    PhysicsSettings settings;
    /// Row `i`: the layers that layer `i` collides with.
    std::array<LayerMask, 32> matrix;

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world;
    PairFilter filter;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    std::unordered_map<std::uint64_t, ColliderRecord*> bySerial;
    std::unordered_map<const GameObject*, BodyRecord*> bodyByObject;
    std::uint64_t nextSerial = 1;
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    /// The collision matrix changed: every pair must be looked for again.
    bool matrixChanged = false;
    ContactTracker contacts;
    /// What notify tells each receiver, filled afresh for each (its storage kept between steps).
    Collision collision;
    PhysicsProfile profile;
    /// A step has run whose contacts have not been told yet (PhysicsWorld::deliverContacts).
    bool contactsToTell = false;
};

/// The collider a contact point on `object` (compound child `index`) belongs to, or null.
ColliderRecord* colliderAt(const btCollisionObject* object, int index);

/// The placement stamp of `from`: changes whenever it or a parent below `stop` (exclusive;
/// up to the root when null) is placed, scaled or re-parented. Never 0.
std::uint64_t placementStamp(const Transform& from, const Transform* stop);

}  // namespace engine
