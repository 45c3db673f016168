// The checks for programmer errors: where they are on (the sanitizer build), each kind of wrong
// call stops the program naming the broken condition; where they are off (release), a check
// costs nothing and its condition is not evaluated.

#include <gtest/gtest.h>

#include <memory>

#include "SceneFixture.h"
#include "engine/core/Assert.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneLink.h"
#include "engine/core/Transform.h"
#include "engine/services/AdNetwork.h"

namespace {

struct Loose : engine::Component {};

/// A component that holds what cannot be shared, so it has no copy.
struct Unique : engine::Component {
    Unique() = default;
    Unique(const Unique&) = delete;
};

/// A component of the scene that points back at its own scene (as an advert card shares its
/// service's context).
struct HoldsItsScene : engine::Component {
    engine::SceneLink link;
};

}  // namespace

#if VOLANDRA_ASSERTS

TEST(AssertDeath, AComponentUsedWithoutAnObject) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Loose loose;
    EXPECT_DEATH(loose.transform(), "assertion failed: gameObject_ != nullptr: a component used");
    EXPECT_DEATH(loose.scene(), "gameObject_ != nullptr");
}

TEST(AssertDeath, ALayerOutOfRange) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    enginetest::SceneFixture f;
    engine::GameObject& object = f.scene.createObject("Pieza");
    object.setLayer(engine::Layers::kCount - 1);
    EXPECT_EQ(object.layer(), engine::Layers::kCount - 1) << "the last layer is in range";
    EXPECT_DEATH(object.setLayer(engine::Layers::kCount),
                 "assertion failed: layer >= 0 && layer < Layers::kCount");
    EXPECT_DEATH(object.setLayer(-1), "layer >= 0");
}

TEST(AssertDeath, CopyingAComponentThatHasNoCopy) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    enginetest::SceneFixture f;
    engine::GameObject& original = f.scene.createObject("Original");
    original.addComponent<Unique>();
    EXPECT_DEATH(f.scene.instantiate(original, engine::Vec3(0.0f), engine::identityRotation()),
                 "assertion failed: component->cloner_ != nullptr: .*has no copy");
}

TEST(AssertDeath, AnAdvertBannerMadeBeforeTheNetworkIsStarted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::RecordingAdNetwork network(nullptr);
    EXPECT_DEATH(
        network.createBanner("banner", engine::AdSize::banner(), engine::AdPosition::Bottom),
        "assertion failed: counts_.initialized > 0: an advert banner made before the "
        "network is started");
    EXPECT_DEATH(network.createInterstitial("interstitial"), "an interstitial made before");
    network.initialize("app");
    EXPECT_NE(network.createBanner("banner", engine::AdSize::banner(), engine::AdPosition::Bottom),
              nullptr);
}

TEST(AssertDeath, ASceneDestroyedWhileALinkStillPointsAtIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            auto f = std::make_unique<enginetest::SceneFixture>();
            engine::SceneLink link(&f->scene);
            f.reset();
        },
        "assertion failed: outsideLinks_ == 0: a scene destroyed while something outside it");
    // A link cleared, moved away or gone first leaves the scene free to go.
    auto f = std::make_unique<enginetest::SceneFixture>();
    engine::SceneLink cleared(&f->scene);
    cleared = nullptr;
    engine::SceneLink moved(&f->scene);
    engine::SceneLink into = std::move(moved);
    into.reset(nullptr);
    { engine::SceneLink scoped(&f->scene); }
    // A link that the scene's own objects hold goes with them.
    f->scene.createObject("Tarjeta").addComponent<HoldsItsScene>().link = &f->scene;
    f.reset();
}

TEST(AssertDeath, APendingValueReadBeforeTheWorkCompleted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    engine::Pending<int> pending;
    EXPECT_DEATH(pending.value(), "assertion failed: ready\\(\\): a Pending's value read before");
    pending.complete(7);
    EXPECT_EQ(pending.value(), 7);
}

#else

TEST(Assert, ChecksAreOffAndTheirConditionsAreNotEvaluated) {
    int evaluated = 0;
    VOLANDRA_ASSERT(++evaluated > 100, "never checked in this build");
    EXPECT_EQ(evaluated, 0);
}

#endif
