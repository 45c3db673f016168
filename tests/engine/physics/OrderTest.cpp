// The order of notifications and the repeatability of a run: the receiver of the earlier-made
// collider hears first, a receiver marked for destruction hears nothing more, and the same
// scripted table gives the same poses and notifications every time.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "PhysicsTestContext.h"

using namespace physicstest;
using engine::Vec3;

namespace {

/// Destroys the object it touches, as a box hit by a ball removes that ball.
class Remover : public engine::Component {
  public:
    std::vector<Event>* journal = nullptr;
    void onCollisionEnter(const engine::Collision& c) override {
        journal->push_back(
            {gameObject().name(), "enter", c.gameObject->name(), c.layerName, "", {}});
        scene().destroy(*c.gameObject);
        scene().destroy(gameObject());
    }
};

}  // namespace

TEST(Order, EarlierColliderHearsFirstAndDestroyedReceiversHearNothingMore) {
    for (bool boxFirst : {true, false}) {
        PhysicsTestContext c;
        auto makeBox = [&] {
            engine::GameObject& box = c.scene.createObject("Caja");
            box.setLayer(kWall);
            box.transform().setPosition({0.2f, 0.0f, 0.0f});
            box.addComponent<engine::BoxCollider>().setSize(Vec3(0.05f));
            box.addComponent<Remover>().journal = &c.journal;
        };
        if (boxFirst)
            makeBox();
        engine::GameObject& ball = c.ball("Bola", Vec3(0.0f), 0.02f, {1.0f, 0.0f, 0.0f}, false);
        if (!boxFirst)
            makeBox();
        c.frames(20);
        ASSERT_FALSE(c.journal.empty());
        if (boxFirst) {
            // The box hears first and removes both: the ball, marked, hears nothing.
            ASSERT_EQ(c.journal.size(), 1u);
            EXPECT_EQ(c.journal[0].receiver, "Caja");
        } else {
            ASSERT_EQ(c.journal.size(), 2u);
            EXPECT_EQ(c.journal[0].receiver, "Bola");
            EXPECT_EQ(c.journal[1].receiver, "Caja");
        }
        EXPECT_EQ(c.scene.find("Caja"), nullptr);
        EXPECT_EQ(c.scene.find("Bola"), nullptr);
        (void)ball;
    }
}

TEST(Order, TheSameTableRunsTheSameEveryTime) {
    auto run = [] {
        PhysicsTestContext c;
        c.walledTable(0.3f, 0.02f);
        std::vector<engine::GameObject*> balls;
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * 0.5236f;
            balls.push_back(&c.ball("Bola" + std::to_string(i),
                                    {0.2f * std::cos(a), 0.02f, 0.2f * std::sin(a)}, 0.02f,
                                    {-2.0f * std::sin(a + 0.3f), 0.0f, 2.0f * std::cos(a)}));
        }
        c.frames(150);
        std::size_t hash = 0;
        auto mix = [&hash](std::size_t value) { hash = hash * 1000003u ^ value; };
        for (engine::GameObject* ball : balls) {
            const Vec3 p = ball->transform().position();
            std::uint32_t bits[3];
            std::memcpy(bits, &p, sizeof bits);
            for (std::uint32_t b : bits)
                mix(b);
        }
        for (const Event& e : c.journal)
            mix(std::hash<std::string>{}(e.receiver + e.kind + e.other));
        return std::make_pair(hash, c.journal.size());
    };
    const auto first = run();
    EXPECT_GT(first.second, 24u) << "the balls met walls and one another";
    EXPECT_EQ(run(), first);
}

TEST(Order, ASceneRunsTheSameWhateverSceneCameBefore) {
    // The table of the case above, on its own and after another scene of balls: the broadphase
    // and the pair cache that scene left must not change a bit of it.
    const auto table = [](PhysicsTestContext& c, int balls, float speed) {
        c.walledTable(0.3f, 0.02f);
        for (int i = 0; i < balls; ++i) {
            const float a = static_cast<float>(i) * 0.5236f;
            c.ball("Bola" + std::to_string(i), {0.2f * std::cos(a), 0.02f, 0.2f * std::sin(a)},
                   0.02f, {-speed * std::sin(a + 0.3f), 0.0f, speed * std::cos(a)});
        }
    };
    const auto run = [&](bool sceneBefore) {
        PhysicsTestContext c;
        c.scene.sceneManager().registerScene("Antes", [&](engine::Scene&) { table(c, 7, 3.0f); });
        c.scene.sceneManager().registerScene("Mesa", [&](engine::Scene&) { table(c, 12, 2.0f); });
        if (sceneBefore) {
            c.scene.sceneManager().loadScene("Antes");
            c.frames(97);
        }
        c.scene.sceneManager().loadScene("Mesa");
        c.journal.clear();
        c.frames(150);
        std::vector<std::uint32_t> bits;
        for (int i = 0; i < 12; ++i) {
            const Vec3 p = c.scene.find("Bola" + std::to_string(i))->transform().position();
            std::uint32_t xyz[3];
            std::memcpy(xyz, &p, sizeof xyz);
            bits.insert(bits.end(), xyz, xyz + 3);
        }
        return std::make_pair(bits, c.journal.size());
    };
    EXPECT_EQ(run(true), run(false));
}
