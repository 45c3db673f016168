// Templates stay out of the world; copies carry their tuning values and run awake at once.

#include <gtest/gtest.h>

#include "SceneFixture.h"

using enginetest::SceneFixture;

namespace {

struct Tuned : engine::Component {
    float speed = 1.0f;
    engine::GameObject* arrow = nullptr;  // a child of the same hierarchy
    int awakes = 0, starts = 0, updates = 0;
    void awake() override { ++awakes; }
    void start() override { ++starts; }
    void update() override { ++updates; }
    void onCopied(const engine::CopyMap& map) override { arrow = map(arrow); }
};

TEST(Templates, CopiesTuningValuesAndRepointsInnerReferences) {
    SceneFixture f;
    auto& prototype = f.scene.createTemplate("Atacante");
    prototype.root().setTag("atacante");
    auto& tuned = prototype.root().addComponent<Tuned>();
    tuned.speed = 4.5f;
    auto& arrow = f.scene.createObject("Flecha", &prototype.root().transform());
    arrow.transform().setLocalPosition({0.0f, 0.0f, 0.02f});
    tuned.arrow = &arrow;

    EXPECT_EQ(tuned.awakes, 0);  // templates never wake
    f.frames(3, 0.1);
    EXPECT_EQ(tuned.updates, 0);
    EXPECT_EQ(f.scene.find("Atacante"), nullptr);
    EXPECT_EQ(f.scene.findWithTag("atacante"), nullptr);

    auto& copy =
        f.scene.instantiate(prototype, {1.0f, 0.0f, 0.0f}, engine::eulerToRotation({0, 90, 0}));
    auto* copied = copy.getComponent<Tuned>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->speed, 4.5f);
    EXPECT_EQ(copied->awakes, 1);
    EXPECT_EQ(copied->starts, 0);
    EXPECT_EQ(copy.tag(), "atacante");
    ASSERT_NE(copied->arrow, nullptr);
    EXPECT_NE(copied->arrow, &arrow);
    EXPECT_EQ(copied->arrow->transform().parent(), &copy.transform());
    // The child keeps its local offset under the turned copy: +z turned 90 degrees is +x.
    const engine::Vec3 arrowAt = copied->arrow->transform().position();
    EXPECT_NEAR(arrowAt.x, 1.02f, 1e-5f);
    EXPECT_NEAR(arrowAt.z, 0.0f, 1e-5f);

    f.scene.runFrame(0.1);
    EXPECT_EQ(copied->starts, 1);
    EXPECT_EQ(copied->updates, 1);
    EXPECT_EQ(tuned.updates, 0);
}

}  // namespace
