// A body's wrong calls where the checks for programmer errors are on (the sanitizer build): a
// non-finite position, rotation, velocity or force, and a rotation of zero length, stop the
// program naming what was given. Where the checks are off the same calls are refused and said
// (BodyTest's NonFiniteMotionIsRefusedAndSaid).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "PhysicsTestContext.h"
#include "engine/core/Assert.h"
#include "engine/physics/Rigidbody.h"

#if VOLANDRA_ASSERTS

namespace {

using engine::Quat;
using engine::Vec3;
using physicstest::PhysicsTestContext;

TEST(AssertDeath, ABodyGivenANonFiniteValue) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* name;
        std::function<void(engine::Rigidbody&)> call;
        const char* message;
    };
    const Case cases[] = {
        {"velocity",
         [&](engine::Rigidbody& b) {
             b.setVelocity({nan, 0.0f, 0.0f});
         },
         "a body given a non-finite velocity"},
        {"angular velocity",
         [&](engine::Rigidbody& b) {
             b.setAngularVelocity({0.0f, inf, 0.0f});
         },
         "a body given a non-finite angular velocity"},
        {"position",
         [&](engine::Rigidbody& b) {
             b.setPosition({0.0f, 0.0f, -inf});
         },
         "a body given a non-finite position"},
        {"next step's position",
         [&](engine::Rigidbody& b) {
             b.movePosition({nan, nan, nan});
         },
         "a body given a non-finite position"},
        {"rotation", [&](engine::Rigidbody& b) { b.setRotation(Quat(nan, 0.0f, 0.0f, 0.0f)); },
         "a body given a non-finite rotation"},
        {"rotation of zero length",
         [&](engine::Rigidbody& b) { b.moveRotation(Quat(0.0f, 0.0f, 0.0f, 0.0f)); },
         "a body given a non-finite rotation"},
        {"force",
         [&](engine::Rigidbody& b) {
             b.addForce({0.0f, inf, 0.0f});
         },
         "a body given a non-finite force"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsTestContext context;
        engine::GameObject& ball = context.ball("Bola", {0.0f, 1.0f, 0.0f}, 0.02f);
        context.frames(1);
        engine::Rigidbody& body = *ball.getComponent<engine::Rigidbody>();
        EXPECT_DEATH(c.call(body), c.message);
        // The same call with a finite value is no bug.
        body.setVelocity({1.0f, 0.0f, 0.0f});
        body.moveRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
    }
}

}  // namespace

#endif
