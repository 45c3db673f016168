// Contacts and triggers: episodes begin and end once, reach the body's object, carry the other
// layer's name, and follow the layer matrix and the trigger flag.

#include <gtest/gtest.h>

#include "PhysicsTestContext.h"

using namespace physicstest;
using engine::Vec3;

TEST(Contact, BallDroppedOnTableComesToRestOnIt) {
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {1.0f, 0.05f, 1.0f}, 0.3f);
    engine::GameObject& ball = c.ball("Bola", {0.0f, 0.3f, 0.0f}, 0.02f);
    c.frames(150);
    auto* body = ball.getComponent<engine::Rigidbody>();
    EXPECT_NEAR(ball.transform().position().y, 0.02f, 0.002f);
    EXPECT_NEAR(ball.transform().position().x, 0.0f, 1e-3f);
    EXPECT_LT(glm::length(body->velocity()), 0.01f);
    // Bounces that never leave the surface by more than the touching distance are one touch;
    // a real bounce off the table is another. Either way the ball ends touching, not left.
    EXPECT_GE(c.count("Bola", "enter", "Mesa"), 1);
    EXPECT_EQ(c.count("Bola", "enter", "Mesa"), c.count("Bola", "exit", "Mesa") + 1);
    EXPECT_EQ(c.count("Mesa", "enter", "Bola"), c.count("Bola", "enter", "Mesa"));
}

TEST(Contact, BallRolledIntoWallBouncesWithOneBeginAndOneEnd) {
    PhysicsTestContext c;
    c.walledTable(0.3f, 0.02f);
    engine::GameObject& ball = c.ball("Bola", {0.0f, 0.02f, 0.0f}, 0.02f, {1.5f, 0.0f, 0.0f});
    c.frames(25);
    auto* body = ball.getComponent<engine::Rigidbody>();
    EXPECT_LT(body->velocity().x, -0.5f) << "the ball came back off the wall";
    EXPECT_LT(ball.transform().position().x, 0.28f);
    EXPECT_EQ(c.count("Bola", "enter", "ParedXMas"), 1);
    EXPECT_EQ(c.count("Bola", "exit", "ParedXMas"), 1);
    EXPECT_EQ(c.count("ParedXMas", "enter", "Bola"), 1);
    EXPECT_EQ(c.count("ParedXMas", "exit", "Bola"), 1);
    // Rolling along the table is one touch, never broken by the bounce.
    EXPECT_EQ(c.count("Bola", "enter", "Mesa"), 1);
    EXPECT_EQ(c.count("Bola", "exit", "Mesa"), 0);
    // The ball hears of the wall by its layer's name, with the normal pointing back at it.
    for (const Event& e : c.journal) {
        if (e.receiver == "Bola" && e.kind == "enter" && e.other == "ParedXMas") {
            EXPECT_EQ(e.layerName, "ReboteMesa");
            EXPECT_LT(e.normal.x, -0.9f);
        }
        if (e.receiver == "ParedXMas" && e.kind == "enter") {
            EXPECT_EQ(e.layerName, "Bola");
        }
    }
}

TEST(Contact, TriggerBallPassesThroughWallAndCollidesOnceSolid) {
    PhysicsTestContext c;
    c.box("Pared", kWall, {0.2f, 0.0f, 0.0f}, {0.02f, 0.2f, 0.2f}, 0.5f);
    engine::GameObject& ball = c.ball("Bola", {0.0f, 0.0f, 0.0f}, 0.02f, {1.0f, 0, 0}, false);
    auto* sphere = ball.getComponent<engine::SphereCollider>();
    sphere->setTrigger(true);
    c.frames(25);
    EXPECT_GT(ball.transform().position().x, 0.4f) << "a trigger passes through";
    EXPECT_EQ(c.count("", "enter"), 0);
    EXPECT_EQ(c.count("Bola", "trigger", "Pared"), 1);
    EXPECT_EQ(c.count("Pared", "trigger", "Bola"), 1);

    // Made solid again, it meets the wall on the way back.
    sphere->setTrigger(false);
    ball.getComponent<engine::Rigidbody>()->setVelocity({-1.0f, 0.0f, 0.0f});
    c.frames(25);
    EXPECT_GT(ball.transform().position().x, 0.2f) << "a solid ball stops at the wall";
    EXPECT_EQ(c.count("Bola", "enter", "Pared"), 1);
    EXPECT_EQ(c.count("Bola", "trigger", "Pared"), 1);
}

TEST(Contact, SwitchingToTriggerWhileTouchingEndsTheContact) {
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {1.0f, 0.05f, 1.0f});
    engine::GameObject& ball = c.ball("Bola", {0.0f, 0.02f, 0.0f}, 0.02f);
    c.frames(5);
    ASSERT_EQ(c.count("Bola", "enter", "Mesa"), 1);
    ball.getComponent<engine::SphereCollider>()->setTrigger(true);
    c.frames(2);
    EXPECT_EQ(c.count("Bola", "exit", "Mesa"), 1);
    EXPECT_EQ(c.count("Bola", "trigger", "Mesa"), 1);
}

TEST(Contact, KinematicRodPlacedIntoWallReportsItOnTheRodObject) {
    PhysicsTestContext c;
    c.box("Pared", kWall, {0.0f, 0.0f, 0.3f}, {1.0f, 0.2f, 0.02f});
    c.box("Mesa", kTable, {0.0f, -0.1f, 0.0f}, {1.0f, 0.05f, 1.0f});
    c.world().setLayerCollision(kRod, kTable, false);
    engine::GameObject& rod = c.scene.createObject("Barra");
    rod.setLayer(kRod);
    auto& body = rod.addComponent<engine::Rigidbody>();
    body.setKinematic(true);
    body.setUseGravity(false);
    rod.addComponent<Recorder>().journal = &c.journal;
    // The figures are children without bodies: one compound body, the rod's.
    for (float z : {-0.15f, 0.0f, 0.15f}) {
        engine::GameObject& figure =
            c.scene.createObject(z > 0.1f ? "FiguraFinal" : "Figura", &rod.transform());
        figure.setLayer(kRod);
        figure.transform().setLocalPosition({0.0f, 0.0f, z});
        figure.addComponent<engine::BoxCollider>().setSize({0.024f, 0.1f, 0.05f});
    }
    // Placed directly every frame, as a rod's own component does.
    for (int frame = 0; frame < 20; ++frame) {
        rod.transform().translate({0.0f, 0.0f, 0.01f});
        c.frames(1);
    }
    EXPECT_EQ(c.count("Barra", "enter", "Pared"), 1);
    EXPECT_EQ(c.count("Pared", "enter", "Barra"), 0) << "the wall hears of the figure";
    EXPECT_EQ(c.count("Pared", "enter", "FiguraFinal"), 1);
    EXPECT_EQ(c.count("", "enter", "Mesa"), 0) << "rods and table do not collide";
    for (const Event& e : c.journal) {
        if (e.receiver == "Barra") {
            EXPECT_EQ(e.layerName, "ReboteMesa");
            EXPECT_EQ(e.thisCollider, "FiguraFinal");
        }
    }
    // Kinematic bodies follow their placement exactly.
    EXPECT_NEAR(rod.transform().position().z, 0.2f, 1e-5f);
}

TEST(Contact, ChildColliderContactReachesTheParentBodyAndMovesWithIt) {
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {1.0f, 0.05f, 1.0f});
    engine::GameObject& parent = c.scene.createObject("Cuerpo");
    parent.setLayer(kBall);
    parent.transform().setPosition({0.0f, 0.2f, 0.0f});
    parent.addComponent<engine::Rigidbody>();
    parent.addComponent<Recorder>().journal = &c.journal;
    engine::GameObject& child = c.scene.createObject("Pie", &parent.transform());
    child.setLayer(kBall);
    child.transform().setLocalPosition({0.0f, -0.05f, 0.0f});
    child.addComponent<engine::SphereCollider>().setRadius(0.02f);
    child.addComponent<Recorder>().journal = &c.journal;
    c.frames(100);
    EXPECT_EQ(c.count("Cuerpo", "enter", "Mesa"), 1);
    EXPECT_EQ(c.count("Pie", "enter"), 0) << "the child's own object is not the receiver";
    // The body rests on its child's sphere: origin 0.05 above the sphere's centre.
    EXPECT_NEAR(parent.transform().position().y, 0.07f, 0.003f);
    EXPECT_NEAR(child.transform().position().y, 0.02f, 0.003f);
}

TEST(Contact, LayersLeftOutOfTheMatrixPassThrough) {
    PhysicsTestContext c;
    c.world().setLayerCollision("Bola", "Fantasma", false);
    EXPECT_FALSE(c.world().layersCollide(kGhost, kBall));
    EXPECT_TRUE(c.world().layersCollide(kWall, kBall));
    c.box("Fantasma", kGhost, {0.1f, 0.0f, 0.0f}, {0.02f, 0.2f, 0.2f});
    c.box("Pared", kWall, {0.3f, 0.0f, 0.0f}, {0.02f, 0.2f, 0.2f});
    engine::GameObject& ball = c.ball("Bola", {0.0f, 0.0f, 0.0f}, 0.02f, {1.0f, 0, 0}, false);
    c.frames(30);
    EXPECT_EQ(c.count("", "enter", "Fantasma"), 0);
    EXPECT_EQ(c.count("", "trigger", "Fantasma"), 0);
    EXPECT_EQ(c.count("Bola", "enter", "Pared"), 1);
    EXPECT_LT(ball.transform().position().x, 0.3f);
    // Unknown names change nothing and say so.
    c.world().setLayerCollision("Bola", "NoExiste", false);
    EXPECT_TRUE(c.log.saw("physics: unknown layer in the collision matrix: 'NoExiste'"));
}

TEST(Contact, AChildOnALayerLeftOutOfTheMatrixDoesNotPushWhatItsSiblingsMeet) {
    // A rod with a figure (meets balls) and an end stop (meets walls only), one compound body:
    // the stop sweeps through a ball at rest, the figure then pushes it.
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {2.0f, 0.05f, 2.0f});
    for (int layer = 0; layer < engine::Layers::kCount; ++layer)
        c.world().setLayerCollision(kGhost, layer, layer == kWall);
    c.world().setLayerCollision(kRod, kTable, false);
    engine::GameObject& rod = c.scene.createObject("Barra");
    rod.setLayer(kRod);
    rod.transform().setPosition({0.0f, 0.05f, 0.0f});
    auto& body = rod.addComponent<engine::Rigidbody>();
    body.setKinematic(true);
    body.setUseGravity(false);
    c.box("Figura", kRod, {0.0f, 0.05f, 0.0f}, {0.024f, 0.1f, 0.05f}, 0.0f, &rod.transform());
    c.box("Tope", kGhost, {0.0f, 0.05f, 0.2f}, {0.024f, 0.1f, 0.01f}, 0.0f, &rod.transform());
    engine::GameObject& ball = c.ball("Bola", {0.0f, 0.02f, 0.3f}, 0.02f);
    c.frames(20);  // at rest on the table
    const engine::Vec3 reposo = ball.transform().position();
    // The stop passes through the ball's place while the figure is still short of it.
    for (int frame = 0; frame < 12; ++frame) {
        rod.transform().translate({0.0f, 0.0f, 0.01f});
        c.frames(1);
    }
    EXPECT_NEAR(ball.transform().position().z, reposo.z, 1e-3f) << "the stop went through";
    EXPECT_EQ(c.count("Bola", "enter", "Tope"), 0);
    for (int frame = 0; frame < 20; ++frame) {
        rod.transform().translate({0.0f, 0.0f, 0.01f});
        c.frames(1);
    }
    EXPECT_GT(ball.transform().position().z, reposo.z + 0.02f) << "the figure pushed";
    EXPECT_GE(c.count("Bola", "enter", "Figura"), 1);
}

TEST(Contact, ObjectsLeavingTheWorldGetNoFurtherNotifications) {
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {1.0f, 0.05f, 1.0f});
    engine::GameObject& gone = c.ball("Destruida", {-0.2f, 0.1f, 0.0f}, 0.02f);
    engine::GameObject& off = c.ball("Apagada", {0.2f, 0.1f, 0.0f}, 0.02f);
    c.frames(1);
    c.scene.destroy(gone);
    off.getComponent<engine::SphereCollider>()->setEnabled(false);
    c.frames(60);
    EXPECT_EQ(c.count("Destruida", "enter"), 0);
    EXPECT_EQ(c.count("Apagada", "enter"), 0);
    EXPECT_LT(off.transform().position().y, -0.2f) << "a body without a live collider falls";
    // Enabled again it is a solid ball once more; its next touch begins afresh.
    off.transform().setPosition({0.2f, 0.021f, 0.0f});
    off.getComponent<engine::Rigidbody>()->setVelocity(Vec3(0.0f));
    off.getComponent<engine::SphereCollider>()->setEnabled(true);
    c.frames(60);
    EXPECT_EQ(c.count("Apagada", "enter", "Mesa"), 1);
    EXPECT_NEAR(off.transform().position().y, 0.02f, 0.002f);
}

TEST(Contact, CollidersAddedOrRelayeredLaterMeetBallsAtRest) {
    PhysicsTestContext c;
    c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {1.0f, 0.05f, 1.0f});
    engine::GameObject& ball = c.ball("Bola", {0.0f, 0.02f, 0.0f}, 0.02f);
    c.frames(200);
    ASSERT_TRUE(ball.getComponent<engine::Rigidbody>()->isSleeping());
    // A box made against a sleeping ball is touched at once.
    c.box("Caja", kWall, {0.03f, 0.05f, 0.0f}, {0.02f, 0.1f, 0.1f});
    c.frames(2);
    EXPECT_EQ(c.count("Bola", "enter", "Caja"), 1);
    // Moved to a layer that does not collide with balls, it lets the ball through.
    c.world().setLayerCollision(kGhost, kBall, false);
    c.scene.find("Caja")->setLayer(kGhost);
    ball.getComponent<engine::Rigidbody>()->setVelocity({1.0f, 0.0f, 0.0f});
    c.frames(10);
    EXPECT_GT(ball.transform().position().x, 0.1f);
    EXPECT_EQ(c.count("Bola", "exit", "Caja"), 1) << "the touch that began ends once";
}

TEST(Contact, BallsAtRestFeelWhatTheyRestOnMoveOrGo) {
    PhysicsTestContext c;
    engine::GameObject& table = c.box("Mesa", kTable, {0.0f, -0.025f, 0.0f}, {1.0f, 0.05f, 1.0f});
    engine::GameObject& shelf = c.box("Repisa", kWall, {0.3f, 0.2f, 0.0f}, {0.1f, 0.02f, 0.1f});
    engine::GameObject& high = c.ball("Alta", {0.3f, 0.23f, 0.0f}, 0.02f);
    engine::GameObject& low = c.ball("Baja", {-0.3f, 0.02f, 0.0f}, 0.02f);
    c.frames(200);
    ASSERT_TRUE(high.getComponent<engine::Rigidbody>()->isSleeping());
    ASSERT_TRUE(low.getComponent<engine::Rigidbody>()->isSleeping());
    c.scene.destroy(shelf);
    table.transform().translate({0.0f, -0.1f, 0.0f});
    c.frames(40);
    EXPECT_NEAR(high.transform().position().y, -0.08f, 0.003f) << "fell to the lowered table";
    EXPECT_NEAR(low.transform().position().y, -0.08f, 0.003f);
}

TEST(Contact, TriggersOnStaticAndMovingObjectsAreEnteredOnce) {
    // A box that is a trigger, standing still, or carried by a kinematic body through a ball.
    for (bool carried : {false, true}) {
        PhysicsTestContext c;
        engine::GameObject& ball = c.ball("Bola", {0.3f, 0.0f, 0.0f}, 0.02f, Vec3(0.0f), false);
        engine::GameObject* carrier = nullptr;
        if (carried) {
            carrier = &c.scene.createObject("Portador");
            auto& body = carrier->addComponent<engine::Rigidbody>();
            body.setKinematic(true);
            carrier->addComponent<Recorder>().journal = &c.journal;
        } else {
            ball.getComponent<engine::Rigidbody>()->setVelocity({-1.0f, 0.0f, 0.0f});
        }
        engine::GameObject& box = c.box("Caja", kWall, Vec3(0.0f), Vec3(0.05f), 0.0f,
                                        carrier ? &carrier->transform() : nullptr);
        box.getComponent<engine::BoxCollider>()->setTrigger(true);
        for (int frame = 0; frame < 40; ++frame) {
            if (carrier)
                carrier->transform().translate({0.02f, 0.0f, 0.0f});
            c.frames(1);
        }
        const std::string receiver = carried ? "Portador" : "Caja";
        EXPECT_EQ(c.count("Bola", "trigger", "Caja"), 1) << receiver;
        EXPECT_EQ(c.count(receiver, "trigger", "Bola"), 1) << receiver;
        EXPECT_EQ(c.count("", "enter"), 0) << receiver;
        EXPECT_NEAR(ball.getComponent<engine::Rigidbody>()->velocity().x, carried ? 0.0f : -1.0f,
                    1e-5f)
            << "a trigger pushes nothing";
    }
}
