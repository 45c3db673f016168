// Fast balls never pass through thin walls, whatever their size, speed or angle within what
// the table sees.

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestContext.h"

using namespace physicstest;
using engine::Vec3;

TEST(Tunnelling, FastBallNeverPassesAThinWall) {
    struct Case {
        float radius;
        float speed;
        float degrees;  // angle of the shot from +x toward +z
    };
    const Case cases[] = {
        {0.02f, 5.0f, 0.0f},  {0.02f, 5.0f, 30.0f}, {0.02f, 5.0f, 60.0f}, {0.04f, 5.0f, 0.0f},
        {0.04f, 5.0f, 45.0f}, {0.01f, 5.0f, 0.0f},  {0.02f, 8.0f, 10.0f},
    };
    for (const Case& k : cases) {
        PhysicsTestContext c;
        c.walledTable(0.3f, 0.01f);
        const float r = k.degrees * 3.14159265f / 180.0f;
        engine::GameObject& ball = c.ball("Bola", {0.0f, k.radius, 0.0f}, k.radius,
                                          {k.speed * std::cos(r), 0.0f, k.speed * std::sin(r)});
        float worst = 0.0f;
        for (int frame = 0; frame < 100; ++frame) {
            c.frames(1);
            const Vec3 p = ball.transform().position();
            worst = std::max({worst, std::fabs(p.x), std::fabs(p.z)});
        }
        EXPECT_LT(worst, 0.3f) << "radius " << k.radius << " speed " << k.speed << " angle "
                               << k.degrees;
        EXPECT_GE(c.count("Bola", "enter", "ParedXMas") + c.count("Bola", "enter", "ParedZMas"), 1);
    }
}

TEST(Tunnelling, FastBodiesSplitTheStepUpToTheLimit) {
    struct Case {
        float speed;
        int substeps;  // radius 0.02, no gravity: half the radius per internal step
    };
    for (const Case& k :
         {Case{0.0f, 1}, Case{0.5f, 1}, Case{0.51f, 2}, Case{5.0f, 10}, Case{100.0f, 16}}) {
        PhysicsTestContext c;
        c.ball("Bola", Vec3(0.0f), 0.02f, {k.speed, 0.0f, 0.0f}, false);
        c.frames(1);  // the body enters the world
        c.frames(1);
        EXPECT_EQ(c.world().profile().substeps, k.substeps) << "speed " << k.speed;
    }
}
