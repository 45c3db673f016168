#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsWorldImpl.h"

namespace engine {

// --- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::physicsStep(double step) {
    if (!(step > 0.0))
        return;
    // A caller that steps the world by hand and skips deliverContacts still hears every step's
    // contacts, in order.
    deliverContacts();
    using Clock = std::chrono::steady_clock;
    auto micros = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::micro>(to - from).count();
    };
    PhysicsProfile& profile = impl_->profile;
    const Clock::time_point begin = Clock::now();
    impl_->syncIn(step);
    const Clock::time_point synced = Clock::now();
    impl_->simulate(step);
    const Clock::time_point simulated = Clock::now();
    impl_->syncOut();
    const Clock::time_point written = Clock::now();
    impl_->contactsToTell = true;
    profile.syncIn = micros(begin, synced);
    profile.simulate = micros(synced, simulated);
    profile.syncOut = micros(simulated, written);
    profile.notify = 0.0;
}

void PhysicsWorld::deliverContacts() {
    if (!impl_->contactsToTell)
        return;
    impl_->contactsToTell = false;
    const auto begin = std::chrono::steady_clock::now();
    impl_->notify();
    impl_->profile.notify =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
}

void PhysicsWorld::sceneUnloaded() {
    if (!impl_->colliders.empty() || !impl_->bodies.empty())
        return;  // something that survives loads is simulated: its world stays
    const PhysicsSettings settings = impl_->settings;
    const Vec3 kept = gravity();
    impl_ = std::make_unique<Impl>(impl_->scene);
    setSettings(settings);
    impl_->world.setGravity(toBt(kept));
}

const PhysicsProfile& PhysicsWorld::profile() const {
    return impl_->profile;
}

Vec3 PhysicsWorld::gravity() const {
    return toVec(impl_->world.getGravity());
}

void PhysicsWorld::setGravity(Vec3 gravity) {
    // Bodies that ignore gravity keep their own zero: Bullet leaves them alone when they carry
    // BT_DISABLE_WORLD_GRAVITY.
    impl_->world.setGravity(toBt(gravity));
    for (auto& record : impl_->bodies) {
        if (record->body)
            record->body->activate(true);
    }
}

const PhysicsSettings& PhysicsWorld::settings() const {
    return impl_->settings;
}

void PhysicsWorld::setSettings(const PhysicsSettings& settings) {
    impl_->settings = settings;
    impl_->settings.maxSubsteps = std::max(1, settings.maxSubsteps);
    impl_->world.getSolverInfo().m_restitutionVelocityThreshold = settings.bounceThreshold;
    // Every shape and body is rebuilt with the new margins and thresholds at the next sync.
    for (auto& record : impl_->colliders)
        record->revision = ~0u;
    for (auto& record : impl_->bodies)
        record->tuningDirty = true;
}

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount)
        return;
    auto set = [&](int row, int column) {
        if (collide)
            impl_->matrix[row] |= Layers::bit(column);
        else
            impl_->matrix[row] &= ~Layers::bit(column);
    };
    set(a, b);
    set(b, a);
    // Bullet asks the filter only when a pair is made: pairs are looked for again at the next
    // sync.
    impl_->matrixChanged = true;
}

void PhysicsWorld::setLayerCollision(std::string_view a, std::string_view b, bool collide) {
    const int ia = impl_->scene.layers().index(a);
    const int ib = impl_->scene.layers().index(b);
    if (ia < 0 || ib < 0) {
        impl_->scene.log().error("physics: unknown layer in the collision matrix: '" +
                                 std::string(ia < 0 ? a : b) + "'");
        return;
    }
    setLayerCollision(ia, ib, collide);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a >= Layers::kCount || b < 0 || b >= Layers::kCount)
        return false;
    return (impl_->matrix[a] & Layers::bit(b)) != 0;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                                LayerMask mask, TriggerHits triggers) {
    return impl_->raycast(origin, direction, maxDistance, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::raycast(const Ray& ray, float maxDistance, LayerMask mask,
                                                TriggerHits triggers) {
    return impl_->raycast(ray.origin, ray.direction, maxDistance, mask, triggers);
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                                 LayerMask mask, TriggerHits triggers) {
    return impl_->raycastAll(origin, direction, maxDistance, mask, triggers);
}

void PhysicsWorld::sendTriggerEnter(GameObject& target, Collider& other) {
    bool received = false;
    // By index: a handler may add components to its object.
    for (std::size_t i = 0; i < target.components().size(); ++i) {
        Component& component = *target.components()[i];
        if (!component.handlesTriggerEnter())
            continue;
        received = true;
        component.onTriggerEnter(other);
    }
    if (!received)
        target.scene().log().error("SendMessage OnTriggerEnter has no receiver!");
}

void PhysicsWorld::add(Collider& collider) {
    impl_->addCollider(collider);
    collider.world_ = this;
}

void PhysicsWorld::remove(Collider& collider) {
    impl_->removeCollider(collider);
    collider.world_ = nullptr;
}

void PhysicsWorld::add(Rigidbody& body) {
    impl_->addBody(body);
    body.world_ = this;
}

void PhysicsWorld::remove(Rigidbody& body) {
    impl_->removeBody(body);
    body.world_ = nullptr;
    body.record_ = nullptr;
}

int PhysicsWorld::simulatedObjectCount() const {
    return impl_->world.getNumCollisionObjects();
}

// --- Impl: construction and registration ------------------------------------------------------

namespace {

/// Bullet keeps pools for contact manifolds and pair algorithms, sized by default for 4,096
/// of each (about 4.4 MB, all touched when the pools are made). A game table has a few dozen
/// objects; pairs beyond the pools come from the heap, as Bullet does when a pool runs out.
btDefaultCollisionConstructionInfo poolsForATable() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

PhysicsWorld::Impl::Impl(Scene& owner)
    : scene(owner),
      configuration(poolsForATable()),
      dispatcher(&configuration),
      world(&dispatcher, &broadphase, &solver, &configuration) {
    matrix.fill(kAllLayers);
    world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
    filter.matrix = &matrix;
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    // Every Bullet object is made by this world and moved through it: bounds are updated where
    // they change, not for every object on every step.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_restitutionVelocityThreshold = settings.bounceThreshold;
    world.getDispatchInfo().m_useContinuous = true;
    // Bullet's default keeps contact points only within a fiftieth of each shape's size: for a
    // 0.02 ball that is 0.0004, so a touch would break at every small hop. Points are kept up
    // to Bullet's fixed breaking distance instead, and counted as touching within
    // contactDistance.
    dispatcher.setDispatcherFlags(
        dispatcher.getDispatcherFlags() &
        ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
    installMaterialCallback();
}

PhysicsWorld::Impl::~Impl() {
    for (auto& record : bodies) {
        if (record->inWorld)
            world.removeRigidBody(record->body.get());
        record->rigidbody->record_ = nullptr;
        record->rigidbody->world_ = nullptr;
    }
    for (auto& record : colliders) {
        if (record->object)
            world.removeCollisionObject(record->object.get());
        record->collider->world_ = nullptr;
    }
}

void PhysicsWorld::Impl::addCollider(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    record->collider = &collider;
    record->serial = nextSerial++;
    record->proxy.collider = record.get();
    bySerial[record->serial] = record.get();
    colliders.push_back(std::move(record));
}

void PhysicsWorld::Impl::removeCollider(Collider& collider) {
    auto it = std::find_if(colliders.begin(), colliders.end(),
                           [&](const auto& r) { return r->collider == &collider; });
    if (it == colliders.end())
        return;
    ColliderRecord& record = **it;
    setMode(record, ColliderMode::Out, nullptr);
    contacts.forget(record.serial);
    if (record.shape)
        retiredShapes.push_back(std::move(record.shape));
    bySerial.erase(record.serial);
    colliders.erase(it);
}

void PhysicsWorld::Impl::addBody(Rigidbody& rigidbody) {
    auto record = std::make_unique<BodyRecord>();
    record->rigidbody = &rigidbody;
    record->serial = nextSerial++;
    record->proxy.body = record.get();
    rigidbody.record_ = record.get();
    bodyByObject.emplace(&rigidbody.gameObject(), record.get());
    bodies.push_back(std::move(record));
}

void PhysicsWorld::Impl::removeBody(Rigidbody& rigidbody) {
    auto it = std::find_if(bodies.begin(), bodies.end(),
                           [&](const auto& r) { return r->rigidbody == &rigidbody; });
    if (it == bodies.end())
        return;
    BodyRecord& record = **it;
    // Its colliders leave with it; at the next sync they find the next body up, or go static.
    for (auto& collider : colliders) {
        if (collider->body == &record) {
            setMode(*collider, ColliderMode::Out, nullptr);
            contacts.forget(collider->serial);
        }
    }
    removeFromWorld(record);
    if (record.compound)
        retiredShapes.push_back(std::move(record.compound));
    auto owner = bodyByObject.find(&rigidbody.gameObject());
    if (owner != bodyByObject.end() && owner->second == &record) {
        bodyByObject.erase(owner);
        // Another body on the same object takes its place.
        for (auto& other : bodies) {
            if (other.get() != &record &&
                &other->rigidbody->gameObject() == &rigidbody.gameObject()) {
                bodyByObject.emplace(&rigidbody.gameObject(), other.get());
                break;
            }
        }
    }
    bodies.erase(it);
}

ColliderRecord* PhysicsWorld::Impl::find(std::uint64_t serial) const {
    auto it = bySerial.find(serial);
    return it == bySerial.end() ? nullptr : it->second;
}

BodyRecord* PhysicsWorld::Impl::ownerOf(const Collider& collider) const {
    for (const Transform* t = &collider.transform(); t; t = t->parent()) {
        auto it = bodyByObject.find(&t->gameObject());
        if (it != bodyByObject.end())
            return it->second;
    }
    return nullptr;
}

}  // namespace engine
