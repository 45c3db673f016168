// The front end end to end, through the headless runner and an input script, from a fresh
// preferences file: launch on the main menu, consent, play, difficulty, the help scene, a match,
// the back key; then the same file launched again, which skips consent and the selector.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/RunnerSupport.h"

namespace {

using namespace runner_test;

/// The scenes the trace shows loaded, in order.
std::vector<std::string> scenesLoaded(const std::vector<nlohmann::json>& trace) {
    std::vector<std::string> names;
    for (const auto& event : ofKind(trace, "scene"))
        names.push_back(event.value("name", ""));
    return names;
}

struct Launch {
    std::vector<nlohmann::json> trace;
    nlohmann::json dump;
    Run run;
};

/// One launch of the runner on the folder's preferences file, with `script` played.
Launch launch(const Folder& folder, const std::string& name, const std::string& script,
              double seconds, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"--prefs",    folder.file("prefs.sqlite"),
                                     "--input",    folder.write(name + ".txt", script),
                                     "--trace",    folder.file(name + ".jsonl"),
                                     "--dump",     folder.file(name + ".json"),
                                     "--seconds",  std::to_string(seconds),
                                     "--region",   "Spain",
                                     "--language", "Spanish",
                                     "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    Launch l;
    l.run = runHeadless(folder, args);
    l.trace = readTrace(folder.file(name + ".jsonl"));
    l.dump = readJson(folder.file(name + ".json"));
    return l;
}

TEST(FrontEndFlow, FromAFreshInstallThroughConsentAndTheSelectorThenStraightOnAtTheNextLaunch) {
    Folder folder;
    // In the help scene the back key starts a match; in the match it goes back to the main menu.
    const Launch first = launch(folder, "first",
                                "0.5 click BotonNoPersonalizados\n"
                                "1.0 click BotonPlay\n"
                                "1.5 click BotonMedium\n"
                                "2.5 key escape\n"
                                "5.0 key escape\n",
                                6.0);
    ASSERT_EQ(first.run.status, 0) << first.run.err;
    EXPECT_EQ(scenesLoaded(first.trace),
              (std::vector<std::string>{"Inicio", "GDPR", "Inicio", "SelectorDificultad", "Ayuda",
                                        "Juego", "Inicio"}));

    // The first-run values, the count of each menu visit, the answer read back, the region.
    EXPECT_EQ(logLines(first.trace, "ejecuciones 1").size(), 1u);
    EXPECT_EQ(logLines(first.trace, "ejecuciones 2").size(), 1u);
    EXPECT_EQ(logLines(first.trace, "2").size(), 1u);
    EXPECT_EQ(logLines(first.trace, "Pais encontrado Spain").size(), 1u);
    EXPECT_EQ(logLines(first.trace, "This system is in Spanish").size(), 1u);
    EXPECT_EQ(logLines(first.trace, "miembro de la union europea").size(), 1u);
    EXPECT_EQ(logLines(first.trace, "otro pais").size(), 27u);
    const nlohmann::json& stored = first.dump["preferencias"];
    EXPECT_FLOAT_EQ(stored["music_volume"].get<float>(), 0.7f);
    EXPECT_FLOAT_EQ(stored["fx_volume"].get<float>(), 0.7f);
    EXPECT_EQ(stored["user_name"], "Noname");
    EXPECT_EQ(stored["gdpr_respuesta"], 2);
    EXPECT_EQ(stored["dificultad_actual"], 1);
    EXPECT_EQ(stored["dado_play"], 1);
    EXPECT_EQ(stored["numero_ejecuciones"], 3);

    // The same preferences launched again: no consent screen, no selector.
    const Launch second = launch(folder, "second",
                                 "0.5 click BotonPlay\n"
                                 "1.5 key escape\n"
                                 "4.0 key escape\n",
                                 5.0);
    ASSERT_EQ(second.run.status, 0) << second.run.err;
    EXPECT_EQ(scenesLoaded(second.trace),
              (std::vector<std::string>{"Inicio", "Ayuda", "Juego", "Inicio"}));
    EXPECT_TRUE(logLines(second.trace, "Pais encontrado Spain").empty());

    // A player who has skipped the demo for good goes from play straight to the match, and the
    // back key brings the menu back; the back key there quits.
    const Launch third = launch(folder, "third",
                                "0.5 click BotonPlay\n"
                                "3.0 key escape\n"
                                "4.0 key escape\n",
                                6.0, {"--pref", "skip_help=1"});
    ASSERT_EQ(third.run.status, 0) << third.run.err;
    EXPECT_EQ(scenesLoaded(third.trace), (std::vector<std::string>{"Inicio", "Juego", "Inicio"}));
    EXPECT_EQ(ofKind(third.trace, "quit").size(), 1u);
    EXPECT_LT(third.dump["time"].get<double>(), 4.1) << "the run ended with the quit";
}

TEST(FrontEndFlow, TheBuiltInPlayerStartsInTheMatchUnlessToldAnotherScene) {
    Folder folder;
    const runner_test::Run run = runHeadless(
        folder, {"--bot", "--frames", "3", "--quiet", "--trace", folder.file("bot.jsonl")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(scenesLoaded(readTrace(folder.file("bot.jsonl"))), std::vector<std::string>{"Juego"});
}

TEST(FrontEndFlow, ScriptsSetTheSettingsSlidersAndSaveThem) {
    Folder folder;
    const Launch run = launch(folder, "settings",
                              "0.3 click BotonSettings\n"
                              "0.6 slider SliderMusica 0.25\n"
                              "0.6 slider SliderEfectos 3\n"
                              "0.6 slider SliderDificultad 1.6\n"
                              "1.0 click BotonGuardar\n",
                              1.5, {"--pref", "gdpr_respuesta=1"});
    ASSERT_EQ(run.run.status, 0) << run.run.err;
    EXPECT_EQ(scenesLoaded(run.trace), (std::vector<std::string>{"Inicio", "Settings", "Inicio"}));
    EXPECT_EQ(logLines(run.trace, "Dificultad actual 2").size(), 1u);
    const nlohmann::json& stored = run.dump["preferencias"];
    EXPECT_FLOAT_EQ(stored["music_volume"].get<float>(), 0.25f);
    EXPECT_FLOAT_EQ(stored["fx_volume"].get<float>(), 1.0f);
    EXPECT_EQ(stored["dificultad_actual"], 2);
}

TEST(FrontEndFlow, TheGameOverScreensMenuButtonGoesToTheMainMenuAsTheBackKeyDoes) {
    Folder folder;
    const Launch run = launch(folder, "menu", "0.5 click BotonMenu\n", 1.5,
                              {"--scene", "GameOver", "--pref", "gdpr_respuesta=1"});
    ASSERT_EQ(run.run.status, 0) << run.run.err;
    EXPECT_EQ(scenesLoaded(run.trace), (std::vector<std::string>{"GameOver", "Inicio"}));
    EXPECT_EQ(run.dump["scene"], "Inicio");
}

TEST(FrontEndFlow, HowToPlayInTheSettingsOpensTheLessonAgainAndKeepsItSkipped) {
    Folder folder;
    // Skipped for good: play goes straight to the match, but Settings still shows the lesson,
    // whose back key then starts a match.
    const Launch run = launch(folder, "help",
                              "0.3 click BotonSettings\n"
                              "0.6 click BotonComoJugar\n"
                              "3.0 key escape\n",
                              3.5, {"--pref", "gdpr_respuesta=1", "--pref", "skip_help=1"});
    ASSERT_EQ(run.run.status, 0) << run.run.err;
    EXPECT_EQ(scenesLoaded(run.trace),
              (std::vector<std::string>{"Inicio", "Settings", "Ayuda", "Juego"}));
    EXPECT_EQ(run.dump["preferencias"]["skip_help"], 1);
}

}  // namespace
