// When routines resume, counted in frames at exact frame times.

#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "SceneFixture.h"

using enginetest::SceneFixture;

namespace {

/// Starts one routine on its first frame and remembers the frame on which it resumed.
class Timed : public engine::Component {
  public:
    // Takes a function that makes the wait, not the wait itself, so the wait is created inside the
    // routine, on the frame it begins.
    explicit Timed(std::function<engine::WaitFor()> makeWait) : makeWait_(std::move(makeWait)) {}
    void start() override {
        // Noted before the routine starts, so that resumedFrame minus startFrame is the number of
        // frames the wait took.
        startFrame = time().frameCount;
        startRoutine(Wait());
    }
    std::uint64_t startFrame = 0;
    // Empty until the wait is over, which lets a case tell "not yet resumed" from any frame
    // number.
    std::optional<std::uint64_t> resumedFrame;

  private:
    engine::Routine Wait() {
        co_await makeWait_();
        resumedFrame = time().frameCount;
    }
    std::function<engine::WaitFor()> makeWait_;
};

struct TimingCase {
    const char* name;
    std::function<engine::WaitFor()> wait;
    double dt;
    std::uint64_t framesLater;  // frames after the one the wait began in
};

class RoutineTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(RoutineTiming, ResumesOnTheExpectedFrame) {
    const TimingCase& c = GetParam();
    SceneFixture f;
    auto& timed = f.scene.createObject("t").addComponent<Timed>(c.wait);
    // The limit of 200 frames turns a wait that never ends into a failed assertion instead of a
    // hang.
    for (int i = 0; i < 200 && !timed.resumedFrame; ++i)
        f.scene.runFrame(c.dt);
    ASSERT_TRUE(timed.resumedFrame) << c.name;
    EXPECT_EQ(*timed.resumedFrame - timed.startFrame, c.framesLater) << c.name;
}

// Kept outside the case because the condition given to until() captures nothing; the case's wait
// function sets it back to zero before each use.
int framesSeen = 0;

// A seconds wait ends on the first frame whose game time reaches the due time. With frames of 0.3,
// six give 1.8 and seven give 2.1, so seconds(2) takes 7; with 0.7, three give 2.1. A wait of zero
// seconds still costs one frame. The until() condition is checked once a frame from the frame
// after the wait began, so its third check comes 3 frames later.
INSTANTIATE_TEST_SUITE_P(
    Waits, RoutineTiming,
    ::testing::Values(TimingCase{"seconds(2) at 0.25", [] { return engine::seconds(2.0); }, 0.25,
                                 8},
                      TimingCase{"seconds(2) at 0.3", [] { return engine::seconds(2.0); }, 0.3, 7},
                      TimingCase{"seconds(2) at 0.7", [] { return engine::seconds(2.0); }, 0.7, 3},
                      TimingCase{"seconds(1) at 0.1", [] { return engine::seconds(1.0); }, 0.1, 10},
                      TimingCase{"seconds(0)", [] { return engine::seconds(0.0); }, 0.25, 1},
                      TimingCase{"nextFrame", [] { return engine::nextFrame(); }, 0.25, 1},
                      TimingCase{"until after three checks",
                                 [] {
                                     framesSeen = 0;
                                     return engine::until([] { return ++framesSeen == 3; });
                                 },
                                 0.25, 3}),
    [](const ::testing::TestParamInfo<TimingCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so the readable
        // case names, with their spaces and brackets, cannot be used.
        return "case" + std::to_string(info.index);
    });

TEST(RoutineLifetime, DestroyedComponentsRoutineNeverResumes) {
    SceneFixture f;
    auto& timed =
        f.scene.createObject("t").addComponent<Timed>([] { return engine::seconds(0.5); });
    f.scene.runFrame(0.25);
    f.scene.destroy(timed.gameObject());
    f.frames(10, 0.25);  // would have resumed on the second of these
    // Asks the scene and not `timed`, whose component has been freed. A count of zero shows that
    // the routine was dropped, not left waiting.
    EXPECT_EQ(f.scene.routines().waitingCount(), 0u);
    EXPECT_EQ(f.scene.find("t"), nullptr);
}

TEST(RoutineLifetime, RoutinesResumeInTheOrderTheyBeganWaiting) {
    struct Chain : engine::Component {
        std::vector<std::string>* out = nullptr;
        void start() override {
            startRoutine(Named("slow", 0.5));
            startRoutine(Named("fast", 0.0));
        }
        // The name is taken by value so that the coroutine keeps its own copy; a reference to the
        // caller's temporary would dangle after the first wait.
        engine::Routine Named(std::string name, double first) {
            co_await engine::seconds(first);
            out->push_back(name + "1");
            co_await engine::nextFrame();
            out->push_back(name + "2");
        }
    };
    SceneFixture f;
    std::vector<std::string> order;
    // Setting `out` after addComponent() is early enough, because start() does not run until the
    // first frame.
    f.scene.createObject("c").addComponent<Chain>().out = &order;
    f.frames(4, 0.25);
    // Both are due on frame 3; slow began its wait on frame 1, fast its second one on frame 2.
    EXPECT_EQ(order, (std::vector<std::string>{"fast1", "slow1", "fast2", "slow2"}));
}

TEST(TimeScale, HalfSpeedDoublesRealTimeAndZeroStopsSecondsWaits) {
    SceneFixture f;
    f.scene.time().timeScale = 0.5;
    auto& timed =
        f.scene.createObject("t").addComponent<Timed>([] { return engine::seconds(1.0); });
    // Each frame adds 0.05 of game time, so the wait of 1.0 needs 20 frames after the one it began
    // in. These 20 include that first frame, which leaves the wait one short.
    f.frames(20, 0.1);
    EXPECT_FALSE(timed.resumedFrame);
    f.scene.runFrame(0.1);
    ASSERT_TRUE(timed.resumedFrame);
    EXPECT_EQ(*timed.resumedFrame - timed.startFrame, 20u);
    EXPECT_NEAR(f.scene.time().time, 1.05, 1e-9);
    EXPECT_NEAR(f.scene.time().realtimeSinceStartup, 2.1, 1e-9);

    SceneFixture g;
    g.scene.time().timeScale = 0.0;
    auto& frozen =
        g.scene.createObject("t").addComponent<Timed>([] { return engine::seconds(0.1); });
    // Game time stays at zero, so even a wait of 0.1 never falls due.
    g.frames(50, 0.1);
    EXPECT_FALSE(frozen.resumedFrame);
    EXPECT_EQ(g.scene.time().time, 0.0);
}

TEST(RoutinePending, AwaitsBackgroundWorkAndGetsItsValue) {
    struct Asker : engine::Component {
        engine::Pending<std::string> answer;
        std::string got;
        void start() override { startRoutine(Ask()); }
        engine::Routine Ask() { got = co_await answer; }
    };
    SceneFixture f;
    auto& asker = f.scene.createObject("a").addComponent<Asker>();
    f.frames(3, 0.1);
    EXPECT_EQ(asker.got, "");
    // The worker completes a copy of the Pending, and the routine waiting on the component's own
    // one receives the value: copies share one result.
    std::thread worker([pending = asker.answer] { pending.complete("done"); });
    // Joined before the frame runs, so the value is certain to be there when the routine is next
    // looked at.
    worker.join();
    f.scene.runFrame(0.1);
    EXPECT_EQ(asker.got, "done");
}

TEST(FrameTime, WindowLoopCapsAStallButExplicitFramesAreTakenAsTheyAre) {
    // The cap holds a frame between 0 and a third of a second: 5.0 is cut down, 0.016 passes
    // unchanged and a negative time becomes 0. runFrame() itself applies no such cap, as the last
    // lines show.
    EXPECT_DOUBLE_EQ(engine::Scene::capRealFrame(5.0), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(engine::Scene::capRealFrame(0.016), 0.016);
    EXPECT_DOUBLE_EQ(engine::Scene::capRealFrame(-1.0), 0.0);
    SceneFixture f;
    f.scene.runFrame(5.0);
    EXPECT_DOUBLE_EQ(f.scene.time().time, 5.0);
}

}  // namespace
