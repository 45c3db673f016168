/*
 * Checks that a recorded match survives its byte format and plays back as it was lived. The first
 * tests build replays by hand, from sample() and windowSample(), and send them through encode and
 * parse: whole, cut down to the older format, or broken in one way per case. The last test runs a
 * scene whose input passes through a ReplayRecorder, sends the recording through the same two
 * functions and feeds it to a second scene through a ReplayInputSource. Seen writes down what the
 * frames of each scene read, and the two lists must match. Recording begins after the menu's
 * frame, and the player starts once the replay's screen and clock are in place.
 */
#include "engine/input/Replay.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"

namespace engine {
namespace {

using Kind = ReplayEvent::Kind;

// Simulation version 7 and a longest match of 3600 seconds. sample() has to carry the same
// version, or parse refuses it as it does the version 6 case below.
const ReplayLimits kLimits{7, 3600.0};

// The valid base that the tests alter. The refusal cases reach into its events by index, so adding
// or moving one here changes which event a case breaks and the number its reason quotes, which
// counts from 1: events[5], the Release, is reported as event 6.
Replay sample() {
    Replay replay;
    replay.simulationVersion = 7;
    replay.seed = 0x1234'5678'9abc'def0ULL;
    replay.difficulty = 2;
    replay.frameSeconds = 1.0 / 60.0;
    replay.screenWidth = 1080;
    replay.screenHeight = 1920;
    replay.frames = 600;
    replay.events = {
        {1, Kind::FocusOff, {}},
        {3, Kind::FocusOn, {}},
        {10, Kind::Press, {540.0f, 300.0f}},
        {11, Kind::Move, {540.0625f, 299.5f}},
        {12, Kind::Move, {612.123456f, 0.3333333f}},  // not whole sixteenths: kept as bits
        {12, Kind::Release, {}},
        {40, Kind::BackDown, {}},
        {41, Kind::BackUp, {}},
        {600, Kind::Press, {1080.0f, 1920.0f}},
    };
    return replay;
}

/// sample() as a window records it: frames of several lengths counted in steps, a clock that
/// began before the match, a density and a safe area, the window resized, a captured press.
Replay windowSample() {
    Replay replay = sample();
    replay.frameSeconds = 1.0 / 7680.0;
    // Each pair is a number of frames and the steps each of them lasts. The counts must add up to
    // the replay's 600 frames (300 + 1 + 100 + 199); 2560 steps of 1/7680 s make the single frame
    // of 1/3 s.
    replay.frameRuns = {{300, 128}, {1, 2560}, {100, 64}, {199, 129}};
    replay.startSeconds = 41.5;
    replay.dpi = 96.0f;
    replay.safeTop = 24.0f;
    // Index 3 is straight after the Press of frame 10: a capture is accepted only while a press is
    // under way.
    replay.events.insert(replay.events.begin() + 3, {10, Kind::Capture, {}, {}});
    // The order within frame 600 matters, since a position is checked against the screen in force
    // at that point. The press at 1080,1920 fits only the first screen, and the move to x 1280
    // fits only this one.
    replay.events.push_back({600, Kind::Screen, {}, {1280, 720, 96.0f, 0.0f, 0.0f, 30.0f, 0.0f}});
    replay.events.push_back({600, Kind::Move, {1280.0f, 700.0f}, {}});
    return replay;
}

TEST(Replay, EncodesAndParsesBackTheSameReplay) {
    for (const Replay& replay : {sample(), windowSample()}) {
        EXPECT_EQ(parse(encode(replay), kLimits), replay);
        // With no events left, the head and the frame runs must still come back unchanged.
        Replay empty = replay;
        empty.events.clear();
        EXPECT_EQ(parse(encode(empty), kLimits), empty);
    }
    const std::vector<double> times = windowSample().frameTimes();
    ASSERT_EQ(times.size(), 600u);
    EXPECT_EQ(times[0], 1.0 / 60.0);  // 128 steps of 1/7680 s: the very double
    EXPECT_EQ(times[300], 1.0 / 3.0);
    // Without frame runs, every frame lasts frameSeconds.
    EXPECT_EQ(sample().frameTimes(), std::vector<double>(600, 1.0 / 60.0));
}

TEST(Replay, ReadsTheFirstVersionsFiles) {
    // Version 1's body follows the head at once: the events, each frame sample()'s frame time.
    const std::string two = encode(sample());
    // Drops 29 bytes at offset 38, the room of one eight-byte value, five four-byte ones and a
    // single byte, which version 2 has between the head and the events. The result can equal
    // sample() only because sample() leaves the newer fields at their defaults. A change to the
    // layout of the head moves these offsets.
    std::string one = two.substr(0, 38) + two.substr(38 + 8 + 4 * 5 + 1);
    // Byte 4 holds the format version; the refusal test below writes 3 to the same place.
    one[4] = 1;
    EXPECT_EQ(parse(one, kLimits), sample());
}

TEST(Replay, RefusesMalformedReplaysWithTheirReason) {
    // Breaks a fresh copy of sample() and encodes it. encode has to write the broken replay
    // without complaint, so that the refusal comes from parse.
    const auto edited = [](auto change) {
        Replay replay = sample();
        change(replay);
        return encode(replay);
    };
    const std::string good = encode(sample());
    std::string wrongFormat = good;
    wrongFormat[4] = 3;
    // An event of the extended kind naming none of its own.
    Replay none = sample();
    // Without events the encoding ends with their count, so setting the last byte to 1 promises
    // one event, and the two bytes appended supply it.
    none.events.clear();
    std::string unknownExtended = encode(none);
    unknownExtended.back() = 1;
    unknownExtended += std::string("\x0f\x05", 2);
    // The reason need only be a part of the error's message, so a case can leave out the numbers
    // around it.
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not a replay", "PK\x03\x04 and more", "not a replay"},
        {"empty", "", "not a replay"},
        {"another format", wrongFormat,
         "replay format version 3, this program reads versions 1 to 2"},
        {"another simulation", edited([](Replay& r) { r.simulationVersion = 6; }),
         "replay of simulation version 6, this game plays version 7"},
        {"truncated", good.substr(0, good.size() - 1), "truncated"},
        {"truncated header", good.substr(0, 20), "truncated"},
        {"bytes after the end", good + '\0', "1 bytes after the last event"},
        {"longer than a match", edited([](Replay& r) { r.frames = 3600 * 60 + 1; }),
         "longer than the longest match"},
        {"frame time", edited([](Replay& r) { r.frameSeconds = 0.0; }), "a frame time outside"},
        {"no screen", edited([](Replay& r) { r.screenWidth = 0; }), "an empty screen"},
        {"press while pressed", edited([](Replay& r) { r.events[5].kind = Kind::Press; }),
         "event 6 out of order"},
        {"release with none", edited([](Replay& r) { r.events[2].kind = Kind::Release; }),
         "event 3 out of order"},
        {"back key up twice", edited([](Replay& r) { r.events[6].kind = Kind::BackUp; }),
         "event 7 out of order"},
        {"focus back twice", edited([](Replay& r) { r.events[0].kind = Kind::FocusOn; }),
         "event 1 out of order"},
        {"frame past the last", edited([](Replay& r) { r.events.back().frame = 601; }),
         "outside the replay's frames 1..600"},
        {"frame 0", edited([](Replay& r) {
             r.events.front() = {0, Kind::FocusOn};
         }),
         "outside the replay's frames"},
        {"not a number", edited([](Replay& r) { r.events[3].position.x = std::nanf(""); }),
         "a position off the screen or not a number"},
        {"infinite", edited([](Replay& r) { r.events[4].position.y = INFINITY; }),
         "a position off the screen or not a number"},
        {"off the screen", edited([](Replay& r) { r.events[2].position.x = 1080.5f; }),
         "a position off the screen"},
        {"below the screen", edited([](Replay& r) { r.events[2].position.y = -1.0f; }),
         "a position off the screen"},
        {"unknown event", unknownExtended, "an unknown event kind 7.5"},
        {"runs short of the frames", edited([](Replay& r) {
             r.frameRuns = {{599, 1}};
         }),
         "frame runs that do not cover"},
        {"runs past the frames", edited([](Replay& r) {
             r.frameRuns = {{300, 1}, {301, 1}};
         }),
         "frame runs that do not cover"},
        {"a frame too long", edited([](Replay& r) {
             // The counts do cover all 600 frames, so only the length is at fault: 21 steps of
             // 1/60 s. The 1/3 s frame of windowSample() is accepted, so the limit lies between
             // the two.
             r.frameRuns = {{599, 1}, {1, 21}};
         }),  // 0.35 s
         "a frame time outside"},
        {"runs longer than a match", edited([](Replay& r) {
             // 20000 frames of 1/60 s would last about 333 s and pass. At 19 steps each they last
             // about 6333 s, past the 3600 s limit, while a single frame stays at about 0.317 s,
             // which is short enough. The length must therefore be summed from the runs.
             r.frames = 20000;
             r.events.back().frame = 20000;
             r.frameRuns = {{20000, 19}};
         }),
         "longer than the longest match"},
        {"frame 0 of a release", edited([](Replay& r) {
             // Frame 0 stands for what was already held when the match began, so a press may be
             // there, as the recorder's test shows, but a release may not.
             r.events.insert(r.events.begin(), {0, Kind::Press, {1.0f, 1.0f}});
             r.events.insert(r.events.begin() + 1, {0, Kind::Release});
         }),
         "outside the replay's frames"},
        {"a clock before zero", edited([](Replay& r) { r.startSeconds = -1.0; }),
         "a clock outside"},
        {"a clock not a number", edited([](Replay& r) { r.startSeconds = std::nan(""); }),
         "a clock outside"},
        {"no density", edited([](Replay& r) { r.dpi = 0.0f; }), "a screen density out of range"},
        {"a safe area past the screen",
         edited([](Replay& r) { r.safeLeft = r.safeRight = 600.0f; }),
         "a safe area off the screen"},
        {"a capture with no press", edited([](Replay& r) {
             // Lands between the two focus events, before anything is pressed.
             r.events.insert(r.events.begin() + 1, {2, Kind::Capture});
         }),
         "event 2 out of order"},
        {"a resized screen of nothing", edited([](Replay& r) {
             r.events.push_back({600, Kind::Screen, {}, {0, 720}});
         }),
         "a screen size out of range"},
        {"off the resized screen", edited([](Replay& r) {
             // Height 800 would fit the first screen's 1920 but not the new 720, so parse must
             // switch screens as it reads the events.
             r.events.push_back({600, Kind::Screen, {}, {1280, 720}});
             r.events.push_back({600, Kind::Move, {100.0f, 800.0f}});
         }),
         "a position off the screen"},
    };
    for (const auto& c : cases) {
        // Only a ReplayError counts as a refusal; any other exception escapes and fails the whole
        // test. A parse that returns is reported under the name of its case, and the loop goes on.
        try {
            parse(c.bytes, kLimits);
            ADD_FAILURE() << c.name << ": parsed";
        } catch (const ReplayError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos)
                << c.name << ": " << e.what();
        }
    }
}

TEST(Replay, AMoveEveryFrameInWholePixelsTakesThreeBytes) {
    // A finger moving every frame by whole pixels: a byte for the frame and the kind, one for
    // each coordinate.
    Replay replay = sample();
    replay.events = {{1, Kind::Press, {540.0f, 300.0f}}};
    replay.frames = 6300;
    // x alternates between 540 and 541, so each move differs from the one before by at most a
    // pixel, which fits in one byte per coordinate.
    for (std::uint32_t frame = 2; frame <= replay.frames; ++frame)
        replay.events.push_back(
            {frame, Kind::Move, {540.0f + static_cast<float>(frame % 2), 300.0f}});
    const std::string bytes = encode(replay);
    // The 96 bytes on top leave room for the head and for the first press, whose coordinates are
    // not small steps.
    EXPECT_LE(bytes.size(), 3u * replay.frames + 96);
    EXPECT_EQ(parse(bytes, kLimits), replay);
}

/// Feeds the input from a function of the frame number (from 1).
struct FrameSource : InputSource {
    std::function<void(Input&, Scene&, int)> feed;
    int frame = 0;
    // The count goes up before the feed is called, and it counts every poll, those before the
    // match included.
    void poll(Input& input, Scene& scene) override { feed(input, scene, ++frame); }
};

/// Takes the press under way on the frames listed, after the input's poll, as a control would.
struct Taker : SceneSystem {
    explicit Taker(Scene& scene) : scene_(scene) {}
    std::vector<std::uint64_t> frames;
    // Compares with the scene's own frame count, which includes the menu's frame. The played scene
    // has no Taker: there the replay's Capture event has to do this work.
    void readInput() override {
        for (std::uint64_t f : frames)
            if (scene_.time().frameCount == f)
                scene_.system<Input>().capturePointer();
    }
    Scene& scene_;
};

/// What the game reads of each frame's input, the clock and the screen, after the input stage.
struct Seen : SceneSystem {
    explicit Seen(Scene& scene) : scene_(scene) {}
    std::vector<std::string> frames;
    void readInput() override {
        const Input& in = scene_.system<Input>();
        const Screen& screen = scene_.screen();
        // Frames are compared as text. to_string keeps six decimals, enough for the clock to show
        // a difference of one step (about 0.00013 s), and because the clock adds up, a wrong frame
        // length shows in the later frames too.
        frames.push_back(
            std::to_string(in.getMouseButtonDown(0)) + std::to_string(in.getMouseButton(0)) +
            std::to_string(in.getMouseButtonUp(0)) + " " + std::to_string(in.mousePosition().x) +
            "," + std::to_string(in.mousePosition().y) + " back " +
            std::to_string(in.getKeyDown(Key::Escape)) + " focus " +
            std::to_string(scene_.hasFocus()) + " screen " + std::to_string(screen.width) + "x" +
            std::to_string(screen.height) + "@" + std::to_string(screen.dpi) + " t " +
            std::to_string(scene_.time().time));
    }
    Scene& scene_;
};

TEST(ReplayRecorder, APlayerOfTheRecordingSeesWhatTheRecordedFramesSaw) {
    // A window's run: a press and a back key held from the screen before the match, frames of
    // several lengths, a tap a control took, a drag, the window resized, the focus lost.
    const double step = 1.0 / 7680.0;
    // Fourteen match frames, in steps. The menu's frame runs first, so case n of the feed below
    // falls on match frame n - 1.
    const std::vector<std::uint32_t> steps = {128, 128, 130, 127, 2560, 64,  128,
                                              128, 129, 128, 128, 128,  128, 128};
    Log log;
    Services services;
    Scene recorded(log, services);
    auto& input = recorded.system<Input>();
    auto& taker = recorded.system<Taker>();
    auto& seenThere = recorded.system<Seen>();
    taker.frames = {5};  // the menu's frames come first: the match's fourth frame
    auto source = std::make_shared<FrameSource>();
    source->feed = [](Input& in, Scene& scene, int frame) {
        // The press and the key of case 1 are let go only in cases 3 and 4, so both are held when
        // the recording begins. Case 5 presses and releases within one poll, and that is the press
        // the Taker captures.
        switch (frame) {
            case 1:
                in.pressPointer({10.0f, 10.0f});
                in.pressKey(Key::Escape);
                break;
            case 3:
                in.releasePointer();
                break;
            case 4:
                in.releaseKey(Key::Escape);
                break;
            case 5:
                in.pressPointer({300.0f, 400.0f});
                in.releasePointer();
                break;
            case 7:
                in.pressPointer({500.5f, 600.25f});
                break;
            case 8:
                in.movePointer({510.0f, 590.0f});
                break;
            case 9:
                scene.screen().width = 1280;
                scene.screen().height = 720;
                in.movePointer({1000.0f, 700.0f});
                break;
            case 10:
                in.releasePointer();
                break;
            case 11:
                in.pressKey(Key::Escape);
                break;
            case 12:
                scene.setApplicationFocus(false);
                break;
            case 13:
                scene.setApplicationFocus(true);
                break;
            default:
                break;
        }
    };
    // The recorder wraps the real source and is itself the input's source, so it already passes
    // input through during the menu's frame, before begin.
    auto recorder = std::make_shared<ReplayRecorder>(source);
    input.setSource(recorder);
    recorded.runFrame(0.5);  // a frame of the menu, before the match
    Replay header;
    header.simulationVersion = 7;
    header.frameSeconds = step;
    // Screen and clock are read after the menu's frame, because the replay must start from the
    // state the match started from.
    header.setFirstScreen(ReplayScreen::of(recorded.screen()));
    header.startSeconds = recorded.time().time;
    // Handing over the input and the scene lets the recorder note what is already held, as events
    // of frame 0.
    recorder->begin(header, &input, &recorded);
    // Marks where the match starts in the list, since the played scene never runs the menu's
    // frame.
    const std::size_t before = seenThere.frames.size();
    for (std::uint32_t s : steps)
        recorded.runFrame(frameSecondsOf(s, step));
    recorder->stop();
    EXPECT_EQ(recorder->fault(), "");
    // Goes through the bytes, so the playback shows what survives encoding and not just what the
    // recorder holds in memory.
    const Replay replay = parse(encode(recorder->replay()), kLimits);
    EXPECT_EQ(replay.frames, steps.size());

    Scene played(log, services);
    auto player = std::make_shared<ReplayInputSource>(replay);
    played.system<Input>().setSource(player);
    auto& seenHere = played.system<Seen>();
    // Puts the second scene where the first one stood at begin: the screen, then the clock, then
    // the start of the player, all before its first frame.
    replay.firstScreen().applyTo(played.screen());
    played.time().time = replay.startSeconds;
    player->start(played.system<Input>(), played);
    for (double seconds : replay.frameTimes())
        played.runFrame(seconds);
    const std::vector<std::string> there(seenThere.frames.begin() + before, seenThere.frames.end());
    EXPECT_EQ(seenHere.frames, there);
    // The press and the key held from before the match are its frame 0.
    ASSERT_GE(replay.events.size(), 2u);
    EXPECT_EQ(replay.events[0], (ReplayEvent{0, ReplayEvent::Kind::Press, {10.0f, 10.0f}, {}}));
    EXPECT_EQ(replay.events[1], (ReplayEvent{0, ReplayEvent::Kind::BackDown, {}, {}}));
    EXPECT_EQ(
        std::count_if(replay.events.begin(), replay.events.end(),
                      [](const ReplayEvent& e) { return e.kind == ReplayEvent::Kind::Capture; }),
        1);

    // A frame that is no whole number of steps spoils the recording, and says where.
    recorder->begin(header);
    // 0.0123 s is 94.464 steps of 1/7680 s, so it cannot be written as a whole number of them.
    recorded.runFrame(0.0123);
    EXPECT_NE(recorder->fault().find("frame 1 took"), std::string::npos) << recorder->fault();
}

}  // namespace
}  // namespace engine
