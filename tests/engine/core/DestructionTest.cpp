// Destruction at the end of the frame, after a delay and at once, children included.

#include <gtest/gtest.h>

#include "SceneFixture.h"

using enginetest::SceneFixture;

namespace {

// Counts live components through a shared int, so the cases can tell when an object is freed apart
// from when lookups stop finding it. A Probe raises the count in awake() and lowers it in its
// destructor, and makeFamily() puts one on a parent and one on its child, so an intact family
// counts two. The cases then call destroy() or destroyNow(), step the scene, and compare the count
// with what find() returns.
struct Probe : engine::Component {
    explicit Probe(int* counter) : alive(counter) {}
    int* alive;
    void awake() override { ++*alive; }
    ~Probe() override { --*alive; }
};

struct Destroyer : engine::Component {
    engine::GameObject* target = nullptr;
    bool stillFoundAfterDestroy = false;
    void update() override {
        if (!target)
            return;
        scene().destroy(*target);
        stillFoundAfterDestroy = scene().find("parent") != nullptr;
        // Cleared because the object is freed when this frame ends, and a later update() must not
        // follow the old pointer.
        target = nullptr;
    }
};

struct Family {
    engine::GameObject* parent;
    engine::GameObject* child;
};

Family makeFamily(engine::Scene& scene, int& alive) {
    auto& parent = scene.createObject("parent");
    parent.addComponent<Probe>(&alive);
    auto& child = scene.createObject("child", &parent.transform());
    child.addComponent<Probe>(&alive);
    return {&parent, &child};
}

TEST(Destruction, AtTheEndOfTheFrameWithChildren) {
    SceneFixture f;
    int alive = 0;
    auto family = makeFamily(f.scene, alive);
    ASSERT_EQ(alive, 2);
    auto& destroyer = f.scene.createObject("destroyer").addComponent<Destroyer>();
    destroyer.target = family.parent;
    f.scene.runFrame(0.1);
    EXPECT_TRUE(destroyer.stillFoundAfterDestroy);  // gone only when the frame ends
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(f.scene.find("parent"), nullptr);
    EXPECT_EQ(f.scene.find("child"), nullptr);
    // What remains is the destroyer's own object.
    EXPECT_EQ(f.scene.objectCount(), 1u);
}

TEST(Destruction, AfterADelayOfGameTime) {
    SceneFixture f;
    int alive = 0;
    auto family = makeFamily(f.scene, alive);
    f.scene.destroy(*family.parent, 1.0);
    f.frames(3, 0.3);  // 0.9 s
    EXPECT_EQ(alive, 2);
    f.scene.runFrame(0.3);  // 1.2 s
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(f.scene.objectCount(), 0u);
}

TEST(Destruction, DelayStretchesWithTheTimeScale) {
    SceneFixture f;
    int alive = 0;
    auto family = makeFamily(f.scene, alive);
    f.scene.time().timeScale = 0.5;
    f.scene.destroy(*family.child, 1.0);
    // At half speed a frame of 0.1 adds 0.05 of game time: 19 frames make 0.95, short of the delay
    // of 1.0, and the twentieth reaches it.
    f.frames(19, 0.1);
    EXPECT_EQ(alive, 2);
    f.scene.runFrame(0.1);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(family.parent->transform().childCount(), 0u);
}

TEST(Destruction, NowHidesAtOnceAndFreesAtTheEndOfTheFrame) {
    SceneFixture f;
    int alive = 0;
    auto family = makeFamily(f.scene, alive);
    f.scene.destroyNow(*family.parent);
    EXPECT_EQ(f.scene.find("child"), nullptr);
    // Reading through the child's pointer is allowed here because its memory lasts until the next
    // frame ends; destroying the parent has marked the child too.
    EXPECT_TRUE(family.child->destroyed());
    EXPECT_EQ(alive, 2);  // references stay valid until the frame ends
    f.scene.runFrame(0.1);
    EXPECT_EQ(alive, 0);
}

TEST(Destruction, ChildAloneLeavesItsParent) {
    SceneFixture f;
    int alive = 0;
    auto family = makeFamily(f.scene, alive);
    f.scene.destroy(*family.child);
    f.scene.runFrame(0.1);
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(family.parent->transform().childCount(), 0u);
    EXPECT_NE(f.scene.find("parent"), nullptr);
}

}  // namespace
