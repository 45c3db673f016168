// Euler angles, world and local values, parents.

#include <gtest/gtest.h>

#include "SceneFixture.h"

using enginetest::SceneFixture;

namespace {

// Checks how Euler angles become rotations, how world position, direction and scale follow a chain
// of parents, and how a seeded random source behaves. Vectors are compared component by component
// within a small tolerance, because sines, cosines and matrix products round. Rotations are judged
// by where they send a vector, not by their own numbers. The hierarchy tests alternate writes and
// reads on one scene, so the order of their statements is part of what they check.
void expectNear(engine::Vec3 a, engine::Vec3 b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(Euler, TurnAboutTheVerticalTakesForwardToSinCos) {
    for (float theta : {0.0f, 30.0f, 90.0f, 135.0f, -60.0f}) {
        const engine::Vec3 turned = engine::eulerToRotation({0.0f, theta, 0.0f}) * engine::kForward;
        const float r = theta * engine::kDegToRad;
        // At 90 degrees this expects (1, 0, 0), and at -60 about (-0.866, 0, 0.5).
        expectNear(turned, {std::sin(r), 0.0f, std::cos(r)});
    }
}

TEST(Euler, ComposedZThenXThenY) {
    const engine::Quat q = engine::eulerToRotation({30.0f, 45.0f, 60.0f});
    // The rightmost factor acts on a vector first, so the product turns 60 about forward, then 30
    // about right, then 45 about up.
    const engine::Quat expected = engine::angleAxis(45.0f, engine::kUp) *
                                  engine::angleAxis(30.0f, engine::kRight) *
                                  engine::angleAxis(60.0f, engine::kForward);
    expectNear(q * engine::Vec3(0.3f, -0.5f, 0.8f), expected * engine::Vec3(0.3f, -0.5f, 0.8f));
}

TEST(Euler, RoundTripsThroughAngles) {
    for (engine::Vec3 angles : {engine::Vec3{10, 20, 30}, engine::Vec3{0, 270, 0},
                                engine::Vec3{350, 5, 180}, engine::Vec3{45, 0, 0}}) {
        const engine::Vec3 back = engine::rotationToEuler(engine::eulerToRotation(angles));
        const engine::Vec3 probe(0.2f, 0.7f, -0.4f);
        // Different angles can describe the same rotation, 350 and -10 for instance, so the round
        // trip only has to move the probe to the same place.
        expectNear(engine::eulerToRotation(back) * probe, engine::eulerToRotation(angles) * probe);
    }
}

TEST(TransformHierarchy, WorldValuesFollowTheParent) {
    SceneFixture f;
    auto& parent = f.scene.createObject("parent");
    parent.transform().setPosition({1.0f, 2.0f, 3.0f});
    parent.transform().setEulerAngles({0.0f, 90.0f, 0.0f});
    parent.transform().setLocalScale({2.0f, 2.0f, 2.0f});
    auto& child = f.scene.createObject("child", &parent.transform());
    child.transform().setLocalPosition({0.0f, 0.0f, 1.0f});
    // The local (0, 0, 1) is doubled by the scale, turned to (2, 0, 0), then added to (1, 2, 3).
    expectNear(child.transform().position(), {3.0f, 2.0f, 3.0f});
    expectNear(child.transform().forward(), {1.0f, 0.0f, 0.0f});

    child.transform().setPosition({1.0f, 2.0f, 5.0f});
    // The world offset (0, 0, 2) is turned back to (-2, 0, 0) and halved by the parent's scale.
    expectNear(child.transform().localPosition(), {-1.0f, 0.0f, 0.0f});

    // Re-parenting keeps the world pose.
    child.transform().setParent(nullptr);
    expectNear(child.transform().position(), {1.0f, 2.0f, 5.0f});
    // The child's own scale was never set, so detaching has to move the parent's factor of 2 into
    // it.
    expectNear(child.transform().lossyScale(), {2.0f, 2.0f, 2.0f});
    EXPECT_EQ(parent.transform().childCount(), 0u);
}

TEST(TransformHierarchy, WorldValuesReadEarlierFollowLaterMovesAnywhereUpTheChain) {
    // World matrices are cached between reads: every later change above must show.
    SceneFixture f;
    auto& root = f.scene.createObject("root");
    auto& middle = f.scene.createObject("middle", &root.transform());
    auto& leaf = f.scene.createObject("leaf", &middle.transform());
    leaf.transform().setLocalPosition({0.0f, 0.0f, 1.0f});
    expectNear(leaf.transform().position(), {0.0f, 0.0f, 1.0f});

    root.transform().setPosition({5.0f, 0.0f, 0.0f});
    expectNear(leaf.transform().position(), {5.0f, 0.0f, 1.0f});
    middle.transform().setLocalEulerAngles({0.0f, 90.0f, 0.0f});
    expectNear(leaf.transform().position(), {6.0f, 0.0f, 0.0f});
    root.transform().setLocalScale({2.0f, 2.0f, 2.0f});
    // The middle object sits at the root's origin, so only the leaf's unit offset doubles: 5 + 2.
    expectNear(leaf.transform().position(), {7.0f, 0.0f, 0.0f});

    // A new parent that has not moved for a long time still counts.
    auto& still = f.scene.createObject("still");
    still.transform().setPosition({0.0f, 3.0f, 0.0f});
    expectNear(leaf.transform().position(), {7.0f, 0.0f, 0.0f});
    leaf.transform().setParent(&still.transform(), false);
    // Passing false keeps the local offset instead of the world pose, so the old chain's turn and
    // scale drop out.
    expectNear(leaf.transform().position(), {0.0f, 3.0f, 1.0f});
}

TEST(RandomSource, IndicesStayInRangeAndFloatsReachBothEnds) {
    engine::Random random(7);
    bool sawFirst = false, sawLast = false;
    for (int i = 0; i < 2000; ++i) {
        const int index = random.index(3);
        ASSERT_GE(index, 0);
        ASSERT_LE(index, 2);
        sawFirst |= index == 0;
        sawLast |= index == 2;
        const float value = random.range(-0.29f, 0.29f);
        ASSERT_GE(value, -0.29f);
        ASSERT_LE(value, 0.29f);
    }
    EXPECT_TRUE(sawFirst && sawLast);
    // An empty range gives 0, and equal bounds give that bound.
    EXPECT_EQ(random.index(0), 0);
    EXPECT_EQ(random.range(2.0f, 2.0f), 2.0f);
    // Equal seeds must produce equal sequences.
    engine::Random a(42), b(42);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.index(1000), b.index(1000));
}

}  // namespace
