// A trail keeps where its object has been for its lifetime, and a copy keeps none of it.

#include <gtest/gtest.h>

#include "../core/SceneFixture.h"
#include "engine/core/GameObject.h"
#include "engine/core/Template.h"
#include "engine/render/TrailRenderer.h"

namespace enginetest {
namespace {

using engine::TrailRenderer;
using engine::Vec3;

TEST(TrailRenderer, KeepsTheLastLifetimesPlacesOldestFirstAndOneForAPause) {
    SceneFixture f;
    engine::GameObject& ball = f.scene.createObject("Ball");
    auto& trail = ball.addComponent<TrailRenderer>();
    trail.lifetime = 0.25f;
    // 0.1 units a frame of 0.05 s along x: five frames live at a time.
    for (int i = 0; i < 10; ++i) {
        ball.transform().setPosition({0.1f * static_cast<float>(i), 0.0f, 0.0f});
        f.frames(1, 0.05);
    }
    const auto& points = trail.points();
    ASSERT_EQ(points.size(), 5u);
    EXPECT_FLOAT_EQ(points.back().position.x, 0.9f);
    EXPECT_FLOAT_EQ(points.back().age, 0.0f);
    for (std::size_t i = 1; i < points.size(); ++i) {
        EXPECT_LT(points[i - 1].position.x, points[i].position.x);
        EXPECT_GT(points[i - 1].age, points[i].age);
        EXPECT_LT(points[i - 1].age, trail.lifetime);
    }
    // Standing still adds no point; the old ones run out, leaving where it stands.
    f.frames(10, 0.05);
    ASSERT_EQ(trail.points().size(), 1u);
    EXPECT_FLOAT_EQ(trail.points().back().position.x, 0.9f);
}

TEST(TrailRenderer, ACopyTakesTheTuningAndNoneOfTheTrail) {
    SceneFixture f;
    engine::Template& plantilla = f.scene.createTemplate("Ball");
    auto& original = plantilla.root().addComponent<TrailRenderer>();
    original.lifetime = 0.5f;
    original.startWidth = 0.08f;
    engine::GameObject& ball =
        f.scene.instantiate(plantilla, Vec3(0.0f), engine::identityRotation());
    f.frames(1, 0.05);
    ball.transform().setPosition({1.0f, 0.0f, 0.0f});
    f.frames(1, 0.05);
    auto* trail = ball.getComponent<TrailRenderer>();
    EXPECT_EQ(trail->points().size(), 2u);
    EXPECT_FLOAT_EQ(trail->lifetime, 0.5f);
    EXPECT_FLOAT_EQ(trail->startWidth, 0.08f);
    engine::GameObject& second = f.scene.instantiate(ball, Vec3(0.0f), engine::identityRotation());
    EXPECT_TRUE(second.getComponent<TrailRenderer>()->points().empty());
}

}  // namespace
}  // namespace enginetest
