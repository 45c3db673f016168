// The match's pause and a lost focus driven by the runner's input script: `click BotonPausa`
// holds the sound and game time until `click BotonReanudar`, a press held through `focus off`
// shoots nothing when it is let go, the next press shoots, and the back key leaves the match
// from the pause.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/RunnerSupport.h"

namespace {

using namespace runner_test;

TEST(PauseScript, PauseResumeAFocusLostMidPressAndTheBackKeyFromThePause) {
    Folder folder;
    const std::string script =
        "3.0 click BotonPausa\n"
        "6.0 click BotonReanudar\n"
        "7.0 press 540 560\n"
        "7.5 focus off\n"
        "8.0 focus on\n"
        "8.5 release\n"
        "8.7 press 540 560\n"
        "9.2 release\n"
        "10.5 click BotonPausa\n"
        "11 key escape\n";
    const runner_test::Run run = runHeadless(
        folder, {"--quiet", "--scene", "Juego", "--prefs", folder.file("prefs.sqlite"), "--dt",
                 "0.02", "--seconds", "12", "--input", folder.write("input.txt", script), "--trace",
                 folder.file("trace.jsonl")});
    ASSERT_EQ(run.status, 0) << run.err;
    const auto trace = readTrace(folder.file("trace.jsonl"));

    // Frames of 0.02 s: the script's second S is frame 50 S.
    std::vector<std::pair<std::string, int>> sound;
    std::vector<int> shots;
    for (const auto& event : ofKind(trace, "sound")) {
        const std::string what = event.value("event", "");
        if (what == "pause" || what == "resume")
            sound.emplace_back(what, event["frame"].get<int>());
        if (event.value("clip", "") == "chut")
            shots.push_back(event["frame"].get<int>());
    }
    EXPECT_EQ(sound, (std::vector<std::pair<std::string, int>>{
                         {"pause", 150}, {"resume", 300}, {"pause", 525}, {"resume", 550}}));
    EXPECT_EQ(shots, std::vector<int>{460}) << "only the press made after the focus came back";

    // Paused, the clock showed nothing new and game time stood still.
    double pausedAt = -1.0;
    for (const auto& event : trace) {
        const int frame = event["frame"].get<int>();
        if (frame == 150)
            pausedAt = event["t"].get<double>();
        if (frame > 150 && frame < 300) {
            EXPECT_NE(event.value("kind", ""), "label") << event.dump();
            EXPECT_EQ(event["t"].get<double>(), pausedAt);
        }
    }
    const auto scenes = ofKind(trace, "scene");
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "Inicio");
    EXPECT_EQ(scenes[1]["frame"], 551) << "the back key leaves at once, paused or not";
}

}  // namespace
