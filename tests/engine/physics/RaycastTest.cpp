// Ray casts: through the camera's screen, from a point along a direction, with masks, trigger
// choice and distances; and colliders' world bounds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhysicsTestContext.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

using namespace physicstest;
using engine::Vec2;
using engine::Vec3;

// The table's box is centred at y 0.7 and is 0.1 thick, so the face that rays from above meet lies
// at 0.75, the height used throughout this test.
TEST(Raycast, FromCameraThroughScreenPointsMeetsTheTableWhereTheGeometrySays) {
    PhysicsTestContext c;
    c.scene.screen().width = 540;
    c.scene.screen().height = 960;
    engine::GameObject& table = c.box("Mesa", kTable, {0.0f, 0.7f, 0.0f}, {2.0f, 0.1f, 2.0f});
    engine::GameObject& eye = c.scene.createObject("Camara");
    eye.setTag("MainCamera");
    eye.transform().setPosition({0.6f, 1.8f, 0.1f});
    eye.transform().lookAt({-0.1f, 0.75f, 0.0f});
    auto& camera = eye.addComponent<engine::Camera>();
    ASSERT_EQ(engine::Camera::main(c.scene), &camera);

    // The centre of the screen looks along the camera's forward axis.
    const auto centre =
        engine::Physics::raycast(c.scene, camera.screenPointToRay({270.0f, 480.0f}));
    ASSERT_TRUE(centre);
    const Vec3 origin = eye.transform().position();
    const Vec3 forward = eye.transform().forward();
    // Solves origin.y + forward.y * t = 0.75 for t. The ray drops 1.05 from the eye at 1.8, and
    // since the point looked at is itself on that plane, the expected point comes out at about
    // (-0.1, 0.75, 0).
    const float t = (0.75f - origin.y) / forward.y;
    const Vec3 expected = origin + forward * t;
    EXPECT_NEAR(centre->point.x, expected.x, 1e-4f);
    EXPECT_NEAR(centre->point.y, 0.75f, 1e-5f);
    EXPECT_NEAR(centre->point.z, expected.z, 1e-4f);
    EXPECT_NEAR(centre->normal.y, 1.0f, 1e-6f);
    EXPECT_EQ(centre->collider, table.getComponent<engine::BoxCollider>());
    // The box helper adds a collider but no Rigidbody, so there is no body to report.
    EXPECT_EQ(centre->rigidbody, nullptr);
    EXPECT_FALSE(centre->isTrigger);

    // Any other screen point meets the table at the point that the camera draws there.
    for (Vec2 pixel : {Vec2{10.0f, 20.0f}, Vec2{500.0f, 300.0f}, Vec2{100.0f, 700.0f}}) {
        const auto hit = engine::Physics::raycast(c.scene, camera.screenPointToRay(pixel));
        ASSERT_TRUE(hit) << pixel.x << "," << pixel.y;
        // A round trip: pixel to ray, ray to hit, hit back to pixel. The size passed here has to
        // be the one given to the scene's screen above, or the two pixels would be in different
        // scales.
        const Vec3 back = camera.worldToScreenPoint(hit->point, {540.0f, 960.0f});
        EXPECT_NEAR(back.x, pixel.x, 0.01f);
        EXPECT_NEAR(back.y, pixel.y, 0.01f);
        EXPECT_NEAR(hit->point.y, 0.75f, 1e-5f);
    }
    // A point above the horizon meets nothing.
    eye.transform().lookAt({-5.0f, 1.9f, 0.0f});
    // The camera now tilts up by about one degree (0.1 up over 5.6 across) and the pixel is in the
    // upper part of the screen, so the ray climbs away from the table.
    EXPECT_FALSE(engine::Physics::raycast(c.scene, camera.screenPointToRay({270.0f, 900.0f})));
}

TEST(Raycast, MaskTriggersAndDistanceChooseWhatIsMet) {
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.05f, 0.0f}, {1.0f, 0.1f, 1.0f});
    c.box("Tapa", kGhost, {0.0f, 0.3f, 0.0f}, {0.2f, 0.02f, 0.2f});
    // Built without gravity, though no frame is run here anyway. The ball helper also gives it the
    // Rigidbody that the last check looks for.
    engine::GameObject& trigger = c.ball("Sensor", {0.0f, 0.5f, 0.0f}, 0.05f, Vec3(0.0f), false);
    trigger.getComponent<engine::SphereCollider>()->setTrigger(true);
    const Vec3 from{0.0f, 1.0f, 0.0f};
    // The length of 2 shows that distances are in world units and not in multiples of the
    // direction: the ball is met at 0.45, not at 0.225.
    const Vec3 down{0.0f, -2.0f, 0.0f};  // any length but zero
    struct Case {
        const char* what;
        engine::LayerMask mask;
        engine::TriggerHits triggers;
        float maxDistance;
        const char* expected;  // nullptr: nothing
        // Height of the expected hit; not read when `expected` is null.
        float y;
    };
    const engine::Layers& layers = c.scene.layers();
    // A reach of 0.4 stops short of even the ball at 0.45, while 0.69 is exactly the lid's
    // distance, 1 - 0.31. The masks built from names also leave out the ball's layer, so the ball
    // cannot be the nearest there.
    const Case cases[] = {
        {"everything", engine::kDefaultRaycastLayers, engine::TriggerHits::Include,
         engine::kInfiniteDistance, "Sensor", 0.55f},
        {"triggers ignored", engine::kAllLayers, engine::TriggerHits::Ignore,
         engine::kInfiniteDistance, "Tapa", 0.31f},
        {"lid's layer left out", layers.mask({"Mesa"}), engine::TriggerHits::Include,
         engine::kInfiniteDistance, "Mesa", 0.0f},
        {"too short", engine::kAllLayers, engine::TriggerHits::Include, 0.4f, nullptr, 0.0f},
        {"just long enough", layers.mask({"Mesa", "Fantasma"}), engine::TriggerHits::Include, 0.69f,
         "Tapa", 0.31f},
        {"empty mask", 0u, engine::TriggerHits::Include, engine::kInfiniteDistance, nullptr, 0.0f},
    };
    for (const Case& k : cases) {
        const auto hit = c.world().raycast(from, down, k.maxDistance, k.mask, k.triggers);
        // Every hit, nearest first: the nearest is the one raycast gives.
        const auto all = c.world().raycastAll(from, down, k.maxDistance, k.mask, k.triggers);
        // The two calls must also agree when there is nothing to meet.
        EXPECT_EQ(all.empty(), !hit) << k.what;
        if (hit && !all.empty()) {
            EXPECT_EQ(all.front().collider, hit->collider) << k.what;
        }
        if (!k.expected) {
            EXPECT_FALSE(hit) << k.what;
            continue;
        }
        ASSERT_TRUE(hit) << k.what;
        EXPECT_EQ(hit->collider->gameObject().name(), k.expected) << k.what;
        EXPECT_NEAR(hit->point.y, k.y, 1e-5f) << k.what;
        // The ray starts at y 1 and goes straight down, so the distance is the height lost.
        EXPECT_NEAR(hit->distance, 1.0f - k.y, 1e-5f) << k.what;
    }
    std::vector<std::string> met;
    // Distances are rounded to hundredths so that they compare as text: 0.45 becomes "@45".
    // Rounding, unlike a plain cast, keeps a value such as 0.6899 from turning into 68.
    for (const auto& each : c.world().raycastAll(from, down, engine::kInfiniteDistance))
        met.push_back(each.collider->gameObject().name() + "@" +
                      std::to_string(static_cast<int>(std::lround(each.distance * 100.0f))));
    EXPECT_EQ(met, (std::vector<std::string>{"Sensor@45", "Tapa@69", "Mesa@100"}));
    const auto sensor = c.world().raycast(from, down);
    ASSERT_TRUE(sensor);
    EXPECT_TRUE(sensor->isTrigger);
    EXPECT_EQ(sensor->rigidbody, trigger.getComponent<engine::Rigidbody>());
}

// The lid is as wide as the table, so this ray can reach the table only by passing through the
// lid.
TEST(Raycast, TheIgnoreRaycastLayerIsLeftOutUnlessTheMaskNamesIt) {
    // A lid over the table stops balls but not the rays that find the table under a touch.
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.05f, 0.0f}, {1.0f, 0.1f, 1.0f});
    c.box("Tapa", engine::Layers::kIgnoreRaycast, {0.0f, 0.3f, 0.0f}, {1.0f, 0.02f, 1.0f});
    EXPECT_EQ(c.scene.layers().name(engine::Layers::kIgnoreRaycast), "Ignore Raycast");
    const auto byDefault = c.world().raycast({0, 1, 0}, {0, -1, 0});
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(byDefault->collider->gameObject().name(), "Mesa");
    const auto named =
        c.world().raycast({0, 1, 0}, {0, -1, 0}, engine::kInfiniteDistance, engine::kAllLayers);
    ASSERT_TRUE(named);
    EXPECT_EQ(named->collider->gameObject().name(), "Tapa");
}

// The refused rays start above both boxes, where a valid ray straight down would meet the upper
// box at y 0.6.
TEST(Raycast, BadRaysMeetNothingAndRaysStartingInsideIgnoreTheirCollider) {
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.05f, 0.0f}, {1.0f, 0.1f, 1.0f});
    c.box("Caja", kWall, {0.0f, 0.5f, 0.0f}, {0.2f, 0.2f, 0.2f});
    EXPECT_FALSE(c.world().raycast({0, 1, 0}, Vec3(0.0f)));
    EXPECT_FALSE(c.world().raycast({0, 1, 0}, {0.0f, NAN, 0.0f}));
    EXPECT_FALSE(c.world().raycast({0, 1, 0}, {0, -1, 0}, -1.0f));
    // Starts at the centre of the upper box. That box is not reported, so the hit is the table
    // below it.
    const auto fromInside = c.world().raycast({0.0f, 0.5f, 0.0f}, {0, -1, 0});
    ASSERT_TRUE(fromInside);
    EXPECT_EQ(fromInside->collider->gameObject().name(), "Mesa");
}

// The frame is run with the box away at x = 5. It is then moved and turned with no frame after
// that, so the cast and the bounds must follow the transform as it is now.
TEST(Raycast, SeesPlacementsMadeThisFrameAndTurnedBoxes) {
    PhysicsTestContext c;
    engine::GameObject& box = c.box("Caja", kWall, {5.0f, 0.0f, 0.0f}, {0.2f, 0.2f, 0.2f});
    c.frames(1);
    box.transform().setPosition({0.0f, 0.0f, 0.0f});
    box.transform().setEulerAngles({0.0f, 45.0f, 0.0f});
    // Along x a box turned by 45 degrees about y shows its edge at half the diagonal.
    const auto hit = c.world().raycast({1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(hit);
    // Half the side is 0.1, so the edge stands at 0.1 * 1.414, about 0.141, where an unturned face
    // would be at 0.1.
    EXPECT_NEAR(hit->point.x, 0.1f * std::sqrt(2.0f), 1e-5f);
    // Its world bounds grow to match.
    const engine::Bounds bounds = box.getComponent<engine::BoxCollider>()->bounds();
    EXPECT_NEAR(bounds.extents.x, 0.1f * std::sqrt(2.0f), 1e-5f);
    // A turn about y leaves the height alone; x and z are the extents that grow.
    EXPECT_NEAR(bounds.extents.y, 0.1f, 1e-6f);
    // 0.14 is just inside the grown extent of 0.141 and outside the 0.1 of an unturned box.
    EXPECT_TRUE(bounds.contains({0.0f, 0.0f, 0.14f}));
}
