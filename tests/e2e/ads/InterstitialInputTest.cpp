// The interstitial holds the player's input until it closes: a scripted click on the game-over
// screen beneath it is refused, the back key closes the advert instead of leaving the screen
// under it, and from then on the back key is the game's again (the menu, then the quit).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/RunnerSupport.h"

namespace {

using namespace runner_test;

TEST(InterstitialInput, TheBackKeyClosesTheAdvertAndTheGameOverScreenStays) {
    Folder folder;
    // The first match of a run may show an advert; nobody plays, so the match ends at about
    // 110 s and the advert comes 3 s later with the game-over screen beneath it.
    const std::string script =
        "0.5 click BotonPlay\n"
        "113.5 click BotonJugar\n"
        "114 key escape\n"
        "116 key escape\n"
        "118 key escape\n";
    runner_test::Start start;
    start.env = {"VOLANDRA_ADS_HOUSE_LOAD_DELAY=0"};
    const runner_test::Run run =
        runProgram(kRunner, folder,
                   {"--quiet", "--house-ads", "--prefs", folder.file("prefs.sqlite"), "--pref",
                    "gdpr_respuesta=1", "--pref", "dado_play=1", "--pref", "skip_help=1", "--dt",
                    "0.02", "--seconds", "125", "--input", folder.write("input.txt", script),
                    "--trace", folder.file("trace.jsonl")},
                   start);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto trace = readTrace(folder.file("trace.jsonl"));

    double shownAt = -1.0, closedAt = -1.0;
    for (const auto& event : ofKind(trace, "ad")) {
        if (event.value("event", "") == "interstitial_show")
            shownAt = event["t"].get<double>();
        if (event.value("event", "") == "interstitial_close")
            closedAt = event["t"].get<double>();
    }
    ASSERT_GT(shownAt, 0.0) << "no advert at the end of the match";
    ASSERT_LT(shownAt, 113.5) << "the script's times assume the advert is up by then";
    EXPECT_NEAR(closedAt, 114.0, 0.03) << "the back key closes the advert";

    std::vector<std::pair<std::string, double>> scenes;
    for (const auto& event : ofKind(trace, "scene"))
        scenes.emplace_back(event["name"].get<std::string>(), event["t"].get<double>());
    ASSERT_EQ(scenes.size(), 4u);
    EXPECT_EQ(scenes[2].first, "GameOver");
    // Neither the refused click (a new match) nor the key that closed the advert (the menu)
    // moved the game on: the menu comes with the second press.
    EXPECT_EQ(scenes[3].first, "Inicio");
    EXPECT_GT(scenes[3].second, 116.0);
    const auto quits = ofKind(trace, "quit");
    ASSERT_EQ(quits.size(), 1u);
    EXPECT_GT(quits[0]["t"].get<double>(), 117.9);
    bool refused = false;
    for (const auto& event : ofKind(trace, "log"))
        refused = refused || event.value("text", "") == "click: button \"BotonJugar\" is covered";
    EXPECT_TRUE(refused);
}

}  // namespace
