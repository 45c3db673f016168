// An animation clip's events: each fires once per play as the clip's time reaches it, from the
// frame that enters the state; a looping clip fires them again on every lap.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../core/SceneFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/Animator.h"

namespace {

struct Case {
    const char* what;
    bool loop;
    int frames;
    std::vector<std::string> expected;
};

TEST(AnimatorEvents, FireOncePerPlayFromTheFrameThatEntersTheState) {
    const Case cases[] = {
        // 0.1 s frames on a 1 s clip: the event at 0 fires on entry, the one at 0.45 on the
        // fifth frame of the state, none again once the clip holds its last pose.
        {"once", false, 3, {"inicio"}},
        {"once, later", false, 5, {"inicio", "medio"}},
        {"once, held long after", false, 40, {"inicio", "medio"}},
        {"looping, three laps begun", true, 23, {"inicio", "medio", "inicio", "medio", "inicio"}},
    };
    for (const Case& k : cases) {
        enginetest::SceneFixture f;
        std::vector<std::string> fired;
        auto controller = std::make_shared<engine::AnimatorController>();
        engine::AnimationClip quieto;
        engine::AnimationClip sale;
        sale.length = 1.0f;
        sale.loop = k.loop;
        sale.events = {{0.0f, [&](engine::GameObject&) { fired.push_back("inicio"); }},
                       {0.45f, [&](engine::GameObject&) { fired.push_back("medio"); }}};
        controller->states = {{"Quieto", quieto}, {"Sale", sale}};
        controller->transitions = {{"", "Sale", "sale", true}};
        engine::GameObject& object = f.scene.createObject("Figura");
        auto& animator = object.addComponent<engine::Animator>();
        animator.controller = controller;

        f.frames(5, 0.1);  // the entry state has no events
        EXPECT_TRUE(fired.empty()) << k.what;
        animator.setBool("sale", true);
        f.frames(k.frames, 0.1);
        EXPECT_EQ(fired, k.expected) << k.what;
    }
}

}  // namespace
