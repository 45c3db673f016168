// Scene loading by name: next frame, survivors kept, unknown names refused.

#include <gtest/gtest.h>

#include "SceneFixture.h"

using enginetest::SceneFixture;

namespace {

// Registers builder functions under names and loads them through the scene manager, then checks
// what a load removes, what it keeps and when it happens. A load is only noted when asked for and
// takes effect in the next runFrame(), so the cases step a frame before they look. AsksForLoad
// makes such a request from inside an update, the moment when an immediate swap would pull objects
// away from under the running frame. The lookup cases use Counter to check which objects and
// components searches by tag and type return.
struct AsksForLoad : engine::Component {
    bool asked = false;
    void update() override {
        if (asked)
            return;
        asked = true;
        scene().sceneManager().loadScene("Second");
    }
};

// Counts its updates and keeps one routine waiting for as long as it lives, so the number of
// waiting routines tells how many started Counters are left.
struct Counter : engine::Component {
    int updates = 0;
    void start() override { startRoutine(Forever()); }
    void update() override { ++updates; }
    engine::Routine Forever() {
        for (;;)
            co_await engine::nextFrame();
    }
};

// Builds one of each thing a load must deal with: plain objects that go, a template that goes, and
// a keeper that stays. Only the keeper is marked to survive; its child stays because it hangs
// below it.
void buildFirst(engine::Scene& scene) {
    scene.createObject("first-object").addComponent<AsksForLoad>();
    scene.createObject("first-counter").addComponent<Counter>();
    auto& keeper = scene.createObject("keeper");
    keeper.addComponent<Counter>();
    scene.createObject("keeper-child", &keeper.transform());
    scene.dontDestroyOnLoad(keeper);
    scene.createTemplate("first-template");
}

void buildSecond(engine::Scene& scene) {
    scene.createObject("second-object");
}

TEST(SceneLoad, AskedDuringUpdateTakesEffectNextFrameKeepingSurvivors) {
    SceneFixture f;
    f.scene.sceneManager().registerScene("First", buildFirst);
    f.scene.sceneManager().registerScene("Second", buildSecond);
    f.scene.sceneManager().loadScene("First");
    EXPECT_EQ(f.scene.objectCount(), 0u);  // not before the next frame
    // This one frame loads "First" and then updates it, and in that update AsksForLoad requests
    // "Second".
    f.scene.runFrame(0.5);
    // The load was asked for during this frame's update: everything is still here.
    EXPECT_EQ(f.scene.sceneManager().activeSceneName(), "First");
    EXPECT_NE(f.scene.find("first-object"), nullptr);
    auto* keeper = f.scene.find("keeper");
    ASSERT_NE(keeper, nullptr);
    // Saved now so that the count can be compared across the load.
    const int keeperUpdates = keeper->getComponent<Counter>()->updates;

    f.scene.runFrame(0.5);
    EXPECT_EQ(f.scene.sceneManager().activeSceneName(), "Second");
    EXPECT_EQ(f.scene.find("first-object"), nullptr);
    EXPECT_EQ(f.scene.find("first-counter"), nullptr);
    EXPECT_EQ(f.scene.findTemplate("first-template"), nullptr);
    EXPECT_NE(f.scene.find("second-object"), nullptr);
    // The same pointer as before: the survivor is carried over, not rebuilt.
    EXPECT_EQ(f.scene.find("keeper"), keeper);
    EXPECT_NE(f.scene.find("keeper-child"), nullptr);
    // The survivor is updated as usual in the frame that performs the load, and just once.
    EXPECT_EQ(keeper->getComponent<Counter>()->updates, keeperUpdates + 1);
    // The frame lasted 0.5, yet the level clock reads zero: the frame that loads does not count
    // towards it.
    EXPECT_EQ(f.scene.time().timeSinceLevelLoad, 0.0);
    // The survivor's routine lives on; the unloaded counter's went with it.
    EXPECT_EQ(f.scene.routines().waitingCount(), 1u);
}

TEST(SceneLoad, UnknownNameIsLoggedAndIgnored) {
    SceneFixture f;
    f.scene.sceneManager().registerScene("Only", buildSecond);
    f.scene.sceneManager().loadScene("Only");
    f.scene.runFrame(0.1);
    f.scene.sceneManager().loadScene("Nowhere");
    // A valid request would take effect in this frame, so "Only" still being active afterwards
    // shows that the unknown name was refused.
    f.scene.runFrame(0.1);
    EXPECT_EQ(f.scene.sceneManager().activeSceneName(), "Only");
    EXPECT_NE(f.scene.find("second-object"), nullptr);
    // Exactly one entry: the valid load before it logged nothing that was captured.
    ASSERT_EQ(f.log.captured().size(), 1u);
    EXPECT_EQ(f.log.captured()[0].level, engine::LogLevel::Error);
    EXPECT_NE(f.log.captured()[0].text.find("Nowhere"), std::string::npos);
}

TEST(Lookup, TagsAndTypesSeeActiveObjectsOnly) {
    SceneFixture f;
    auto& shown = f.scene.createObject("shown");
    shown.setTag("gameover");
    auto& hidden = f.scene.createObject("hidden");
    hidden.setTag("gameover");
    hidden.addComponent<Counter>();
    hidden.setActive(false);
    // Never switched off itself, but an inactive parent makes it inactive for lookups too.
    auto& underHidden = f.scene.createObject("under", &hidden.transform());
    underHidden.setTag("gameover");

    EXPECT_EQ(f.scene.findWithTag("gameover"), &shown);
    EXPECT_EQ(f.scene.findGameObjectsWithTag("gameover").size(), 1u);
    EXPECT_EQ(f.scene.findObjectOfType<Counter>(), nullptr);
    // Passing true includes components on inactive objects.
    EXPECT_NE(f.scene.findObjectOfType<Counter>(true), nullptr);
    hidden.setActive(true);
    // Switching the parent back on brings its child back as well: shown, hidden and under make 3.
    EXPECT_EQ(f.scene.findGameObjectsWithTag("gameover").size(), 3u);
    EXPECT_NE(f.scene.findObjectOfType<Counter>(), nullptr);
}

TEST(Lookup, TypeLookupsSeeComponentsAddedCopiedAndDestroyedSinceTheLastOne) {
    // Type lookups are indexed between changes of the world: each change must show at once.
    SceneFixture f;
    // Looks up before any Counter exists, so that an empty result kept from here would show up in
    // the next check.
    EXPECT_TRUE(f.scene.findObjectsOfType<Counter>().empty());
    auto& first = f.scene.createObject("first");
    Counter& a = first.addComponent<Counter>();
    EXPECT_EQ(f.scene.findObjectOfType<Counter>(), &a);
    Counter& b = f.scene.createObject("second").addComponent<Counter>();
    EXPECT_EQ(f.scene.findObjectsOfType<Counter>(), (std::vector<Counter*>{&a, &b}));
    Counter& later = first.addComponent<Counter>();
    // Results go object by object, and by order of adding within an object. `later` was added last
    // but sits on the first object, so it comes before `b`.
    EXPECT_EQ(f.scene.findObjectsOfType<Counter>(), (std::vector<Counter*>{&a, &later, &b}));

    engine::Template& prototype = f.scene.createTemplate("prototype");
    prototype.root().addComponent<Counter>();
    EXPECT_EQ(f.scene.findObjectsOfType<Counter>().size(), 3u) << "templates are not the world";
    engine::GameObject& copy = f.scene.instantiate(prototype);
    EXPECT_EQ(f.scene.findObjectsOfType<Counter>().size(), 4u);

    // Takes two Counters out of the lookup at once, `a` and `later`, leaving `b` in front of the
    // copy's.
    f.scene.destroyNow(first);
    EXPECT_EQ(f.scene.findObjectOfType<Counter>(), &b) << "gone at once, freed at the frame's end";
    f.scene.destroy(copy);
    // destroy() waits for the end of a frame, unlike destroyNow() above, so one has to run before
    // the copy's Counter is gone.
    f.frames(1, 0.02);
    EXPECT_EQ(f.scene.findObjectsOfType<Counter>(), (std::vector<Counter*>{&b}));
}

}  // namespace
