// The call after each physics step: every running component's afterPhysicsStep comes after the
// step has moved the bodies and before the step's contacts are told, once per step, so that a
// body placed there is where the contact handlers, update and the next step find it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PhysicsTestContext.h"

using namespace physicstest;
using engine::Vec3;

namespace {

/// One call the journal saw: which, and the body's x at that moment.
struct Call {
    std::string what;
    float x;
};

/// Writes each of its calls, with where its body stands, to `calls`; when `backTo` is set, the
/// first afterPhysicsStep that finds the body past `limit` puts it back at `backTo`.
class StepJournal : public engine::Component {
  public:
    std::vector<Call>* calls = nullptr;
    float limit = 1e9f;
    float backTo = 0.0f;
    bool putBack = false;

    void fixedUpdate() override { add("fixed"); }
    void afterPhysicsStep() override {
        add("after");
        if (putBack && x() > limit) {
            putBack = false;
            getComponent<engine::Rigidbody>()->setPosition({backTo, 0.0f, 0.0f});
        }
    }
    void onCollisionEnter(const engine::Collision&) override { add("enter"); }
    void onTriggerEnter(engine::Collider&) override { add("trigger"); }
    bool handlesTriggerEnter() const override { return true; }
    void update() override { add("update"); }

  private:
    float x() const { return getComponent<engine::Rigidbody>()->position().x; }
    void add(const char* what) { calls->push_back({what, x()}); }
};

std::vector<std::string> names(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const Call& call : calls)
        out.push_back(call.what);
    return out;
}

TEST(AfterPhysicsStep, ComesAfterEachStepsMoveAndBeforeItsContacts) {
    PhysicsTestContext c;
    c.world().setGravity(Vec3(0.0f));
    // A ball of radius 0.02 at 1 unit per second, 0.02 a step, meets a box whose face is at
    // x = 0.2 after a few frames of two steps each.
    c.box("Caja", kWall, {0.25f, 0.0f, 0.0f}, Vec3(0.1f));
    engine::GameObject& ball = c.ball("Bola", Vec3(0.0f), 0.02f, {1.0f, 0.0f, 0.0f}, false);
    std::vector<Call> calls;
    ball.addComponent<StepJournal>().calls = &calls;

    c.frames(1, 0.04);
    ASSERT_EQ(names(calls),
              (std::vector<std::string>{"fixed", "after", "fixed", "after", "update"}));
    // Each call after a step sees that step's move.
    EXPECT_NEAR(calls[1].x - calls[0].x, 0.02f, 1e-4f);
    EXPECT_NEAR(calls[3].x - calls[2].x, 0.02f, 1e-4f);
    EXPECT_EQ(calls[2].x, calls[1].x);

    c.frames(10, 0.04);
    const std::vector<std::string> seen = names(calls);
    const auto enter = std::find(seen.begin(), seen.end(), "enter");
    ASSERT_NE(enter, seen.end()) << "the ball met the box";
    EXPECT_EQ(*(enter - 1), "after") << "a step's contacts are told after the call after it";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "after"),
              std::count(seen.begin(), seen.end(), "fixed"));
}

TEST(AfterPhysicsStep, ABodyPlacedThereIsWhereItsContactHandlersUpdateAndTheNextStepFindIt) {
    // A trigger from x = 0.05 to 0.15 on the ball's way: the ball (radius 0.02, 0.02 a step)
    // reaches it on its second step. Put back at -0.2 after that step, the trigger's entry is
    // still told (the step found it), but its handler already finds the ball put back.
    PhysicsTestContext c;
    c.world().setGravity(Vec3(0.0f));
    c.box("Puerta", kWall, {0.1f, 0.0f, 0.0f}, Vec3(0.1f))
        .getComponent<engine::BoxCollider>()
        ->setTrigger(true);
    engine::GameObject& ball = c.ball("Bola", Vec3(0.0f), 0.02f, {1.0f, 0.0f, 0.0f}, false);
    std::vector<Call> calls;
    StepJournal& journal = ball.addComponent<StepJournal>();
    journal.calls = &calls;
    journal.limit = 0.03f;
    journal.backTo = -0.2f;
    journal.putBack = true;

    c.frames(3, 0.04);
    ASSERT_FALSE(journal.putBack) << "the ball passed the limit";
    ASSERT_GE(calls.size(), 6u);
    ASSERT_EQ(names(calls)[3], "after");
    EXPECT_NEAR(calls[3].x, 0.04f, 1e-4f) << "the step's own pose, before the placing";
    EXPECT_EQ(names(calls)[4], "trigger");
    // The trigger's handler, update and every step from then on find the ball where it was put
    // (and moved on from there at its own speed).
    EXPECT_FLOAT_EQ(calls[4].x, -0.2f);
    for (std::size_t i = 5; i < calls.size(); ++i)
        EXPECT_LT(calls[i].x, -0.1f) << calls[i].what << " #" << i;
    EXPECT_NEAR(calls.back().x, -0.12f, 1e-4f);
}

}  // namespace
