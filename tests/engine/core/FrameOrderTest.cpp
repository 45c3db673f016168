// The order of lifecycle calls and routine resumption within a frame and across frames.

#include <gtest/gtest.h>

#include "SceneFixture.h"

using enginetest::Journal;
using enginetest::SceneFixture;

namespace {

// Writes each lifecycle call into a shared journal, so that the cases can compare whole frames
// with an expected list of entries. Recorder logs its own calls and starts a routine that waits
// one frame, which shows where routines resume relative to updates. Spawner creates a Recorder in
// the middle of an update, to show when a newcomer joins in. The cases clear the journal between
// frames, so each comparison covers just the calls made since then.
class Recorder : public engine::Component {
  public:
    Recorder(Journal* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    void awake() override { journal_->add(name_ + ":awake"); }
    void start() override {
        journal_->add(name_ + ":start");
        // The routine runs at once up to its first co_await, which is why "routine-begin" follows
        // "start" directly, before the next component starts.
        startRoutine(Waiter());
    }
    void update() override { journal_->add(name_ + ":update"); }
    void fixedUpdate() override { journal_->add(name_ + ":fixed"); }

    /// When set, update() makes one more object the first time it runs.
    std::function<void()> onFirstUpdate;

  private:
    engine::Routine Waiter() {
        journal_->add(name_ + ":routine-begin");
        co_await engine::nextFrame();
        journal_->add(name_ + ":routine-resumed");
    }
    Journal* journal_;
    std::string name_;
};

class Spawner : public engine::Component {
  public:
    explicit Spawner(Journal* journal) : journal_(journal) {}
    void update() override {
        journal_->add("spawner:update");
        // Without this flag every frame would add another "late" object.
        if (!spawned_) {
            spawned_ = true;
            scene().createObject("late").addComponent<Recorder>(journal_, "late");
        }
    }

  private:
    Journal* journal_;
    bool spawned_ = false;
};

TEST(FrameOrder, AwakeAtCreationThenStartFixedUpdateRoutinesAcrossFrames) {
    SceneFixture f;
    Journal journal;
    f.scene.createObject("a").addComponent<Recorder>(&journal, "a");
    f.scene.createObject("b").addComponent<Recorder>(&journal, "b");
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"a:awake", "b:awake"}));

    journal.clear();
    f.scene.runFrame(0.02);  // exactly one physics step
    // The calls go phase by phase, not object by object: both starts, then both fixed updates,
    // then both updates. The routines began waiting in this frame, so they do not resume in it.
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"a:start", "a:routine-begin", "b:start", "b:routine-begin",
                                        "a:fixed", "b:fixed", "a:update", "b:update"}));

    journal.clear();
    f.scene.runFrame(0.0);  // no physics step; the routines waiting a frame resume after updates
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"a:update", "b:update", "a:routine-resumed",
                                        "b:routine-resumed"}));
}

TEST(FrameOrder, ObjectMadeDuringUpdateStartsOnTheNextFrame) {
    SceneFixture f;
    Journal journal;
    f.scene.createObject("spawner").addComponent<Spawner>(&journal);
    f.scene.runFrame(0.0);
    // awake() runs inside addComponent(), in the middle of the spawner's update, but the new
    // object gets neither start() nor update() in that frame.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"spawner:update", "late:awake"}));
    journal.clear();
    f.scene.runFrame(0.0);
    // The late object starts before the spawner updates, since starts come ahead of updates; among
    // the updates the older object goes first.
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"late:start", "late:routine-begin",
                                                         "spawner:update", "late:update"}));
}

TEST(FrameOrder, DisabledComponentAndInactiveObjectGetNoCallsButRoutinesRun) {
    SceneFixture f;
    Journal journal;
    auto& a = f.scene.createObject("a").addComponent<Recorder>(&journal, "a");
    // Starts the component and leaves its routine waiting, so there is something to resume once it
    // is disabled.
    f.scene.runFrame(0.0);
    a.setEnabled(false);
    journal.clear();
    f.scene.runFrame(0.02);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"a:routine-resumed"}));

    auto& b = f.scene.createObject("b").addComponent<Recorder>(&journal, "b");
    // awake() has already run by now; switching the object off before its first frame is what
    // holds back start(), and so its routine too.
    b.gameObject().setActive(false);
    journal.clear();
    f.frames(3, 0.02);
    EXPECT_TRUE(journal.entries.empty());
    EXPECT_FALSE(b.started());
}

TEST(FrameOrder, FixedStepsFollowGameTime) {
    struct Counter : engine::Component {
        int steps = 0;
        void fixedUpdate() override { ++steps; }
    };
    SceneFixture f;
    auto& counter = f.scene.createObject("c").addComponent<Counter>();
    f.scene.runFrame(0.0);   // start
    // A physics step is 0.02 of game time.
    f.scene.runFrame(0.05);  // 2 steps, 0.01 left over
    EXPECT_EQ(counter.steps, 2);
    f.scene.runFrame(0.01);  // the leftover completes a third
    EXPECT_EQ(counter.steps, 3);
    f.scene.time().timeScale = 0.0;
    // With a time scale of zero these frames add no game time, so no step falls due however many
    // are run.
    f.frames(10, 0.1);
    EXPECT_EQ(counter.steps, 3);
    f.scene.time().timeScale = 0.5;
    // Half of 0.08 is 0.04, two more steps: 3 becomes 5.
    f.scene.runFrame(0.08);  // 0.04 of game time
    EXPECT_EQ(counter.steps, 5);
}

}  // namespace
