// The world's sync stages for bodies: shapes, tuning and placements brought into Bullet before a
// step, and poses written back to the objects after it.

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Time.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace engine {

namespace {

/// Radius of a hollow body's stand-in shape, world units; it never touches anything.
constexpr float kPlaceholderRadius = 0.001f;

bool isIdentity(const btTransform& pose) {
    const btQuaternion q = pose.getRotation();
    // The offset must be under 1e-7 units. The quaternion's w is compared by absolute value
    // because q and -q are the same rotation.
    return pose.getOrigin().length2() < 1e-14f && std::fabs(std::fabs(q.w()) - 1.0f) < 1e-7f;
}

/// Bullet's damping keeps (1 - d)^t of the speed after t seconds; ours divides it by
/// (1 + drag × step) every fixed step.
btScalar bulletDamping(float drag) {
    const double step = Time::kFixedStep;
    // Solves (1 - d) = (1 + drag × step)^(-1/step), the share of speed left after one second. With
    // drag 1 and a step of 0.02, 1.02^-50 keeps about 0.37, so d is about 0.63.
    const double kept = portable::pow(1.0 + drag * step, -1.0 / step);
    return static_cast<btScalar>(std::clamp(1.0 - kept, 0.0, 1.0));
}

}  // namespace

// --- Bodies ---------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncBody(BodyRecord& record, double step) {
    Rigidbody& rigidbody = *record.rigidbody;
    // An inactive body leaves the world but keeps its btRigidBody. Returning here also leaves its
    // pending moves and velocity changes in the record.
    if (!record.active) {
        removeFromWorld(record);
        return;
    }
    // The constructor needs a shape, so the body starts on the placeholder; marking the shapes
    // dirty makes the rebuild below choose the real one.
    if (!record.body) {
        record.placeholder = std::make_unique<btSphereShape>(kPlaceholderRadius);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, record.placeholder.get());
        record.body = std::make_unique<btRigidBody>(info);
        record.body->setUserPointer(&record.proxy);
        record.shapesDirty = true;
    }
    if (record.found != record.shapes)
        record.shapesDirty = true;
    // Shape comes before tuning, and tuning before adding: a rebuild marks the tuning dirty, since
    // inertia and sweeping depend on the shape, and takes the body out of the world, so that
    // addToWorld puts it back below.
    if (record.shapesDirty)
        rebuildBodyShape(record);
    if (record.tuningDirty || rigidbody.isKinematic() != record.addedKinematic)
        applyTuning(record);
    btRigidBody& body = *record.body;
    if (!record.inWorld) {
        addToWorld(record);
    } else {
        // syncOut renews the stamp after writing a pose, so a difference here means that something
        // other than the simulation moved the object.
        const std::uint64_t stamp = placementStamp(rigidbody.transform(), nullptr);
        if (stamp != record.stamp) {
            // Placed directly (or through a parent): the object's pose is the truth.
            record.stamp = stamp;
            const btTransform pose = worldPose(rigidbody.transform());
            if (rigidbody.isKinematic()) {
                // kinematicFrom is left at the pose where the last step ended, so that the two
                // poses span the coming motion.
                record.kinematicTo = pose;
                body.setWorldTransform(pose);
            } else if (!(pose == body.getWorldTransform())) {
                // An unchanged pose is skipped so that it does not wake a sleeping body. A real
                // move must wake it, or it would stay asleep at its new place.
                body.setWorldTransform(pose);
                body.setInterpolationWorldTransform(pose);
                body.activate(true);
            }
        }
    }
    // A sync without a step stops here, keeping the requests below for the next real step.
    if (step <= 0.0)
        return;
    // What was asked for "at the next step".
    if (record.movePosition || record.moveRotation) {
        // Starts from the latest pose, including any placement taken in above, so that a request
        // for position alone keeps the rotation and the other way round.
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
        // Zero changes are skipped to let a sleeping body sleep on. For a kinematic body the
        // changes are dropped by the clearing below.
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
    // Must come first: removal reads the old hollow flag to decide whether to wake the neighbours,
    // and Bullet should still see the old shape.
    removeFromWorld(record);
    record.shapes = record.found;
    record.shapesDirty = false;
    record.tuningDirty = true;
    record.minHalfExtent = 0.0f;
    record.layerBits = 0;
    // The body still points at the old compound until setCollisionShape below, so it is handed to
    // retiredShapes instead of being destroyed here.
    if (record.compound)
        retiredShapes.push_back(std::move(record.compound));
    record.hollow = record.shapes.empty();
    if (record.hollow) {
        record.body->setCollisionShape(record.placeholder.get());
        return;
    }
    record.minHalfExtent = record.shapes.front()->minHalfExtent;
    for (ColliderRecord* shape : record.shapes) {
        // The thinnest shape sets the limit for sweeping and substeps: half extents of 0.5 and 0.1
        // give 0.1.
        record.minHalfExtent = std::min(record.minHalfExtent, shape->minHalfExtent);
        record.layerBits |= Layers::bit(shape->layer);
    }
    // A lone shape with an offset still needs a compound, because the bare shape has nowhere to
    // hold localToBody.
    if (record.shapes.size() == 1 && isIdentity(record.shapes.front()->localToBody)) {
        // Bullet's fast path: the body is the shape itself (and convex bodies get swept).
        record.body->setCollisionShape(record.shapes.front()->shape.get());
        return;
    }
    // The compound gets a bounding-volume tree only from nine shapes up.
    record.compound = std::make_unique<btCompoundShape>(record.shapes.size() > 8);
    // Children go in in the order of record.shapes, because colliderAt uses Bullet's child index
    // directly as an index into that list.
    for (ColliderRecord* shape : record.shapes)
        record.compound->addChildShape(shape->localToBody, shape->shape.get());
    record.body->setCollisionShape(record.compound.get());
}

void PhysicsWorld::Impl::applyTuning(BodyRecord& record) {
    Rigidbody& rigidbody = *record.rigidbody;
    btRigidBody& body = *record.body;
    const bool kinematic = rigidbody.isKinematic();
    // Bullet sorts bodies by kind when they are added, so a switch takes the body out before its
    // flags change; syncBody then adds it again.
    if (kinematic != record.addedKinematic)
        removeFromWorld(record);
    record.tuningDirty = false;

    // Bullet calls combineMaterials only for contacts where an object carries the custom material
    // flag.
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
        // activate() cannot leave DISABLE_DEACTIVATION, so a body that was kinematic has to be
        // forced out of it or it would never sleep.
        if (body.getActivationState() == DISABLE_DEACTIVATION)
            body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.setAngularFactor(rigidbody.freezeRotation() ? 0.0f : 1.0f);
    body.updateInertiaTensor();
    body.setDamping(bulletDamping(rigidbody.drag()), bulletDamping(rigidbody.angularDrag()));
    body.setSleepingThresholds(settings.sleepLinearSpeed, settings.sleepAngularSpeed);
    if (rigidbody.useGravity() && !kinematic) {
        // The flag decides whether the world may overwrite this body's gravity, both when the body
        // is added and when the world's gravity changes.
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world.getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    if (!kinematic && !record.hollow && record.minHalfExtent > 0.0f &&
        rigidbody.collisionDetection() == CollisionDetection::Continuous) {
        // Bullet sweeps the body only when it moves farther than this in one internal step.
        body.setCcdMotionThreshold(record.minHalfExtent);
        body.setCcdSweptSphereRadius(settings.ccdSweptFraction * record.minHalfExtent);
    } else {
        // A zero threshold turns sweeping off, whatever swept radius is left from before.
        body.setCcdMotionThreshold(0.0f);
    }
}

void PhysicsWorld::Impl::addToWorld(BodyRecord& record) {
    Rigidbody& rigidbody = *record.rigidbody;
    btRigidBody& body = *record.body;
    const btTransform pose = worldPose(rigidbody.transform());
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    // Both ends start at the same pose, so a body just added has no leftover kinematic motion.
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
    // All group and mask bits are set, leaving the choice of pairs to PairFilter, which goes by
    // layers.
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
    // Neighbours are woken while the body is still in the world; sleepers resting on it would
    // otherwise hang in the air.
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
        // The object drives a kinematic body, so nothing is written back; the step's target
        // becomes the next step's start.
        if (record->rigidbody->isKinematic()) {
            record->kinematicFrom = record->kinematicTo;
            continue;
        }
        if (!body.isActive())
            continue;
        Transform& transform = record->rigidbody->transform();
        const btTransform& pose = body.getWorldTransform();
        transform.setPositionAndRotation(toVec(pose.getOrigin()), toQuat(pose.getRotation()));
        // Without a fresh stamp the next syncBody would take this write for an outside placement.
        record->stamp = placementStamp(transform, nullptr);
    }
    // The argument is the fraction of the step completed: simulate passes 1/3, 2/3 and 1 for three
    // substeps.
    placeFollowers(1.0);
}

}  // namespace engine
