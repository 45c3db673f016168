// Physics materials: the combine rules and what bounciness does to a bounce.

#include <gtest/gtest.h>

#include "PhysicsTestContext.h"

using namespace physicstest;
using engine::MaterialCombine;
using engine::PhysicMaterial;

TEST(Material, TheStrongerRuleOfTheTwoCombines) {
    struct Case {
        MaterialCombine a;
        MaterialCombine b;
        float expected;  // for the values 0.2 and 0.6
    };
    // Together the mixed pairs fix the precedence: Average yields to Minimum, Minimum to Multiply,
    // and Multiply to Maximum. Multiply against Minimum gives 0.2 × 0.6 = 0.12, not 0.2.
    const Case cases[] = {
        {MaterialCombine::Average, MaterialCombine::Average, 0.4f},
        {MaterialCombine::Average, MaterialCombine::Minimum, 0.2f},
        {MaterialCombine::Multiply, MaterialCombine::Minimum, 0.12f},
        {MaterialCombine::Average, MaterialCombine::Maximum, 0.6f},
        {MaterialCombine::Maximum, MaterialCombine::Multiply, 0.6f},
    };
    for (const Case& k : cases) {
        EXPECT_NEAR(PhysicMaterial::combine(0.2f, k.a, 0.6f, k.b), k.expected, 1e-6f);
        // Each value is swapped along with its rule, so the result must not depend on which
        // collider comes first.
        EXPECT_NEAR(PhysicMaterial::combine(0.6f, k.b, 0.2f, k.a), k.expected, 1e-6f);
    }
}

TEST(Material, BouncinessSetsTheSpeedKeptAfterABounce) {
    struct Case {
        float ball;
        float wall;
        float kept;  // combined by the average
    };
    for (const Case& k : {Case{0.0f, 0.0f, 0.0f}, Case{0.6f, 0.4f, 0.5f}, Case{1.0f, 1.0f, 1.0f}}) {
        PhysicsTestContext c;
        c.box("Pared", kWall, {0.3f, 0.0f, 0.0f}, {0.02f, 0.2f, 0.2f}, k.wall);
        engine::GameObject& ball =
            c.ball("Bola", {0.0f, 0.0f, 0.0f}, 0.02f, {2.0f, 0.0f, 0.0f}, false, k.ball);
        // The ball touches when its centre reaches 0.3 - 0.01 - 0.02 = 0.27, in the seventh step
        // at 0.04 a step, which leaves ample time to bounce.
        c.frames(25);
        const float vx = ball.getComponent<engine::Rigidbody>()->velocity().x;
        // For 0.6 against 0.4 the average is 0.5, so 2.0 comes back as -1.0. With 0 the ball stops
        // at the wall.
        EXPECT_NEAR(vx, -2.0f * k.kept, 0.05f) << k.ball << " against " << k.wall;
        EXPECT_EQ(c.count("Bola", "enter", "Pared"), 1);
    }
}
