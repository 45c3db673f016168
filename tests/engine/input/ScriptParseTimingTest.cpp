// When scripted events happen: each on the first frame whose run time (the sum of the frames'
// real times) has reached its own, pointer edges one frame apart, and clicks that are held back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"

namespace {

using engine::Input;
using engine::Key;

/// What the game saw of the input on each frame, one line per frame that saw anything.
class InputWatcher : public engine::Component {
  public:
    // Belongs to the test, which must set it before the first frame that has something to report.
    std::vector<std::string>* seen = nullptr;
    void update() override {
        const Input& input = scene().system<Input>();
        std::string line;
        if (input.getMouseButtonDown(0))
            line += " down";
        if (input.getMouseButton(0))
            line += " held";
        if (input.getMouseButtonUp(0))
            line += " up";
        // The first frame of a press reports "escape" and later ones "escape-held", so a key that
        // stays down adds a line for every frame.
        if (input.getKeyDown(Key::Escape))
            line += " escape";
        else if (input.getKey(Key::Escape))
            line += " escape-held";
        // Quiet frames leave no line, so the expected lists also prove that nothing happened in
        // between.
        if (line.empty())
            return;
        const engine::Vec2 p = input.mousePosition();
        seen->push_back("f" + std::to_string(time().frameCount) + line + " at " +
                        std::to_string(static_cast<int>(p.x)) + "," +
                        std::to_string(static_cast<int>(p.y)));
    }
};

/// A scene whose input comes from `script`, with a watcher and a list of calls made back.
struct ScriptedScene {
    engine::Log log;
    engine::Services services;
    // Built from the log and the services, which must therefore be declared before it.
    engine::Scene scene{log, services};
    std::shared_ptr<engine::ScriptedInputSource> source;
    std::vector<std::string> seen;

    // The callbacks keep this object's address and the watcher that of its list, so a
    // ScriptedScene has to stay where it was built and not be copied or moved.
    explicit ScriptedScene(const std::string& script) {
        source = std::make_shared<engine::ScriptedInputSource>(
            engine::ScriptedInputSource::parse(script));
        // Returning true tells the source that the click is done; false makes it offer the same
        // click again on the next frame.
        source->onClick = [this](const std::string& name) {
            seen.push_back("f" + frame() + " click " + name);
            return true;
        };
        source->onFocus = [this](bool on) {
            seen.push_back("f" + frame() + " focus " + (on ? "on" : "off"));
        };
        scene.system<Input>().setSource(source);
        scene.createObject("Watcher").addComponent<InputWatcher>().seen = &seen;
    }
    std::string frame() const { return std::to_string(scene.time().frameCount); }
    void frames(int count, double dt) {
        for (int i = 0; i < count; ++i)
            scene.runFrame(dt);
    }
};

TEST(ScriptParseTiming, PointerEventsLandOnTheirFramesWithTheirPositions) {
    // Frames of 0.25 s end at 0.25, 0.5 and 0.75. The press at 0 falls on frame 1, the move at 0.5
    // on frame 2 and the release at 0.6 on frame 3, which keeps the position of the move.
    ScriptedScene run("0 press 100 200\n0.5 move 300 400\n0.6 release\n");
    run.frames(5, 0.25);
    EXPECT_EQ(run.seen, (std::vector<std::string>{"f1 down held at 100,200", "f2 held at 300,400",
                                                  "f3 up at 300,400"}));
    EXPECT_TRUE(run.source->finished());
}

// The length of each frame, the time written in the script, and the frame, counted from 1, on
// which the event must fire. With 0.3 s frames an event at 0.7 waits for frame 3, as the run time
// is 0.6 after frame 2 and 0.9 after frame 3.
struct FrameCase {
    double dt;
    double at;
    int frame;
};

TEST(ScriptParseTiming, AnEventFiresOnTheFirstFrameWhoseTimeReachesIt) {
    // Run time after frame n is n * dt; sums of frame times that fall a hair short of an exact
    // time (sixty frames of 1/60 s, say) still count as reaching it.
    const std::vector<FrameCase> cases = {
        {0.25, 0.0, 1},         {0.25, 0.25, 1}, {0.25, 0.26, 2}, {0.25, 0.5, 2},
        {0.3, 0.7, 3},          {0.1, 0.3, 3},   {0.1, 0.7, 7},   {1.0 / 60.0, 1.0, 60},
        {1.0 / 60.0, 2.0, 120}, {0.02, 0.1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("dt " + std::to_string(c.dt) + ", event at " + std::to_string(c.at));
        ScriptedScene run(std::to_string(c.at) + " key escape\n");
        // Two frames beyond the expected one, so that a key firing twice or staying down would add
        // lines.
        run.frames(c.frame + 2, c.dt);
        // Stops here if the list is empty, since the next line reads its first entry.
        ASSERT_EQ(run.seen.size(), 1u) << "down on exactly one frame";
        EXPECT_EQ(run.seen[0], "f" + std::to_string(c.frame) + " escape at 0,0");
    }
}

TEST(ScriptParseTiming, PressAndReleaseNeverShareAFrame) {
    // All at once: every edge still gets a frame of its own, in order, and what follows an edge
    // waits with it.
    ScriptedScene run("1 press 10 10\n1 release\n1 press 20 20\n1 release\n1 key escape\n");
    run.frames(8, 0.5);
    EXPECT_EQ(run.seen,
              (std::vector<std::string>{"f2 down held at 10,10", "f3 up at 10,10",
                                        "f4 down held at 20,20", "f5 up escape at 20,20"}));
}

TEST(ScriptParseTiming, ScriptTimeIsRealTimeWhateverTheTimeScale) {
    ScriptedScene run("0.5 key escape\n1.0 key escape\n");
    // Stops the game's scaled time, yet the events must still come at 0.5 and 1.0 s of real time,
    // on frames 2 and 4.
    run.scene.time().timeScale = 0.0;
    run.frames(6, 0.25);
    EXPECT_EQ(run.seen, (std::vector<std::string>{"f2 escape at 0,0", "f4 escape at 0,0"}));
}

TEST(ScriptParseTiming, ClicksAndFocusAreCalledBackOnTheirFrames) {
    // Two events that are not pointer edges may share a frame, and they are called back in script
    // order. Losing the focus does not stop the script: the later events still come on time.
    ScriptedScene run("0.5 click Boton\n0.5 focus off\n1 focus on\n1.25 click Otro\n");
    run.frames(6, 0.25);
    EXPECT_EQ(run.seen, (std::vector<std::string>{"f2 click Boton", "f2 focus off", "f4 focus on",
                                                  "f5 click Otro"}));
}

TEST(ScriptParseTiming, HeldBackClickWaitsWithEverythingAfterIt) {
    ScriptedScene run("0.25 click Boton\n0.25 press 5 5\n0.5 release\n");
    int offers = 0;
    // Replaces the handler set by ScriptedScene. The click is offered on frames 1 and 2, refused,
    // and taken on frame 3. The press, due on frame 1, waits behind it and then lands on frame 3
    // too; the release, due on frame 2, moves to frame 4 to keep a frame between the edges.
    run.source->onClick = [&](const std::string& name) {
        if (++offers < 3)
            return false;  // not ready on its first two frames
        run.seen.push_back("f" + run.frame() + " click " + name);
        return true;
    };
    run.frames(6, 0.25);
    EXPECT_EQ(offers, 3);
    EXPECT_EQ(run.seen,
              (std::vector<std::string>{"f3 click Boton", "f3 down held at 5,5", "f4 up at 5,5"}));
}

TEST(ScriptParseTiming, AClickAbandonedByItsHandlerEndsTheScriptNamingItsLine) {
    ScriptedScene run(
        "0.25 click Boton\n# the next is misspelt\n0.5 click Botn\n0.5 press 5 5\n"
        "1 click Boton\n");
    run.source->onClick = [&](const std::string& name) {
        run.seen.push_back("f" + run.frame() + " click " + name);
        if (name != "Boton")
            run.source->abandon("click: no active button called \"" + name + "\"");
        return true;
    };
    EXPECT_EQ(run.source->failure(), "");
    run.frames(6, 0.25);
    EXPECT_EQ(run.seen, (std::vector<std::string>{"f1 click Boton", "f2 click Botn"}));
    EXPECT_EQ(run.source->failure(),
              "input script line 3: click: no active button called \"Botn\"");
    // An abandoned script counts as finished too, so failure() is what tells it apart from one
    // that ran to its end.
    EXPECT_TRUE(run.source->finished());
}

}  // namespace

/// The keys and axes of each frame, one line a frame.
class AxisWatcher : public engine::Component {
  public:
    std::vector<std::string>* seen = nullptr;
    // Writes a line on every frame, quiet ones included, so the list's index follows the frames.
    // The axes are cut to whole numbers, and the scripts used here must give whole values.
    void update() override {
        const Input& input = scene().system<Input>();
        std::string line = "f" + std::to_string(time().frameCount);
        line += " h" + std::to_string(static_cast<int>(input.getAxis("Horizontal")));
        line += " v" + std::to_string(static_cast<int>(input.getAxis("Vertical")));
        line += " mx" + std::to_string(static_cast<int>(input.getAxis("Mouse X")));
        if (input.getKey(Key::Space))
            line += " space";
        if (input.getKey(Key::LeftShift))
            line += " shift";
        if (input.getMouseButton(1))
            line += " right";
        seen->push_back(line);
    }
};

TEST(ScriptParseTiming, HeldKeysGiveTheAxesUntilLiftedAndATapLastsOneFrame) {
    engine::Log log;
    engine::Services services;
    engine::Scene scene{log, services};
    // With 0.1 s frames, the events at 0.1, 0.2, 0.3 and 0.4 fall on frames 1 to 4. On frame 2 w
    // is lifted and s pressed, so the vertical axis goes from 1 to -1 without resting at 0. The
    // move of 50 pixels gives Mouse X 5, a tenth of it, on frame 3 alone. leftshift is never
    // lifted and so stays held to the end.
    scene.system<Input>().setSource(
        std::make_shared<engine::ScriptedInputSource>(engine::ScriptedInputSource::parse(
            "0.1 keydown w\n0.1 keydown left\n0.1 key space\n0.2 keyup w\n0.2 keydown s\n"
            "0.2 keydown leftshift\n0.3 secondary down\n0.3 move 50 0\n0.4 keyup left\n"
            "0.4 keyup s\n0.4 secondary up\n")));
    std::vector<std::string> seen;
    scene.createObject("Watcher").addComponent<AxisWatcher>().seen = &seen;
    for (int i = 0; i < 5; ++i)
        scene.runFrame(0.1);
    EXPECT_EQ(seen, (std::vector<std::string>{"f1 h-1 v1 mx0 space", "f2 h-1 v-1 mx0 shift",
                                              "f3 h-1 v-1 mx5 shift right", "f4 h0 v0 mx0 shift",
                                              "f5 h0 v0 mx0 shift"}));
}
