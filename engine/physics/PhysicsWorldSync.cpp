// The world's sync stage for colliders: bringing shapes, modes, layers and placements into
// Bullet before a step (bodies are synced in PhysicsWorldBodies.cpp).

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace engine {

// Compares the scene's colliders with what Bullet holds and changes only what differs. syncIn
// first clears the bodies' lists, then lets syncCollider rebuild shapes, switch modes and refill
// those lists, and only then syncs the bodies that depend on them. Static colliders and bodiless
// triggers own a Bullet object and are moved when their placement stamp changes; body shapes
// instead mark their body's shapes dirty, and triggers on bodies are carried along by
// placeFollowers. A stamp of 0 means "not placed yet", so the hash never returns it.
std::uint64_t placementStamp(const Transform& from, const Transform* stop) {
    // FNV-1a over each link's identity and version: a re-parenting changes the chain itself.
    std::uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (const Transform* t = &from; t && t != stop; t = t->parent()) {
        mix(reinterpret_cast<std::uintptr_t>(t));
        mix(t->version());
    }
    return hash == 0 ? 1 : hash;
}

// --- Sync in --------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncIn(double step) {
    // A changed layer matrix alters the filter's answers, but Bullet asks the filter only when it
    // makes a pair, so existing pairs have to be dropped first.
    if (matrixChanged)
        readdEverything();
    for (auto& body : bodies) {
        body->found.clear();
        body->triggers.clear();
        body->active = body->rigidbody->gameObject().activeInHierarchy();
    }
    // By index: building shapes never adds colliders, but keep the loop safe all the same.
    for (std::size_t i = 0; i < colliders.size(); ++i)
        syncCollider(*colliders[i]);
    // Bodies follow the colliders, because `found`, `triggers` and shapesDirty are complete only
    // once every collider has been through syncCollider.
    for (std::size_t i = 0; i < bodies.size(); ++i)
        syncBody(*bodies[i], step);
    placeFollowers(1.0);
    // Last on purpose: until the bodies have been synced, Bullet may still hold pointers to the
    // replaced shapes.
    retiredShapes.clear();
}

// Removing and adding an object discards its pairs and has them made anew. The -1 masks accept all
// groups, which leaves the decision to PairFilter.
void PhysicsWorld::Impl::readdEverything() {
    matrixChanged = false;
    for (auto& body : bodies) {
        if (body->inWorld) {
            world.removeRigidBody(body->body.get());
            world.addRigidBody(body->body.get(), -1, -1);
        }
    }
    for (auto& record : colliders) {
        if (record->object) {
            world.removeCollisionObject(record->object.get());
            world.addCollisionObject(record->object.get(), -1, -1);
        }
    }
}

void PhysicsWorld::Impl::syncCollider(ColliderRecord& record) {
    Collider& collider = *record.collider;
    GameObject& object = collider.gameObject();
    if (!collider.enabled() || !object.activeInHierarchy()) {
        // Only the change to Out does any work, so a collider that stays disabled costs nothing
        // more and its contacts are forgotten once.
        if (record.mode != ColliderMode::Out) {
            setMode(record, ColliderMode::Out, nullptr);
            contacts.forget(record.serial);
        }
        return;
    }
    BodyRecord* owner = ownerOf(collider);
    const ColliderMode want = collider.isTrigger() ? ColliderMode::Trigger
                              : owner              ? ColliderMode::BodyShape
                                                   : ColliderMode::Static;
    // The layer first: Bullet pairs a new object with its neighbours as soon as it is added,
    // and asks the filter, which reads the layer, then.
    const int layer = object.layer();
    const bool relayered = layer != record.layer;
    record.layer = layer;
    const Vec3 scale = collider.transform().lossyScale();
    // Scale is compared separately from the revision, because it comes from the whole transform
    // chain and can change when a parent is resized.
    const bool rebuilt = record.revision != collider.revision() || scale != record.scale;
    if (rebuilt) {
        record.scale = scale;
        buildShape(record);
    }
    if (want != record.mode || owner != record.body) {
        // A switch between trigger and solid on the same body keeps the episode: the tracker
        // ends it and begins one of the other kind.
        const bool sameOwner = record.mode != ColliderMode::Out && owner == record.body;
        setMode(record, want, owner);
        if (!sameOwner)
            contacts.forget(record.serial);
    } else if ((rebuilt || relayered) && record.object) {
        // Bullet keeps per-pair state for an object's shape, and asks the filter only when a
        // pair is made: a new shape or layer needs a fresh entry.
        world.removeCollisionObject(record.object.get());
        record.object->setCollisionShape(record.shape.get());
        record.object->setContactProcessingThreshold(settings.contactDistance);
        world.addCollisionObject(record.object.get(), -1, -1);
        // Zero never equals a real stamp, so the switch below places the object again.
        record.stamp = 0;
    }
    switch (record.mode) {
        case ColliderMode::Static: {
            const std::uint64_t stamp = placementStamp(collider.transform(), nullptr);
            if (stamp != record.stamp) {
                record.stamp = stamp;
                placeSolo(record);
            }
            break;
        }
        case ColliderMode::Trigger: {
            if (record.body) {
                record.body->triggers.push_back(&record);
                const Transform& bodyTransform = record.body->rigidbody->transform();
                // Recomputed on every sync without a stamp; placeFollowers multiplies it by the
                // body's pose to carry the trigger along.
                record.localToBody = worldPose(bodyTransform).inverse() * shapeWorldPose(record);
            } else {
                const std::uint64_t stamp = placementStamp(collider.transform(), nullptr);
                if (stamp != record.stamp) {
                    record.stamp = stamp;
                    placeSolo(record);
                }
            }
            break;
        }
        case ColliderMode::BodyShape: {
            BodyRecord& body = *record.body;
            body.found.push_back(&record);
            const Transform& bodyTransform = body.rigidbody->transform();
            // The chain stops short of the body's own transform, so moving the body leaves the
            // stamp alone; only a shift of the collider relative to its body counts.
            const std::uint64_t stamp = placementStamp(collider.transform(), &bodyTransform);
            if (rebuilt || relayered || stamp != record.stamp) {
                record.stamp = stamp;
                const btTransform local =
                    worldPose(bodyTransform).inverse() * shapeWorldPose(record);
                // A new stamp alone does not force a rebuild: a transform that was written with
                // the same values gives an equal local pose, and the body's shapes stay as they
                // are.
                if (rebuilt || relayered || !(local == record.localToBody))
                    body.shapesDirty = true;
                record.localToBody = local;
            }
            break;
        }
        case ColliderMode::Out:
            break;
    }
}

// Wakes the non-kinematic bodies whose bounds overlap the object's. Sleeping bodies are not
// simulated, so without this one resting on a removed or moved static would stay hanging where it
// was.
void PhysicsWorld::Impl::wakeAround(const btCollisionObject& object) {
    const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy)
        return;
    struct Waker : btBroadphaseAabbCallback {
        const btCollisionObject* self = nullptr;
        bool process(const btBroadphaseProxy* other) override {
            auto* found = static_cast<btCollisionObject*>(other->m_clientObject);
            const auto* info = static_cast<const ProxyInfo*>(found->getUserPointer());
            // An entry with a collider is a static or a trigger, not a body's main object, and is
            // passed over.
            if (found != self && info && info->body && !info->collider && info->body->body &&
                !info->body->rigidbody->isKinematic())
                info->body->body->activate(true);
            // Returning true keeps the search going through the remaining overlaps.
            return true;
        }
    } waker;
    waker.self = &object;
    broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

// Takes the collider out of its old role and puts it into the new one. Statics and triggers get a
// Bullet object of their own; a body shape gets none, as it lives within its body's shape.
void PhysicsWorld::Impl::setMode(ColliderRecord& record, ColliderMode mode, BodyRecord* body) {
    if (record.object) {
        // Must run before the removal, while the object still has the broadphase bounds used for
        // the search. Triggers hold nothing up, so they wake nobody.
        if (record.object->hasContactResponse())
            wakeAround(*record.object);
        world.removeCollisionObject(record.object.get());
        record.object.reset();
    }
    // The old body is marked here, before record.body is overwritten, so that it drops this shape;
    // the new body is marked at the end.
    if (record.mode == ColliderMode::BodyShape && record.body)
        record.body->shapesDirty = true;
    record.mode = mode;
    record.body = mode == ColliderMode::Out || mode == ColliderMode::Static ? nullptr : body;
    record.proxy.body = record.body;
    // The new object has no placement yet, and clearing the stamp makes syncCollider give it one.
    record.stamp = 0;
    if (mode == ColliderMode::Static || mode == ColliderMode::Trigger) {
        record.object = std::make_unique<btCollisionObject>();
        record.object->setCollisionShape(record.shape.get());
        record.object->setUserPointer(&record.proxy);
        int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        if (mode == ColliderMode::Trigger)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        if (record.body) {
            // Moved by hand every internal step, and always awake so that its bounds follow.
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            record.object->setActivationState(DISABLE_DEACTIVATION);
        } else {
            flags |= btCollisionObject::CF_STATIC_OBJECT;
        }
        record.object->setCollisionFlags(flags);
        record.object->setContactProcessingThreshold(settings.contactDistance);
        world.addCollisionObject(record.object.get(), -1, -1);
    }
    if (mode == ColliderMode::BodyShape && body)
        body->shapesDirty = true;
}

void PhysicsWorld::Impl::buildShape(ColliderRecord& record) {
    Collider& collider = *record.collider;
    // The old shape is parked rather than freed, since a body's shape may still point to it until
    // syncBody has run.
    if (record.shape)
        retiredShapes.push_back(std::move(record.shape));
    if (collider.shape() == Collider::Shape::Sphere) {
        const float radius = static_cast<SphereCollider&>(collider).worldRadius();
        record.shape = std::make_unique<btSphereShape>(radius);
        record.minHalfExtent = radius;
    } else {
        const Vec3 half = static_cast<BoxCollider&>(collider).worldHalfExtents();
        auto box = std::make_unique<btBoxShape>(toBt(half));
        record.minHalfExtent = std::min({half.x, half.y, half.z});
        // The margin lies inside the box's size; it must leave the thinnest wall its core.
        box->setMargin(std::min(settings.collisionMargin, 0.5f * record.minHalfExtent));
        record.shape = std::move(box);
    }
    // childShapesCollide reads this pointer to learn the layer of a compound's child.
    record.shape->setUserPointer(&record.proxy);
    record.revision = collider.revision();
    if (record.object)
        record.object->setCollisionShape(record.shape.get());
}

btTransform PhysicsWorld::Impl::shapeWorldPose(const ColliderRecord& record) const {
    const Transform& t = record.collider->transform();
    return btTransform(toBt(t.rotation()), toBt(t.transformPoint(record.collider->center())));
}

// Moves an object that belongs to no body, and so is not carried by placeFollowers.
void PhysicsWorld::Impl::placeSolo(ColliderRecord& record) {
    if (!record.object)
        return;
    // Bodies resting against it where it was, and where it is now, must feel the move.
    if (record.object->hasContactResponse())
        wakeAround(*record.object);
    record.object->setWorldTransform(shapeWorldPose(record));
    record.object->setInterpolationWorldTransform(record.object->getWorldTransform());
    // Bullet's bounds must be refreshed before the second wake, which searches by them; with the
    // old ones it would look around the former place again.
    world.updateSingleAabb(record.object.get());
    if (record.object->hasContactResponse())
        wakeAround(*record.object);
}

// Sets kinematic bodies at `fraction` of the way from kinematicFrom to kinematicTo, then puts each
// body's triggers at its pose. At 0.5 a body is halfway, its turn blended by slerp; at 1 it has
// arrived.
void PhysicsWorld::Impl::placeFollowers(double fraction) {
    for (auto& body : bodies) {
        if (!body->inWorld)
            continue;
        if (body->rigidbody->isKinematic()) {
            btTransform pose;
            pose.setOrigin(body->kinematicFrom.getOrigin().lerp(body->kinematicTo.getOrigin(),
                                                                static_cast<btScalar>(fraction)));
            pose.setRotation(body->kinematicFrom.getRotation().slerp(
                body->kinematicTo.getRotation(), static_cast<btScalar>(fraction)));
            body->body->setWorldTransform(pose);
        }
        for (ColliderRecord* trigger : body->triggers) {
            if (!trigger->object)
                continue;
            // Runs after the kinematic pose is set, so the trigger uses the new one. A dynamic
            // body's pose is left to Bullet, and its triggers take it as it stands before the
            // coming internal step.
            trigger->object->setWorldTransform(body->body->getWorldTransform() *
                                               trigger->localToBody);
        }
    }
}

}  // namespace engine
