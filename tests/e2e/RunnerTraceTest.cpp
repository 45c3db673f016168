// The runner's JSON-lines trace: one event a line, each with its game time t, its frame and its
// kind; the scene loaded and the log lines of "Prueba" as they happen.

#include <gtest/gtest.h>

#include <string>

#include "RunnerSupport.h"

namespace {

using runner_test::Folder;
using runner_test::logLines;
using runner_test::ofKind;
using runner_test::readTrace;
using runner_test::runHeadless;

TEST(RunnerTrace, EveryLineIsAStampedEventInFrameOrder) {
    Folder folder;
    const std::string path = folder.file("trace.jsonl");
    const auto run =
        runHeadless(folder, {"--quiet", "--scene", "Prueba", "--dt", "0.25", "--seconds", "3.5",
                             "--trace", path, "--prefs", folder.file("prefs.sqlite")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto trace = readTrace(path);  // throws on a line that is not JSON
    ASSERT_FALSE(trace.empty());
    long long lastFrame = 0;
    for (const auto& event : trace) {
        SCOPED_TRACE(event.dump());
        ASSERT_TRUE(event.is_object());
        ASSERT_TRUE(event["t"].is_number());
        ASSERT_TRUE(event["frame"].is_number_integer());
        ASSERT_TRUE(event["kind"].is_string());
        const long long frame = event["frame"].get<long long>();
        EXPECT_GE(frame, lastFrame);
        EXPECT_LE(frame, 14);
        // Time scale 1: the game clock after frame n is n frames of 0.25 s.
        EXPECT_DOUBLE_EQ(event["t"].get<double>(), 0.25 * static_cast<double>(frame));
        lastFrame = frame;
    }

    const auto scenes = ofKind(trace, "scene");
    ASSERT_EQ(scenes.size(), 1u);
    EXPECT_EQ(scenes[0]["name"], "Prueba");
    EXPECT_EQ(scenes[0]["frame"], 1);

    const auto start = logLines(trace, "prueba start");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]["frame"], 1);
    EXPECT_EQ(start[0]["level"], "info");
    // The ticks wait a second of game time from the first frame (0.25 s): 1.25, 2.25, 3.25.
    for (int tick = 1; tick <= 3; ++tick) {
        const auto lines = logLines(trace, "prueba tick " + std::to_string(tick));
        ASSERT_EQ(lines.size(), 1u) << tick;
        EXPECT_EQ(lines[0]["frame"], 1 + 4 * tick);
        EXPECT_DOUBLE_EQ(lines[0]["t"].get<double>(), 0.25 + tick);
    }
    EXPECT_TRUE(logLines(trace, "prueba tick 4").empty());
}

TEST(RunnerTrace, LogLinesAlsoReachStandardErrorUnlessQuiet) {
    Folder folder;
    const auto loud = runHeadless(
        folder, {"--scene", "Prueba", "--frames", "2", "--prefs", folder.file("p.sqlite")});
    ASSERT_EQ(loud.status, 0);
    EXPECT_NE(loud.err.find("prueba start"), std::string::npos) << loud.err;
    const auto quiet = runHeadless(folder, {"--quiet", "--scene", "Prueba", "--frames", "2",
                                            "--prefs", folder.file("p.sqlite")});
    ASSERT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
}

}  // namespace

TEST(RunnerTrace, TraceBodiesRecordsEveryRigidBodyExactlyAtItsIntervals) {
    Folder folder;
    const std::string path = folder.file("trace.jsonl");
    const auto run = runHeadless(folder, {"--quiet", "--scene", "Juego", "--bot", "--seed", "3",
                                          "--dt", "0.02", "--seconds", "5.5", "--trace-bodies", "1",
                                          "--trace", path, "--prefs", folder.file("prefs.sqlite")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto bodies = ofKind(readTrace(path), "bodies");
    // At the first frame on or after each whole second of game time: 1, 2, 3, 4, 5.
    ASSERT_EQ(bodies.size(), 5u);
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(bodies[i]["t"].get<double>(), 1.0 + static_cast<double>(i), 0.021);
        ASSERT_FALSE(bodies[i]["bodies"].empty());
        for (const auto& body : bodies[i]["bodies"]) {
            EXPECT_TRUE(body["name"].is_string());
            EXPECT_EQ(body["position"].size(), 3u);
            EXPECT_EQ(body["rotation"].size(), 4u);
            EXPECT_EQ(body["velocity"].size(), 3u);
            EXPECT_EQ(body["angular_velocity"].size(), 3u);
        }
    }
    // Without the flag, none: the golden trace of the seeded match stays as it is.
    const std::string plain = folder.file("plain.jsonl");
    ASSERT_EQ(
        runHeadless(folder, {"--quiet", "--scene", "Juego", "--bot", "--seed", "3", "--seconds",
                             "2", "--trace", plain, "--prefs", folder.file("prefs.sqlite")})
            .status,
        0);
    EXPECT_TRUE(ofKind(readTrace(plain), "bodies").empty());
}
