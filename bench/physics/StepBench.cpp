// The cost of one fixed step (0.02 s) of a walled table with N balls rolling and bouncing:
// through the engine's PhysicsWorld (sync in, simulate, sync out, contacts and notifications)
// and the same world built and stepped with Bullet directly, with the same shapes, margins,
// thresholds, materials and internal steps. Each measured run starts from a fresh table,
// settles for a few steps and then times kMeasuredSteps steps; the figure is per step.
//
// Run pinned to one core, release build: taskset -c 5 build/<dir>/bench/physics/bench_physics
//
// bench_physics_debian is this file again with Bullet stepped directly only, linked to Debian's
// own libbullet instead of the Bullet the game builds (scripts/bullet-build):
// bench/physics/compare-bullet runs the two in turns and gives the ratio of their costs.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <type_traits>
#include <vector>

#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#ifndef VOLANDRA_BENCH_DEBIAN_BULLET
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#endif

namespace {

// Builds the same table twice over, once as engine objects and once as raw Bullet bodies, and
// times a fixed step of each so that the difference is the engine's own cost. layoutFor and
// boxesFor supply the geometry to both, and measure drives either table through the same
// constructor and step() interface. A table is built, settled and timed within one benchmark
// iteration, so no state passes from one iteration to the next. EngineTable also gathers the
// engine's stage times, which measure turns into counters.
constexpr int kSettleSteps = 5;
// 50 steps of 0.02 s time one second of simulated motion, after 0.1 s of settling.
constexpr int kMeasuredSteps = 50;
constexpr float kBallRadius = 0.02f;
constexpr float kBallMass = 0.03f;
constexpr float kWallThickness = 0.02f;
constexpr float kWallHeight = 0.1f;
// Centre to centre: balls 0.04 across start with a gap of 0.03, so none overlap at the start.
constexpr float kSpacing = 0.07f;
constexpr float kFriction = 0.2f;
constexpr float kBounciness = 0.6f;
// The limit for each horizontal axis, so a ball's starting speed can reach about 1.41 along a
// diagonal.
constexpr float kMaxSpeed = 1.0f;

/// The table: a square field of `half` around the origin, top face at y = 0, big enough for
/// the balls to start on a grid.
struct Layout {
    // Distance from the origin to the inner face of each wall, not to the wall's centre.
    float half;
    std::vector<btVector3> positions;
    std::vector<btVector3> velocities;
};

Layout layoutFor(int balls) {
    Layout layout;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(balls))));
    layout.half = std::max(0.6f, 0.5f * side * kSpacing + 0.05f);
    // The fixed seed gives both tables, and each iteration, the same starting velocities; a
    // varying one would make the two costs incomparable.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> speed(-kMaxSpeed, kMaxSpeed);
    const float start = -0.5f * (side - 1) * kSpacing;
    for (int i = 0; i < balls; ++i) {
        layout.positions.emplace_back(start + (i % side) * kSpacing, kBallRadius,
                                      start + (i / side) * kSpacing);
        layout.velocities.emplace_back(speed(random), 0.0f, speed(random));
    }
    return layout;
}

// Sizes are full edge lengths; the Bullet table halves them because btBoxShape takes half extents.
struct Box {
    btVector3 center;
    btVector3 size;
};

std::vector<Box> boxesFor(float half) {
    const float o = half + kWallThickness / 2.0f;
    const float l = 2.0f * half + 2.0f * kWallThickness;
    const float y = kWallHeight / 2.0f;
    return {
        {{0.0f, -0.025f, 0.0f}, {l, 0.05f, l}},
        {{o, y, 0.0f}, {kWallThickness, kWallHeight, l}},
        {{-o, y, 0.0f}, {kWallThickness, kWallHeight, l}},
        {{0.0f, y, o}, {l, kWallHeight, kWallThickness}},
        {{0.0f, y, -o}, {l, kWallHeight, kWallThickness}},
    };
}

// --- Through the engine ---------------------------------------------------------------------

#ifdef VOLANDRA_BENCH_DEBIAN_BULLET
struct EngineTable;  // not in this build: nothing of the engine is linked
#else
struct EngineTable {
    engine::Log log;
    engine::Services services;
    engine::Scene scene{log, services};
    engine::PhysicsWorld& world = scene.system<engine::PhysicsWorld>();

    explicit EngineTable(int balls) {
        const Layout layout = layoutFor(balls);
        engine::PhysicMaterial material;
        material.friction = kFriction;
        material.bounciness = kBounciness;
        for (const Box& box : boxesFor(layout.half)) {
            engine::GameObject& object = scene.createObject("Pared");
            object.transform().setPosition({box.center.x(), box.center.y(), box.center.z()});
            auto& collider = object.addComponent<engine::BoxCollider>();
            collider.setSize({box.size.x(), box.size.y(), box.size.z()});
            collider.setMaterial(material);
        }
        for (int i = 0; i < balls; ++i) {
            engine::GameObject& object = scene.createObject("Bola");
            const btVector3& p = layout.positions[static_cast<std::size_t>(i)];
            const btVector3& v = layout.velocities[static_cast<std::size_t>(i)];
            object.transform().setPosition({p.x(), p.y(), p.z()});
            auto& body = object.addComponent<engine::Rigidbody>();
            body.setMass(kBallMass);
            body.setVelocity({v.x(), v.y(), v.z()});
            auto& sphere = object.addComponent<engine::SphereCollider>();
            sphere.setRadius(kBallRadius);
            sphere.setMaterial(material);
        }
    }
    void step() {
        world.physicsStep(engine::Time::kFixedStep);
        world.deliverContacts();
        const engine::PhysicsProfile& p = world.profile();
        stages.syncIn += p.syncIn;
        stages.simulate += p.simulate;
        stages.syncOut += p.syncOut;
        stages.notify += p.notify;
        stages.bulletStep += p.bulletStep;
        stages.substeps += p.substeps;
        ++steps;
    }
    /// Sums of the stages of every step so far.
    engine::PhysicsProfile stages;
    int steps = 0;
};

#endif

// --- Bullet directly ------------------------------------------------------------------------

struct BulletTable {
    // Default engine settings, read here so that the thresholds and margins below follow the
    // engine's when those change.
    engine::PhysicsSettings settings;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    // Bullet keeps raw pointers to shapes and bodies, so these lists own them. Shapes are declared
    // first and therefore destroyed last, after the objects that use them.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> statics;
    std::vector<std::unique_ptr<btRigidBody>> balls;

    explicit BulletTable(int count) {
        // The engine's world settings, made by hand.
        world.setGravity(btVector3(0.0f, -9.81f, 0.0f));
        // Bullet then skips refreshing the bounding boxes of inactive objects at each step.
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_restitutionVelocityThreshold = settings.bounceThreshold;
        // With this flag set, the distance at which a contact is dropped shrinks with the shape's
        // size, which is very little for balls this small; cleared, Bullet uses its global
        // threshold.
        dispatcher.setDispatcherFlags(
            dispatcher.getDispatcherFlags() &
            ~btCollisionDispatcher::CD_USE_RELATIVE_CONTACT_BREAKING_THRESHOLD);
        // Bullet multiplies two materials; the engine averages them. These give the same pair.
        const float friction = std::sqrt(kFriction);
        // About 0.775, whose square is 0.6, just as 0.447 squared gives the friction of 0.2. This
        // works only while both sides of each contact have the same material.
        const float restitution = std::sqrt(kBounciness);
        const Layout layout = layoutFor(count);
        for (const Box& box : boxesFor(layout.half)) {
            auto shape = std::make_unique<btBoxShape>(box.size * 0.5f);
            shape->setMargin(settings.collisionMargin);
            auto object = std::make_unique<btCollisionObject>();
            object->setCollisionShape(shape.get());
            object->setWorldTransform(btTransform(btQuaternion::getIdentity(), box.center));
            object->setFriction(friction);
            object->setRestitution(restitution);
            // Bullet takes the smaller threshold of the two objects in a contact, so boxes and
            // balls are given the same one.
            object->setContactProcessingThreshold(settings.contactDistance);
            world.addCollisionObject(object.get());
            shapes.push_back(std::move(shape));
            statics.push_back(std::move(object));
        }
        // One shape and one inertia serve all the balls, because they have the same radius and
        // mass.
        auto sphere = std::make_unique<btSphereShape>(kBallRadius);
        btVector3 inertia;
        sphere->calculateLocalInertia(kBallMass, inertia);
        // Bullet scales velocity by (1 - damping)^dt, so a per-step division by 1 + d * 0.02 has
        // to be restated as the loss over 50 steps. A drag of 0 gives 0; the angular 0.05 gives 1
        // - 1.001^-50, about 0.049. The result does not depend on how many internal steps are
        // taken.
        const btScalar drag = 1.0f - std::pow(1.0f + 0.0f * 0.02f, -50.0f);
        const btScalar angularDrag = 1.0f - std::pow(1.0f + 0.05f * 0.02f, -50.0f);
        for (int i = 0; i < count; ++i) {
            btRigidBody::btRigidBodyConstructionInfo info(kBallMass, nullptr, sphere.get(),
                                                          inertia);
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                                layout.positions[static_cast<std::size_t>(i)]));
            body->setLinearVelocity(layout.velocities[static_cast<std::size_t>(i)]);
            body->setFriction(friction);
            body->setRestitution(restitution);
            body->setDamping(drag, angularDrag);
            body->setSleepingThresholds(settings.sleepLinearSpeed, settings.sleepAngularSpeed);
            body->setContactProcessingThreshold(settings.contactDistance);
            // Bullet sweeps a ball only when it moves farther than this in one internal step,
            // which matters when the cap on internal steps leaves the motion large.
            body->setCcdMotionThreshold(kBallRadius);
            body->setCcdSweptSphereRadius(settings.ccdSweptFraction * kBallRadius);
            world.addRigidBody(body.get());
            balls.push_back(std::move(body));
        }
        // Moving the pointer leaves the shape at the same address, so the bodies' pointers to it
        // stay valid.
        shapes.push_back(std::move(sphere));
    }

    // Takes the objects out while they still exist: the member lists are destroyed before the
    // world, whose own destructor would otherwise visit freed objects.
    ~BulletTable() {
        for (auto& body : balls)
            world.removeRigidBody(body.get());
        for (auto& object : statics)
            world.removeCollisionObject(object.get());
    }

    /// The same internal steps the engine takes: as many as keep every ball's motion within
    /// half its radius per internal step.
    void step() {
        const float step = static_cast<float>(engine::Time::kFixedStep);
        const float allowed = settings.maxMotionFraction * kBallRadius;
        const float gravityStep = 9.81f * step;
        int substeps = 1;
        for (auto& body : balls) {
            // A sleeping ball does not move, so it must not raise the number of internal steps.
            if (!body->isActive())
                continue;
            // An upper bound on the travel: present speed plus all that gravity can add in the
            // step. At speed 1 this is (1 + 0.1962) * 0.02, about 0.024; against half a radius,
            // 0.01, it asks for 3 internal steps. The most demanding ball decides for the whole
            // world.
            const float motion = (body->getLinearVelocity().length() + gravityStep) * step;
            if (motion > allowed)
                substeps = std::max(
                    substeps,
                    std::min(settings.maxSubsteps, static_cast<int>(std::ceil(motion / allowed))));
        }
        // A second argument of 0 makes Bullet advance by exactly the time given, without its own
        // clock dividing or holding back part of it.
        for (int i = 0; i < substeps; ++i)
            world.stepSimulation(step / static_cast<float>(substeps), 0);
    }
};

template <typename Table>
void measure(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    engine::PhysicsProfile stages;
    double steps = 0.0;
    for (auto _ : state) {
        Table table(count);
        for (int i = 0; i < kSettleSteps; ++i)
            table.step();
        const auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kMeasuredSteps; ++i)
            table.step();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count() / kMeasuredSteps);
        if constexpr (std::is_same_v<Table, EngineTable>) {
            stages.syncIn += table.stages.syncIn;
            stages.simulate += table.stages.simulate;
            stages.syncOut += table.stages.syncOut;
            stages.notify += table.stages.notify;
            stages.bulletStep += table.stages.bulletStep;
            stages.substeps += table.stages.substeps;
            steps += table.steps;
        }
    }
    state.counters["balls"] = count;
    if (steps > 0.0) {
        // Per step, microseconds: where the engine's step goes.
        state.counters["sync_in_us"] = stages.syncIn / steps;
        state.counters["simulate_us"] = stages.simulate / steps;
        state.counters["sync_out_us"] = stages.syncOut / steps;
        state.counters["notify_us"] = stages.notify / steps;
        state.counters["bullet_us"] = stages.bulletStep / steps;
        // This layer's own share of its step: everything but Bullet's step.
        const double all = stages.syncIn + stages.simulate + stages.syncOut + stages.notify;
        state.counters["layer_pct"] = all > 0.0 ? 100.0 * (all - stages.bulletStep) / all : 0.0;
        state.counters["substeps"] = stages.substeps / steps;
    }
}

#ifndef VOLANDRA_BENCH_DEBIAN_BULLET
void BM_StepThroughEngine(benchmark::State& state) {
    measure<EngineTable>(state);
}
#endif
void BM_StepBulletDirectly(benchmark::State& state) {
    measure<BulletTable>(state);
}

#ifndef VOLANDRA_BENCH_DEBIAN_BULLET
BENCHMARK(BM_StepThroughEngine)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
#endif
BENCHMARK(BM_StepBulletDirectly)
    ->Arg(1)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
