// Where blob shadows fall: on the highest surface under the caster, fading with height.

#include <gtest/gtest.h>

#include "../core/SceneFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/BlobShadows.h"
#include "engine/render/MeshRenderer.h"

namespace enginetest {
namespace {

using engine::Vec3;

// Points from the scene towards the light, so +y is a light overhead whose shadows fall straight
// down.
const Vec3 kStraightDown{0.0f, 1.0f, 0.0f};

// Size is the full extent, not the half: centre y -0.5 with height 1 puts the top at 0.
engine::MeshRenderer& box(engine::Scene& scene, Vec3 centre, Vec3 size) {
    auto& object = scene.createObject("Box");
    object.transform().setPosition(centre);
    object.transform().setLocalScale(size);
    return object.addComponent<engine::MeshRenderer>();
}

engine::MeshRenderer& ball(engine::Scene& scene, Vec3 centre) {
    // A scale of 0.08 gives a radius of 0.04, so a ball centred 0.04 above a surface rests on it.
    auto& look = box(scene, centre, Vec3(0.08f));
    look.shape = engine::MeshShape::Sphere;
    look.castsShadow = true;
    return look;
}

TEST(BlobShadows, FallOnTheHighestSurfaceBelowTheCaster) {
    SceneFixture f;
    box(f.scene, {0, -0.5f, 0}, {2, 1, 2});          // floor, top at 0
    box(f.scene, {0, 0.1f, 0}, {0.5f, 0.2f, 0.5f});  // table, top at 0.2
    box(f.scene, {0, 1.5f, 0}, {0.5f, 0.2f, 0.5f});  // a lamp above the ball: not below it
    // The ball's lowest point is 0.24 - 0.04 = 0.2, the table's top. At x 0.1 it is over both
    // table and floor, so the higher of the two must win.
    ball(f.scene, {0.1f, 0.24f, 0.0f});
    const auto shadows = engine::findBlobShadows(f.scene, kStraightDown);
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_NEAR(shadows[0].centre.y, 0.2f, 1e-4f);
    EXPECT_NEAR(shadows[0].centre.x, 0.1f, 1e-4f);
    EXPECT_GT(shadows[0].opacity, 0.4f);
}

TEST(BlobShadows, FadeWithHeightAndVanishWithNothingBelow) {
    SceneFixture f;
    box(f.scene, {0, -0.5f, 0}, {1, 1, 1});
    auto& resting = ball(f.scene, {0, 0.04f, 0});
    auto& flying = ball(f.scene, {0.2f, 0.25f, 0});
    ball(f.scene, {3.0f, 0.04f, 0});  // off the edge
    const auto shadows = engine::findBlobShadows(f.scene, kStraightDown);
    ASSERT_EQ(shadows.size(), 2u);
    // The shadows come in the order the balls were created: index 0 is the resting one, index 1
    // the one whose underside is 0.21 above the floor.
    EXPECT_GT(shadows[0].opacity, shadows[1].opacity);
    EXPECT_LT(shadows[0].radius, shadows[1].radius);
    // The floor is still below it, but at this height the shadow has faded out completely. With
    // the resting ball disabled and the third off the edge, none is left.
    flying.transform().setPosition({0.2f, 2.0f, 0});
    resting.setEnabled(false);
    EXPECT_TRUE(engine::findBlobShadows(f.scene, kStraightDown).empty());
}

TEST(BlobShadows, SlantAwayFromTheLight) {
    SceneFixture f;
    box(f.scene, {0, -0.5f, 0}, {1, 1, 1});
    ball(f.scene, {0, 0.04f, 0});
    const Vec3 fromPlusX = glm::normalize(Vec3(1.0f, 1.0f, 0.0f));
    const auto shadows = engine::findBlobShadows(f.scene, fromPlusX);
    ASSERT_EQ(shadows.size(), 1u);
    // The light comes from +x, so the shadow shifts towards -x; with no z in the direction, z
    // stays put.
    EXPECT_LT(shadows[0].centre.x, 0.0f);
    EXPECT_NEAR(shadows[0].centre.z, 0.0f, 1e-5f);
}

}  // namespace
}  // namespace enginetest
