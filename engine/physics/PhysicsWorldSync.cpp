// The world's sync stages: bringing colliders, bodies and placements into Bullet before a step,
// and writing the bodies' poses back to their objects after it.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/physics/SphereCollider.h"

namespace engine {

namespace {

/// Radius of a hollow body's stand-in shape, world units; it never touches anything.
constexpr float kPlaceholderRadius = 0.001f;

btTransform worldPose(const Transform& t) {
    return btTransform(toBt(t.rotation()), toBt(t.position()));
}

bool isIdentity(const btTransform& pose) {
    const btQuaternion q = pose.getRotation();
    return pose.getOrigin().length2() < 1e-14f && std::fabs(std::fabs(q.w()) - 1.0f) < 1e-7f;
}

/// Bullet's damping keeps (1 - d)^t of the speed after t seconds; ours divides it by
/// (1 + drag × step) every fixed step.
btScalar bulletDamping(float drag) {
    const double step = Time::kFixedStep;
    const double kept = std::pow(1.0 + drag * step, -1.0 / step);
    return static_cast<btScalar>(std::clamp(1.0 - kept, 0.0, 1.0));
}

}  // namespace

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
    for (std::size_t i = 0; i < bodies.size(); ++i)
        syncBody(*bodies[i], step);
    placeFollowers(1.0);
    retiredShapes.clear();
}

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
            const std::uint64_t stamp = placementStamp(collider.transform(), &bodyTransform);
            if (rebuilt || relayered || stamp != record.stamp) {
                record.stamp = stamp;
                const btTransform local =
                    worldPose(bodyTransform).inverse() * shapeWorldPose(record);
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

void PhysicsWorld::Impl::wakeAround(const btCollisionObject& object) {
    const btBroadphaseProxy* proxy = object.getBroadphaseHandle();
    if (!proxy)
        return;
    struct Waker : btBroadphaseAabbCallback {
        const btCollisionObject* self = nullptr;
        bool process(const btBroadphaseProxy* other) override {
            auto* found = static_cast<btCollisionObject*>(other->m_clientObject);
            const auto* info = static_cast<const ProxyInfo*>(found->getUserPointer());
            if (found != self && info && info->body && !info->collider && info->body->body &&
                !info->body->rigidbody->isKinematic())
                info->body->body->activate(true);
            return true;
        }
    } waker;
    waker.self = &object;
    broadphase.aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, waker);
}

void PhysicsWorld::Impl::setMode(ColliderRecord& record, ColliderMode mode, BodyRecord* body) {
    if (record.object) {
        if (record.object->hasContactResponse())
            wakeAround(*record.object);
        world.removeCollisionObject(record.object.get());
        record.object.reset();
    }
    if (record.mode == ColliderMode::BodyShape && record.body)
        record.body->shapesDirty = true;
    record.mode = mode;
    record.body = mode == ColliderMode::Out || mode == ColliderMode::Static ? nullptr : body;
    record.proxy.body = record.body;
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
    record.shape->setUserPointer(&record.proxy);
    record.revision = collider.revision();
    if (record.object)
        record.object->setCollisionShape(record.shape.get());
}

btTransform PhysicsWorld::Impl::shapeWorldPose(const ColliderRecord& record) const {
    const Transform& t = record.collider->transform();
    return btTransform(toBt(t.rotation()), toBt(t.transformPoint(record.collider->center())));
}

void PhysicsWorld::Impl::placeSolo(ColliderRecord& record) {
    if (!record.object)
        return;
    // Bodies resting against it where it was, and where it is now, must feel the move.
    if (record.object->hasContactResponse())
        wakeAround(*record.object);
    record.object->setWorldTransform(shapeWorldPose(record));
    record.object->setInterpolationWorldTransform(record.object->getWorldTransform());
    world.updateSingleAabb(record.object.get());
    if (record.object->hasContactResponse())
        wakeAround(*record.object);
}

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
            trigger->object->setWorldTransform(body->body->getWorldTransform() *
                                               trigger->localToBody);
        }
    }
}

// --- Bodies ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncBody(BodyRecord& record, double step) {
    Rigidbody& rigidbody = *record.rigidbody;
    if (!record.active) {
        removeFromWorld(record);
        return;
    }
    if (!record.body) {
        record.placeholder = std::make_unique<btSphereShape>(kPlaceholderRadius);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, record.placeholder.get());
        record.body = std::make_unique<btRigidBody>(info);
        record.body->setUserPointer(&record.proxy);
        record.shapesDirty = true;
    }
    if (record.found != record.shapes)
        record.shapesDirty = true;
    if (record.shapesDirty)
        rebuildBodyShape(record);
    if (record.tuningDirty || rigidbody.isKinematic() != record.addedKinematic)
        applyTuning(record);
    btRigidBody& body = *record.body;
    if (!record.inWorld) {
        addToWorld(record);
    } else {
        const std::uint64_t stamp = placementStamp(rigidbody.transform(), nullptr);
        if (stamp != record.stamp) {
            // Placed directly (or through a parent): the object's pose is the truth.
            record.stamp = stamp;
            const btTransform pose = worldPose(rigidbody.transform());
            if (rigidbody.isKinematic()) {
                record.kinematicTo = pose;
                body.setWorldTransform(pose);
            } else if (!(pose == body.getWorldTransform())) {
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
            }
        }
    }
    if (step <= 0.0)
        return;
    // What was asked for "at the next step".
    if (record.movePosition || record.moveRotation) {
        btTransform pose = rigidbody.isKinematic() ? record.kinematicTo : body.getWorldTransform();
        if (record.movePosition)
            pose.setOrigin(toBt(*record.movePosition));
        if (record.moveRotation)
            pose.setRotation(toBt(*record.moveRotation));
        record.movePosition.reset();
        record.moveRotation.reset();
        if (rigidbody.isKinematic()) {
            record.kinematicTo = pose;
        } else {
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
        }
    }
    if (!rigidbody.isKinematic()) {
        if (!record.pendingDeltaV.isZero() || !record.pendingDeltaW.isZero()) {
            body.setLinearVelocity(body.getLinearVelocity() + record.pendingDeltaV);
            body.setAngularVelocity(body.getAngularVelocity() + record.pendingDeltaW);
            body.activate(true);
        }
    }
    record.pendingDeltaV.setZero();
    record.pendingDeltaW.setZero();
}

void PhysicsWorld::Impl::rebuildBodyShape(BodyRecord& record) {
    removeFromWorld(record);
    record.shapes = record.found;
    record.shapesDirty = false;
    record.tuningDirty = true;
    record.minHalfExtent = 0.0f;
    record.layerBits = 0;
    if (record.compound)
        retiredShapes.push_back(std::move(record.compound));
    record.hollow = record.shapes.empty();
    if (record.hollow) {
        record.body->setCollisionShape(record.placeholder.get());
        return;
    }
    record.minHalfExtent = record.shapes.front()->minHalfExtent;
    for (ColliderRecord* shape : record.shapes) {
        record.minHalfExtent = std::min(record.minHalfExtent, shape->minHalfExtent);
        record.layerBits |= Layers::bit(shape->layer);
    }
    if (record.shapes.size() == 1 && isIdentity(record.shapes.front()->localToBody)) {
        // Bullet's fast path: the body is the shape itself (and convex bodies get swept).
        record.body->setCollisionShape(record.shapes.front()->shape.get());
        return;
    }
    record.compound = std::make_unique<btCompoundShape>(record.shapes.size() > 8);
    for (ColliderRecord* shape : record.shapes)
        record.compound->addChildShape(shape->localToBody, shape->shape.get());
    record.body->setCollisionShape(record.compound.get());
}

void PhysicsWorld::Impl::applyTuning(BodyRecord& record) {
    Rigidbody& rigidbody = *record.rigidbody;
    btRigidBody& body = *record.body;
    const bool kinematic = rigidbody.isKinematic();
    if (kinematic != record.addedKinematic)
        removeFromWorld(record);
    record.tuningDirty = false;

    int flags = body.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    flags &= ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (kinematic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (record.hollow)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    body.setContactProcessingThreshold(settings.contactDistance);

    if (kinematic) {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.forceActivationState(DISABLE_DEACTIVATION);
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        body.getCollisionShape()->calculateLocalInertia(rigidbody.mass(), inertia);
        body.setMassProps(rigidbody.mass(), inertia);
        if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.setAngularFactor(rigidbody.freezeRotation() ? 0.0f : 1.0f);
    body.updateInertiaTensor();
    body.setDamping(bulletDamping(rigidbody.drag()), bulletDamping(rigidbody.angularDrag()));
    body.setSleepingThresholds(settings.sleepLinearSpeed, settings.sleepAngularSpeed);
    if (rigidbody.useGravity() && !kinematic) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    if (!kinematic && !record.hollow && record.minHalfExtent > 0.0f) {
        body.setCcdMotionThreshold(record.minHalfExtent);
        body.setCcdSweptSphereRadius(settings.ccdSweptFraction * record.minHalfExtent);
    } else {
        body.setCcdMotionThreshold(0.0f);
    }
}

void PhysicsWorld::Impl::addToWorld(BodyRecord& record) {
    Rigidbody& rigidbody = *record.rigidbody;
    btRigidBody& body = *record.body;
    const btTransform pose = worldPose(rigidbody.transform());
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    record.kinematicFrom = pose;
    record.kinematicTo = pose;
    if (!rigidbody.isKinematic()) {
        // Motion asked for before the body existed.
        if (rigidbody.pendingVelocity_ != Vec3(0.0f))
            body.setLinearVelocity(toBt(rigidbody.pendingVelocity_));
        if (rigidbody.pendingAngularVelocity_ != Vec3(0.0f))
            body.setAngularVelocity(toBt(rigidbody.pendingAngularVelocity_));
        body.setInterpolationLinearVelocity(body.getLinearVelocity());
        body.setInterpolationAngularVelocity(body.getAngularVelocity());
    }
    rigidbody.pendingVelocity_ = Vec3(0.0f);
    rigidbody.pendingAngularVelocity_ = Vec3(0.0f);
    world.addRigidBody(&body, -1, -1);
    // addRigidBody gives bodies the world's gravity; ours may ignore it.
    if (!rigidbody.useGravity() || rigidbody.isKinematic())
        body.setGravity(btVector3(0, 0, 0));
    record.inWorld = true;
    record.addedKinematic = rigidbody.isKinematic();
    record.stamp = placementStamp(rigidbody.transform(), nullptr);
}

void PhysicsWorld::Impl::removeFromWorld(BodyRecord& record) {
    if (!record.inWorld)
        return;
    if (!record.hollow)
        wakeAround(*record.body);
    world.removeRigidBody(record.body.get());
    record.inWorld = false;
    record.stamp = 0;
}

// --- Sync out -------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncOut() {
    for (auto& record : bodies) {
        if (!record->inWorld)
            continue;
        btRigidBody& body = *record->body;
        if (record->rigidbody->isKinematic()) {
            record->kinematicFrom = record->kinematicTo;
            continue;
        }
        if (!body.isActive())
            continue;
        Transform& transform = record->rigidbody->transform();
        const btTransform& pose = body.getWorldTransform();
        transform.setPositionAndRotation(toVec(pose.getOrigin()), toQuat(pose.getRotation()));
        record->stamp = placementStamp(transform, nullptr);
    }
    placeFollowers(1.0);
}

}  // namespace engine
