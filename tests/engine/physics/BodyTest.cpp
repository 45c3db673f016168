// Bodies: the object and the body kept in step both ways, motion read and set, moves carried
// out at the next step, forces, drag, freezing, kinematic switches, and triggers sent by hand.

#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsTestContext.h"
#include "engine/core/Assert.h"
#include "engine/physics/Physics.h"

using namespace physicstest;
using engine::Quat;
using engine::Vec3;

namespace {

// The object must already carry a Rigidbody: the pointer that getComponent returns is dereferenced
// without a check.
engine::Rigidbody& bodyOf(engine::GameObject& object) {
    return *object.getComponent<engine::Rigidbody>();
}

}  // namespace

TEST(Body, ObjectAndBodyFollowEachOther) {
    PhysicsTestContext c;
    engine::GameObject& parent = c.scene.createObject("Soporte");
    // The final false leaves gravity off, so y stays at 1 and only the starting velocity moves the
    // ball.
    engine::GameObject& ball = c.ball("Bola", {0.0f, 1.0f, 0.0f}, 0.02f, {1.0f, 0.0f, 0.0f}, false);
    ball.transform().setParent(&parent.transform());
    // Ten frames of 0.02 s at 1 unit per second carry the ball from x = 0 to 0.2.
    c.frames(10);
    // Each step writes the body's pose back.
    EXPECT_NEAR(ball.transform().position().x, 0.2f, 1e-5f);
    EXPECT_NEAR(bodyOf(ball).position().x, 0.2f, 1e-5f);
    // Placing the object teleports the body and keeps its velocity.
    ball.transform().setPosition({-1.0f, 1.0f, 0.0f});
    // Five more frames add 0.1, from -1 to -0.9. Had the teleport cleared the velocity, the ball
    // would still stand at -1.
    c.frames(5);
    EXPECT_NEAR(ball.transform().position().x, -0.9f, 1e-5f);
    EXPECT_NEAR(bodyOf(ball).velocity().x, 1.0f, 1e-5f);
    // So does placing a parent.
    parent.transform().setPosition({0.0f, 0.5f, 0.0f});
    // The parent rises by 0.5 and keeps x = 0, so the ball's height goes from 1 to 1.5 while its x
    // runs on from -0.9 to -0.8.
    c.frames(5);
    EXPECT_NEAR(ball.transform().position().x, -0.8f, 1e-5f);
    EXPECT_NEAR(ball.transform().position().y, 1.5f, 1e-5f);
    // The body's own setters place the object at once.
    bodyOf(ball).setPosition({3.0f, 0.0f, 0.0f});
    // No frame runs between the setter and this check, and the parent still stands at y = 0.5: the
    // position given to the body is a world position, not one relative to the parent.
    EXPECT_EQ(ball.transform().position(), Vec3(3.0f, 0.0f, 0.0f));
}

TEST(Body, RotationAndPositionMovesWaitForTheNextStep) {
    PhysicsTestContext c;
    engine::GameObject& ball = c.ball("Bola", {0.0f, 1.0f, 0.0f}, 0.02f, Vec3(0.0f), false);
    c.frames(1);
    const Quat turned = engine::eulerToRotation({0.0f, 90.0f, 0.0f});
    bodyOf(ball).moveRotation(turned);
    bodyOf(ball).movePosition({0.5f, 1.0f, 0.0f});
    EXPECT_NEAR(ball.transform().eulerAngles().y, 0.0f, 1e-3f) << "nothing happens before the step";
    EXPECT_NEAR(ball.transform().position().x, 0.0f, 1e-6f);
    c.frames(1);
    // A quaternion and its negative are the same rotation, so the dot product may come out as 1 or
    // -1; its absolute value is what tells that the two match.
    EXPECT_NEAR(std::fabs(glm::dot(ball.transform().rotation(), turned)), 1.0f, 1e-5f);
    EXPECT_NEAR(ball.transform().position().x, 0.5f, 1e-5f);
    // A frame with no physics step (a time scale of 0) carries out nothing yet.
    bodyOf(ball).moveRotation(engine::identityRotation());
    // The move asked for just before has to outlast these stepless frames: it is neither applied
    // early nor dropped, and the first step after the scale returns to 1 carries it out.
    c.scene.time().timeScale = 0.0;
    c.frames(3);
    EXPECT_NEAR(std::fabs(glm::dot(ball.transform().rotation(), turned)), 1.0f, 1e-5f);
    c.scene.time().timeScale = 1.0;
    c.frames(1);
    // The identity rotation has w = 1, or -1 in its negated form.
    EXPECT_NEAR(std::fabs(ball.transform().rotation().w), 1.0f, 1e-5f);
}

TEST(Body, VelocitiesForcesAndDrag) {
    struct Case {
        const char* what;
        engine::ForceMode mode;
        Vec3 push;
        float expectedX;  // after one step, from rest; mass 0.5
    };
    // Force and impulse are divided by the mass, the other two are not; force and acceleration are
    // multiplied by the step of 0.02 s, the other two are not. A push of 1 on a mass of 0.5 thus
    // gives 0.04, 0.02, 2 and 1.
    const Case cases[] = {
        {"force", engine::ForceMode::Force, {1.0f, 0, 0}, 1.0f / 0.5f * 0.02f},
        {"acceleration", engine::ForceMode::Acceleration, {1.0f, 0, 0}, 0.02f},
        {"impulse", engine::ForceMode::Impulse, {1.0f, 0, 0}, 2.0f},
        {"velocity change", engine::ForceMode::VelocityChange, {1.0f, 0, 0}, 1.0f},
    };
    for (const Case& k : cases) {
        PhysicsTestContext c;
        engine::GameObject& ball = c.ball("Bola", {0.0f, 1.0f, 0.0f}, 0.02f, Vec3(0.0f), false);
        // A mass other than 1 is needed to tell the modes apart: with 1, force would equal
        // acceleration and impulse would equal velocity change.
        bodyOf(ball).setMass(0.5f);
        c.frames(1);
        bodyOf(ball).addForce(k.push, k.mode);
        EXPECT_NEAR(bodyOf(ball).velocity().x, k.expectedX, 1e-5f) << k.what << " is read at once";
        // The second reading, after a step, shows that the push already visible above is not added
        // again by the step.
        c.frames(1);
        EXPECT_NEAR(bodyOf(ball).velocity().x, k.expectedX, 1e-5f) << k.what;
    }

    PhysicsTestContext c;
    // A velocity set before the first step is kept for it.
    engine::GameObject& ball = c.ball("Bola", {0.0f, 1.0f, 0.0f}, 0.02f, {0.0f, 0.0f, 2.0f}, false);
    EXPECT_EQ(bodyOf(ball).velocity(), Vec3(0.0f, 0.0f, 2.0f));
    bodyOf(ball).setDrag(0.5f);
    // A drag of 0.5 over a step of 0.02 s gives a divisor of 1.01, so ten steps bring the speed
    // from 2 down to about 1.81.
    c.frames(10);
    // Drag divides the speed by (1 + drag × step) every step.
    EXPECT_NEAR(bodyOf(ball).velocity().z, 2.0f / std::pow(1.01f, 10.0f), 1e-4f);
    bodyOf(ball).setAngularVelocity({0.0f, 3.0f, 0.0f});
    EXPECT_EQ(bodyOf(ball).angularVelocity(), Vec3(0.0f, 3.0f, 0.0f));
    // Gravity pulls only bodies that use it.
    bodyOf(ball).setUseGravity(true);
    // Drag and the speed left along z are cleared first, so that ten steps of gravity alone give
    // -9.81 × 0.2, about -1.96.
    bodyOf(ball).setDrag(0.0f);
    bodyOf(ball).setVelocity(Vec3(0.0f));
    c.frames(10);
    EXPECT_NEAR(bodyOf(ball).velocity().y, -9.81f * 0.2f, 1e-3f);
}

TEST(Body, FrozenRotationIsNeverTurnedByPhysics) {
    // The unfrozen run is the control: it shows that this landing does turn the box, without which
    // the frozen run would prove nothing.
    for (bool frozen : {false, true}) {
        PhysicsTestContext c;
        c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {1.0f, 0.05f, 1.0f});
        engine::GameObject& crate = c.scene.createObject("Caja");
        crate.transform().setPosition({0.0f, 0.1f, 0.0f});
        crate.transform().setEulerAngles({0.0f, 0.0f, 30.0f});
        auto& body = crate.addComponent<engine::Rigidbody>();
        body.setFreezeRotation(frozen);
        crate.addComponent<engine::BoxCollider>().setSize({0.05f, 0.05f, 0.05f});
        c.frames(60);
        const float tilt = crate.transform().eulerAngles().z;
        if (frozen) {
            EXPECT_NEAR(tilt, 30.0f, 1e-3f);
        } else {
            EXPECT_GT(std::fabs(tilt - 30.0f), 5.0f) << "a box landing on its edge tips over";
        }
    }
}

TEST(Body, KinematicBodiesIgnoreForcesUntilMadeDynamic) {
    PhysicsTestContext c;
    engine::GameObject& ball = c.ball("Bola", {0.0f, 1.0f, 0.0f}, 0.02f);
    bodyOf(ball).setKinematic(true);
    c.frames(5);
    bodyOf(ball).setVelocity({1.0f, 0.0f, 0.0f});
    bodyOf(ball).addForce({0.0f, 5.0f, 0.0f}, engine::ForceMode::VelocityChange);
    c.frames(5);
    // Compared exactly: gravity, the velocity set and the push have each left the kinematic body
    // where it was.
    EXPECT_EQ(ball.transform().position(), Vec3(0.0f, 1.0f, 0.0f));
    bodyOf(ball).setKinematic(false);
    c.frames(5);
    // Five steps of gravity lower the ball by about 0.06. Had the upward push of 5 been kept for
    // this moment, the ball would have risen by about 0.5 instead.
    EXPECT_LT(ball.transform().position().y, 0.99f);
}

TEST(Body, InactiveObjectsLeaveTheSimulationAndComeBackWhereTheyAre) {
    PhysicsTestContext c;
    engine::GameObject& ball = c.ball("Bola", {0.0f, 1.0f, 0.0f}, 0.02f);
    c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {1.0f, 0.05f, 1.0f});
    c.frames(2);
    const int before = c.world().simulatedObjectCount();
    ball.setActive(false);
    c.frames(10);
    EXPECT_EQ(c.world().simulatedObjectCount(), before - 1);
    // Read before the object is placed elsewhere; the check below 1 shows that the fall of the
    // first two frames was kept.
    const float y = ball.transform().position().y;
    // The table's top is at y = 0, so the ball rests at its radius, 0.02; starting 0.001 above
    // that, it settles with a single touch.
    ball.transform().setPosition({0.3f, 0.021f, 0.0f});
    ball.setActive(true);
    c.frames(30);
    EXPECT_LT(y, 1.0f);
    EXPECT_NEAR(ball.transform().position().x, 0.3f, 1e-3f);
    EXPECT_NEAR(ball.transform().position().y, 0.02f, 0.002f);
    EXPECT_EQ(c.count("Bola", "enter", "Mesa"), 1);
}

namespace {

/// Counts the trigger-enter notifications it handles.
class TriggerCounter : public engine::Component {
  public:
    int count = 0;
    engine::Collider* last = nullptr;
    void onTriggerEnter(engine::Collider& other) override {
        ++count;
        last = &other;
    }
    bool handlesTriggerEnter() const override { return true; }
};

}  // namespace

// No frame is run here: the notifications are counted as soon as the call returns, without a
// physics step or an overlap.
TEST(Body, TriggerEnterSentByHandReachesEveryReceiverOrSaysThereIsNone) {
    PhysicsTestContext c;
    engine::GameObject& guard = c.box("Guardia", kBall, Vec3(0.0f), Vec3(0.1f));
    auto& collider = *guard.getComponent<engine::BoxCollider>();
    engine::GameObject& target = c.scene.createObject("Sensor");
    auto& first = target.addComponent<TriggerCounter>();
    auto& second = target.addComponent<TriggerCounter>();
    second.setEnabled(false);  // disabled components hear it too
    engine::Physics::sendTriggerEnter(target, collider);
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 1);
    EXPECT_EQ(first.last, &collider);
    EXPECT_FALSE(c.log.saw("SendMessage OnTriggerEnter has no receiver!"));

    // A collider alone is no receiver; with no component to handle the entry, the call logs the
    // message once.
    engine::GameObject& deaf = c.scene.createObject("Sordo");
    deaf.addComponent<engine::BoxCollider>();
    engine::Physics::sendTriggerEnter(deaf, collider);
    EXPECT_EQ(c.log.count("SendMessage OnTriggerEnter has no receiver!"), 1);
}

// Where the checks for programmer errors are on, the same calls stop the program instead
// (AssertDeathTest.cpp).
#if !VOLANDRA_ASSERTS
TEST(Body, NonFiniteMotionIsRefusedAndSaid) {
    PhysicsTestContext c;
    engine::GameObject& ball = c.ball("Bola", {0.0f, 1.0f, 0.0f}, 0.02f, {1.0f, 0.0f, 0.0f}, false);
    c.frames(1);
    const float nan = std::nanf("");
    bodyOf(ball).setVelocity({nan, 0.0f, 0.0f});
    bodyOf(ball).addForce({0.0f, INFINITY, 0.0f});
    // Three bad components in one call still make a single message, as the count below checks.
    bodyOf(ball).movePosition({nan, nan, nan});
    bodyOf(ball).moveRotation(Quat(nan, 0.0f, 0.0f, 0.0f));
    c.frames(5);
    // Six frames at the untouched speed of 1 give 0.12: the refused move neither displaced the
    // ball nor halted it.
    EXPECT_NEAR(ball.transform().position().x, 0.12f, 1e-5f);
    EXPECT_EQ(bodyOf(ball).velocity(), Vec3(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(c.log.saw("physics: 'Bola' was given a non-finite velocity; ignored"));
    EXPECT_TRUE(c.log.saw("physics: 'Bola' was given a non-finite force; ignored"));
    EXPECT_EQ(c.log.count("physics: 'Bola' was given a non-finite position; ignored"), 1);
    EXPECT_EQ(c.log.count("physics: 'Bola' was given a non-finite rotation; ignored"), 1);
}
#endif
