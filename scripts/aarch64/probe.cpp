// What scripts/check-aarch64 runs on both processors: the game's own functions over a sweep of
// arguments, and a walled table of 40 bouncing, spinning balls and a kinematic paddle turned by
// sine and cosine stepped 6,000 times by Bullet as the game builds it, each printed as a digest
// of every result's bytes (FNV-1a). The two lines must be the same on x86-64 and AArch64.
#include <btBulletDynamicsCommon.h>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include "engine/core/PortableMath.h"

// Running digest that every call to mix folds into, so the order of the calls is part of the
// result.
static std::uint64_t h = 0xcbf29ce484222325ULL;
// Hashes raw bytes rather than values, so a difference in the last bit of a float, or 0.0 against
// -0.0, changes the digest.
static void mix(const void* p, std::size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= b[i];
        h *= 0x100000001b3ULL;
    }
}
// Prints the two digests and compares nothing; whoever runs it on both processors has to compare
// the lines.
int main() {
    // The functions over a sweep.
    for (int i = -200000; i <= 200000; ++i) {
        // Computed from the integer each time, so no rounding error piles up; x runs from -146.2
        // to 146.2.
        const double x = i * 0.000731;
        const float xf = static_cast<float>(x);
        // The arguments stay inside each function's domain: log gets at least 0.001, and pow a
        // base of at least 1.
        double d[6] = {engine::portable::sin(x),
                       engine::portable::cos(x),
                       engine::portable::atan2(x, 1.3),
                       engine::portable::exp(x * 0.01),
                       engine::portable::log(x * x + 1e-3),
                       engine::portable::pow(1.0 + x * x, 0.37)};
        // Dividing by 150 keeps acos within its domain, since 146.2 / 150 is about 0.975.
        float f[6] = {
            engine::portable::sin(xf),           engine::portable::cos(xf),
            engine::portable::atan2(xf, 1.3f),   engine::portable::exp(xf * 0.01f),
            engine::portable::acos(xf / 150.0f), engine::portable::pow(1.0f + xf * xf, 0.37f)};
        mix(d, sizeof d);
        mix(f, sizeof f);
    }
    // Must come before h is reset below, which makes the second digest depend on the simulation
    // alone.
    std::printf("functions %016llx\n", static_cast<unsigned long long>(h));
    // A walled table with 40 bouncing, spinning balls and a kinematic paddle turned by sin/cos.
    h = 0xcbf29ce484222325ULL;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    // Bullet takes half extents: the floor is 2 by 0.1 by 2 with its top at y = 0, and the walls,
    // centred 1 from the middle, have their inner faces at 0.95.
    btBoxShape floorShape(btVector3(1, 0.05f, 1)), wallX(btVector3(0.05f, 0.2f, 1)),
        wallZ(btVector3(1, 0.2f, 0.05f));
    btSphereShape ball(0.03f);
    btBoxShape paddleShape(btVector3(0.2f, 0.05f, 0.02f));
    btRigidBody* statics[5];
    btCollisionShape* shapes[5] = {&floorShape, &wallX, &wallX, &wallZ, &wallZ};
    btVector3 at[5] = {{0, -0.05f, 0}, {1, 0.2f, 0}, {-1, 0.2f, 0}, {0, 0.2f, 1}, {0, 0.2f, -1}};
    for (int i = 0; i < 5; ++i) {
        statics[i] = new btRigidBody(0, nullptr, shapes[i]);
        statics[i]->setWorldTransform(btTransform(btQuaternion::getIdentity(), at[i]));
        statics[i]->setRestitution(0.7f);
        world.addRigidBody(statics[i]);
    }
    btRigidBody* paddle = new btRigidBody(0, nullptr, &paddleShape);
    // The paddle is placed by hand before each step; its zero mass keeps the balls from pushing
    // it.
    paddle->setCollisionFlags(paddle->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    paddle->setActivationState(DISABLE_DEACTIVATION);
    world.addRigidBody(paddle);
    btRigidBody* balls[40];
    btVector3 inertia;
    ball.calculateLocalInertia(0.03f, inertia);
    for (int i = 0; i < 40; ++i) {
        btRigidBody::btRigidBodyConstructionInfo info(0.03f, nullptr, &ball, inertia);
        balls[i] = new btRigidBody(info);
        // Ten columns 0.16 apart, from x = -0.8 to 0.64, by four rows 0.3 apart, from z = -0.6 to
        // 0.3; i / 10 is an integer division on purpose.
        const float x = -0.8f + 0.04f * (i % 10 * 4), z = -0.6f + 0.3f * (i / 10);
        balls[i]->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.1f * i),
                                                btVector3(x, 0.1f + 0.01f * i, z)));
        // The starting velocities come from the portable functions, so both processors begin from
        // the same state.
        const float vx = 0.7f * engine::portable::sin(1.7f * i);
        const float vz = 0.7f * engine::portable::cos(2.3f * i);
        balls[i]->setLinearVelocity(btVector3(vx, 0, vz));
        balls[i]->setAngularVelocity(btVector3(0.5f * i, 1, -0.3f * i));
        balls[i]->setRestitution(0.6f);
        balls[i]->setDamping(0.05f, 0.1f);
        world.addRigidBody(balls[i]);
    }
    for (int step = 0; step < 6000; ++step) {
        const float t = step / 60.0f;
        paddle->setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), t),
                                              btVector3(0.5f * btSin(t), 0.05f, 0.5f * btCos(t))));
        // 1/60 is exactly twice 1/120, so each call runs two fixed substeps and leaves no time
        // over.
        world.stepSimulation(1.0f / 60.0f, 2, 1.0f / 120.0f);
        for (btRigidBody* b : balls) {
            const btTransform& tr = b->getWorldTransform();
            const btQuaternion q = tr.getRotation();
            // Seven floats are picked out because Bullet's own vectors carry a fourth component
            // that is no part of the result.
            float v[7] = {tr.getOrigin().x(),
                          tr.getOrigin().y(),
                          tr.getOrigin().z(),
                          q.x(),
                          q.y(),
                          q.z(),
                          q.w()};
            // Mixed in after every step, so a divergence that later vanishes still shows.
            mix(v, sizeof v);
        }
    }
    std::printf("bullet %016llx\n", static_cast<unsigned long long>(h));
}
