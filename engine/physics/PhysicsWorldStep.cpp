// The world's simulation and notification stages: internal steps, touching pairs, material
// combination and the contact and trigger notifications.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>

namespace engine {

namespace {

// Advances the bodies by one physics step, gathers which colliders touched, and tells the game
// objects about it. simulate opens the contact tracker's step and splits the time into as many
// internal steps as fast continuous bodies need; after each, collectContacts reads Bullet's
// manifolds and records the touching points. notify must come after, since it closes the tracker's
// step and delivers the resulting events to both sides. Meanwhile Bullet calls back into the pair
// filters and the material combiner, which reach collider and body records through the ProxyInfo
// in each object's user pointer.
ProxyInfo* infoOf(const btCollisionObject* object) {
    return object ? static_cast<ProxyInfo*>(object->getUserPointer()) : nullptr;
}

/// Layers a Bullet object stands for: its collider's, or all its body's shapes'.
LayerMask layersOf(const ProxyInfo& info) {
    if (info.collider)
        return Layers::bit(info.collider->layer);
    return info.body ? info.body->layerBits : 0;
}

// Bits of `a` pick the matrix rows to look at, and one row sharing a bit with `b` is enough. With
// layers 2 and 5 in `a`, rows 2 and 5 are tested; an empty mask on either side gives false.
bool anyCollide(const std::array<LayerMask, 32>& matrix, LayerMask a, LayerMask b) {
    for (int i = 0; i < Layers::kCount; ++i) {
        if ((a & Layers::bit(i)) && (matrix[i] & b))
            return true;
    }
    return false;
}

// Bullet calls this as it adds a contact point, for objects flagged CF_CUSTOM_MATERIAL_CALLBACK.
// It overwrites the friction and restitution Bullet worked out with the pair's own combination; if
// either side has no collider record, Bullet's values stay.
bool combineMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* first, int,
                      int firstIndex, const btCollisionObjectWrapper* second, int,
                      int secondIndex) {
    const ColliderRecord* a = colliderAt(first->getCollisionObject(), firstIndex);
    const ColliderRecord* b = colliderAt(second->getCollisionObject(), secondIndex);
    if (!a || !b)
        return false;
    const PhysicMaterial& ma = a->collider->material();
    const PhysicMaterial& mb = b->collider->material();
    point.m_combinedFriction =
        PhysicMaterial::combine(ma.friction, ma.frictionCombine, mb.friction, mb.frictionCombine);
    point.m_combinedRestitution =
        PhysicMaterial::combine(ma.bounciness, ma.bounceCombine, mb.bounciness, mb.bounceCombine);
    return true;
}

/// The collision matrix of the world whose step is running (steps run on one thread, one
/// world at a time).
const std::array<LayerMask, 32>* gSteppingMatrix = nullptr;

/// Whether two shapes of a touching pair, at least one a compound's child, may touch: the
/// broadphase pairs a compound by the union of its children's layers, and a child whose own
/// layer does not collide with the other shape's must not push it (a rod's end stop, which
/// only the walls may feel, passes through a ball).
bool childShapesCollide(const btCollisionShape* first, const btCollisionShape* second) {
    const auto* a = static_cast<const ProxyInfo*>(first ? first->getUserPointer() : nullptr);
    const auto* b = static_cast<const ProxyInfo*>(second ? second->getUserPointer() : nullptr);
    // Whatever cannot be judged here is let through: this check only narrows what the broadphase
    // has already accepted.
    if (!gSteppingMatrix || !a || !b || !a->collider || !b->collider)
        return true;
    const int la = a->collider->layer;
    const int lb = b->collider->layer;
    if (la < 0 || lb < 0)
        return true;
    return ((*gSteppingMatrix)[static_cast<std::size_t>(la)] & Layers::bit(lb)) != 0;
}

}  // namespace

// These hooks are Bullet globals, not members of a world, so they carry no world pointer; the
// child filter therefore learns the current matrix from gSteppingMatrix, which simulate sets.
void PhysicsWorld::Impl::installMaterialCallback() {
    gContactAddedCallback = &combineMaterials;
    gCompoundChildShapePairCallback = &childShapesCollide;
    gCompoundCompoundChildShapePairCallback = &childShapesCollide;
}

// Maps a Bullet object and a child index to the collider touched. An object with its own collider
// answers directly; a body answers from its `shapes`, whose order must therefore match the child
// indices Bullet reports.
ColliderRecord* colliderAt(const btCollisionObject* object, int index) {
    ProxyInfo* info = infoOf(object);
    if (!info)
        return nullptr;
    if (info->collider)
        return info->collider;
    BodyRecord* body = info->body;
    if (!body || body->hollow || body->shapes.empty())
        return nullptr;
    // With a single shape the index is ignored, so even a negative one finds the collider.
    if (body->shapes.size() == 1)
        return body->shapes.front();
    if (index < 0 || static_cast<std::size_t>(index) >= body->shapes.size())
        return nullptr;
    return body->shapes[static_cast<std::size_t>(index)];
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
    const ProxyInfo* ia = infoOf(static_cast<const btCollisionObject*>(a->m_clientObject));
    const ProxyInfo* ib = infoOf(static_cast<const btCollisionObject*>(b->m_clientObject));
    if (!ia || !ib)
        return false;
    // Static against static never needs looking at; nor a body against its own triggers.
    if (!ia->body && !ib->body)
        return false;
    // A body and a trigger it owns share the same body pointer. Two statics, both null, have
    // already been turned away above.
    if (ia->body == ib->body)
        return false;
    // A hollow body's own object pairs with nothing, while a trigger on that body names a collider
    // and so still can.
    if ((!ia->collider && ia->body->hollow) || (!ib->collider && ib->body->hollow))
        return false;
    return anyCollide(*matrix, layersOf(*ia), layersOf(*ib));
}

// --- Simulation -----------------------------------------------------------------------------

int PhysicsWorld::Impl::substepsFor(double step) const {
    const float gravityStep = world.getGravity().length() * static_cast<float>(step);
    int substeps = 1;
    for (const auto& record : bodies) {
        if (!record->inWorld || record->hollow || record->rigidbody->isKinematic() ||
            record->rigidbody->collisionDetection() != CollisionDetection::Continuous ||
            !record->body->isActive() || record->minHalfExtent <= 0.0f)
            continue;
        // Gravity's gain over the whole step is added up front, so a body starting to fall is
        // judged by the speed it may reach.
        const float speed = record->body->getLinearVelocity().length() +
                            (record->rigidbody->useGravity() ? gravityStep : 0.0f);
        const float allowed = settings.maxMotionFraction * record->minHalfExtent;
        const float motion = speed * static_cast<float>(step);
        if (motion > allowed) {
            // With a fraction of 0.5 and a half-extent of 0.25, 0.125 units are allowed; 30
            // units/s over 0.02 s is 0.6, and 0.6 / 0.125 = 4.8 gives 5 substeps. The cap is
            // compared as a float, before the cast, because a huge quotient would not fit an int.
            const float needed = std::ceil(motion / allowed);
            substeps = std::max(substeps, needed >= static_cast<float>(settings.maxSubsteps)
                                              ? settings.maxSubsteps
                                              : static_cast<int>(needed));
        }
    }
    return substeps;
}

void PhysicsWorld::Impl::simulate(double step) {
    const int substeps = substepsFor(step);
    profile.substeps = substeps;
    profile.bulletStep = 0.0;
    const btScalar internalStep = static_cast<btScalar>(step / substeps);
    contacts.beginStep();
    for (int i = 0; i < substeps; ++i) {
        // With four substeps the fractions are 0.25, 0.5, 0.75 and 1, so kinematic bodies sweep to
        // their target instead of jumping there in the first substep.
        placeFollowers(static_cast<double>(i + 1) / substeps);
        for (auto& record : bodies) {
            // Kept from before the solver runs, because by the time contacts are collected the
            // impact has already changed the velocities.
            if (record->inWorld)
                record->stepStartVelocity = record->body->getLinearVelocity();
        }
        const auto begin = std::chrono::steady_clock::now();
        gSteppingMatrix = &matrix;
        // A maximum of 0 makes Bullet take exactly one step of the given length, with no
        // accumulator or fixed-step splitting of its own.
        world.stepSimulation(internalStep, 0);
        gSteppingMatrix = nullptr;
        profile.bulletStep +=
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                .count();
        // Collected inside the loop, so that a touch that begins and ends between two substeps is
        // still recorded.
        collectContacts();
    }
}

void PhysicsWorld::Impl::collectContacts() {
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
        const int count = manifold->getNumContacts();
        if (count == 0)
            continue;
        const btCollisionObject* first = manifold->getBody0();
        const btCollisionObject* second = manifold->getBody1();
        const ProxyInfo* infoFirst = infoOf(first);
        const ProxyInfo* infoSecond = infoOf(second);
        if (!infoFirst || !infoSecond)
            continue;
        // A static has no body and counts as standing still. The difference is the first object's
        // velocity as seen from the second.
        const btVector3 velocityFirst =
            infoFirst->body ? infoFirst->body->stepStartVelocity : btVector3(0, 0, 0);
        const btVector3 velocitySecond =
            infoSecond->body ? infoSecond->body->stepStartVelocity : btVector3(0, 0, 0);
        const Vec3 relative = toVec(velocityFirst - velocitySecond);
        for (int p = 0; p < count; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // Manifolds also keep points that are still apart; only those within contactDistance
            // count as touching.
            if (point.getDistance() > settings.contactDistance)
                continue;
            const ColliderRecord* a = colliderAt(first, point.m_index0);
            const ColliderRecord* b = colliderAt(second, point.m_index1);
            if (!a || !b || a->mode == ColliderMode::Out || b->mode == ColliderMode::Out)
                continue;
            // A compound's shapes are paired by the union of their layers; each touching pair
            // of colliders is told only when its own layers collide.
            if (a->layer < 0 || b->layer < 0 ||
                !(matrix[static_cast<std::size_t>(a->layer)] & Layers::bit(b->layer)))
                continue;
            // One trigger is enough to make the touch a trigger touch, even when the other side is
            // solid.
            const bool trigger =
                a->mode == ColliderMode::Trigger || b->mode == ColliderMode::Trigger;
            ContactPoint contact;
            contact.point =
                toVec((point.getPositionWorldOnA() + point.getPositionWorldOnB()) * 0.5f);
            contact.normal = toVec(point.m_normalWorldOnB);
            contact.separation = point.getDistance();
            contacts.record(a->serial, b->serial, trigger, relative, contact);
        }
    }
}

// --- Notifications --------------------------------------------------------------------------

namespace {

// A collider that belongs to a body reports to the rigidbody's object, which may be a parent of
// its own; a collider without one reports to its own object.
GameObject& receiverOf(const ColliderRecord& record) {
    return record.body ? record.body->rigidbody->gameObject() : record.collider->gameObject();
}

/// Fills `collision` for `self` touching `other`: one Collision is filled again for every
/// notification, so that its points and layer name reuse their storage.
void fillCollision(Collision& collision, Scene& scene, const ColliderRecord& self,
                   const ColliderRecord& other, const TouchPair& pair, bool selfIsFirst) {
    collision.collider = other.collider;
    collision.gameObject = &other.collider->gameObject();
    collision.rigidbody = other.body ? other.body->rigidbody : nullptr;
    collision.thisCollider = self.collider;
    collision.layer = other.collider->gameObject().layer();
    collision.layerName = scene.layers().name(collision.layer);
    collision.relativeVelocity = selfIsFirst ? pair.relativeVelocity : -pair.relativeVelocity;
    collision.contacts.assign(pair.points.begin(),
                              pair.points.begin() + static_cast<std::ptrdiff_t>(pair.pointCount));
    if (!selfIsFirst) {
        for (ContactPoint& point : collision.contacts)
            point.normal = -point.normal;
    }
}

// Calls the handler for `kind` on each of the receiver's components, and returns whether the
// receiver was eligible, not whether any component reacted. Inactive objects and those marked for
// destruction hear nothing.
bool deliver(GameObject& receiver, ContactEventKind kind, const Collision& collision) {
    if (!receiver.activeInHierarchy() || receiver.markedForDestruction())
        return false;
    // By index: a handler may add components, or take its object out of the world.
    for (std::size_t i = 0; i < receiver.components().size(); ++i) {
        // Asked before each component, since the previous handler may have destroyed the receiver.
        if (receiver.destroyed())
            return true;
        Component& component = *receiver.components()[i];
        switch (kind) {
            case ContactEventKind::Enter:
                component.onCollisionEnter(collision);
                break;
            case ContactEventKind::Exit:
                component.onCollisionExit(collision);
                break;
            case ContactEventKind::TriggerEnter:
                component.onTriggerEnter(*collision.collider);
                break;
        }
    }
    return true;
}

}  // namespace

void PhysicsWorld::Impl::notify() {
    // The tracker's list stays as it is until the next step's endStep, whatever the handlers
    // do (a collider that leaves is forgotten from its episodes, not from this list).
    const std::vector<ContactEvent>& events = contacts.endStep();
    profile.notifications = 0;
    for (const ContactEvent& event : events) {
        // Looked up afresh for each side: a handler may have removed either collider.
        for (int side = 0; side < 2; ++side) {
            const ColliderRecord* first = find(event.pair.a);
            const ColliderRecord* second = find(event.pair.b);
            if (!first || !second)
                break;
            const ColliderRecord& self = side == 0 ? *first : *second;
            const ColliderRecord& other = side == 0 ? *second : *first;
            fillCollision(collision, scene, self, other, event.pair, side == 0);
            if (deliver(receiverOf(self), event.kind, collision))
                ++profile.notifications;
        }
    }
}

}  // namespace engine
