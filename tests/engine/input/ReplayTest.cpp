#include "engine/input/Replay.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

namespace engine {
namespace {

using Kind = ReplayEvent::Kind;

const ReplayLimits kLimits{7, 3600.0};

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

TEST(Replay, EncodesAndParsesBackTheSameReplay) {
    const Replay replay = sample();
    EXPECT_EQ(parse(encode(replay), kLimits), replay);
    Replay empty = sample();
    empty.events.clear();
    EXPECT_EQ(parse(encode(empty), kLimits), empty);
}

TEST(Replay, RefusesMalformedReplaysWithTheirReason) {
    const auto edited = [](auto change) {
        Replay replay = sample();
        change(replay);
        return encode(replay);
    };
    const std::string good = encode(sample());
    std::string wrongFormat = good;
    wrongFormat[4] = 2;
    const struct {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not a replay", "PK\x03\x04 and more", "not a replay"},
        {"empty", "", "not a replay"},
        {"another format", wrongFormat, "replay format version 2, this program reads version 1"},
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
        {"frame 0", edited([](Replay& r) { r.events.front().frame = 0; }),
         "outside the replay's frames"},
        {"not a number", edited([](Replay& r) { r.events[3].position.x = std::nanf(""); }),
         "a position off the screen or not a number"},
        {"infinite", edited([](Replay& r) { r.events[4].position.y = INFINITY; }),
         "a position off the screen or not a number"},
        {"off the screen", edited([](Replay& r) { r.events[2].position.x = 1080.5f; }),
         "a position off the screen"},
        {"below the screen", edited([](Replay& r) { r.events[2].position.y = -1.0f; }),
         "a position off the screen"},
        {"unknown event", edited([](Replay& r) { r.events[1].kind = static_cast<Kind>(7); }),
         "an unknown event kind 7"},
    };
    for (const auto& c : cases) {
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
    for (std::uint32_t frame = 2; frame <= replay.frames; ++frame)
        replay.events.push_back(
            {frame, Kind::Move, {540.0f + static_cast<float>(frame % 2), 300.0f}});
    const std::string bytes = encode(replay);
    EXPECT_LE(bytes.size(), 3u * replay.frames + 64);
    EXPECT_EQ(parse(bytes, kLimits), replay);
}

}  // namespace
}  // namespace engine
