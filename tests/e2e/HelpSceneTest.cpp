// The help scene "Ayuda" in the real runner, frames of 0.02 s: the lesson runs to its end and
// loads itself again (never the game-over screen), and the skip button and the back key leave
// for the match, the skip button storing that the lesson is not to be shown again, so that the
// main menu's play button goes straight to the match from then on.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RunnerSupport.h"

namespace {

using runner_test::Folder;
using runner_test::logLines;
using runner_test::ofKind;
using runner_test::readJson;
using runner_test::readTrace;
using runner_test::runHeadless;

runner_test::Run corre(const Folder& folder, const std::string& segundos,
                       const std::string& guion = "") {
    std::vector<std::string> args = {"--quiet",
                                     "--scene",
                                     "Ayuda",
                                     "--dt",
                                     "0.02",
                                     "--seconds",
                                     segundos,
                                     "--trace",
                                     folder.file("trace.jsonl"),
                                     "--dump",
                                     folder.file("dump.json"),
                                     "--prefs",
                                     folder.file("prefs.sqlite")};
    // With no script the --input flag is left out altogether, so the lesson plays untouched.
    if (!guion.empty()) {
        args.push_back("--input");
        args.push_back(folder.write("script.txt", guion));
    }
    return runHeadless(folder, args);
}

// Reads the trace of the latest run in this folder, so a run has to come first.
std::vector<std::string> escenas(const Folder& folder) {
    std::vector<std::string> nombres;
    for (const auto& event : ofKind(readTrace(folder.file("trace.jsonl")), "scene"))
        nombres.push_back(event.value("name", ""));
    return nombres;
}

// 15.5 s is enough for the lesson to finish and load once more, but ends before the second round
// takes its shot, so exactly one shot is logged.
TEST(HelpScene, TheLessonRunsToItsEndAndLoadsItselfAgain) {
    Folder folder;
    const auto run = corre(folder, "15.5");
    ASSERT_EQ(run.status, 0) << run.err;
    const auto trace = readTrace(folder.file("trace.jsonl"));
    EXPECT_EQ(escenas(folder), (std::vector<std::string>{"Ayuda", "Ayuda"}));
    const auto disparo = logLines(trace, "posicionDisparo (0.988, 0.000, -0.156)");
    // For 81° the sine is 0.988 and the cosine 0.156, the sizes of the x and z components. The
    // assertion is fatal, so the captions are not checked after a wrong shot count.
    ASSERT_EQ(disparo.size(), 1u) << "one shot, aimed at −81°";

    std::vector<std::string> leyendas;
    for (const auto& event : ofKind(trace, "label"))
        if (event.value("object", "") == "TextoAyuda")
            leyendas.push_back(event.value("text", ""));
    // The first caption comes back at the end because the reloaded lesson has already begun again.
    EXPECT_EQ(leyendas, (std::vector<std::string>{
                            "Touch any point when the player appears",
                            "Keep the finger pressed to gain speed",
                            "Move it horizontally to change the direction",
                            "Lift the finger to shoot",
                            "Avoid time running out. Each goal will increase the seconds",
                            "Touch any point when the player appears",
                        }));
    // Reaching the end is not skipping: the stored value stays 0.
    EXPECT_EQ(readJson(folder.file("dump.json"))["preferencias"]["skip_help"], 0);
}

TEST(HelpScene, SkipAndTheBackKeyStartAMatch) {
    struct Caso {
        const char* nombre;
        const char* guion;
        int skipHelp;
    };
    // The second case presses at a position for 0.1 s instead of naming the button, so it also
    // depends on where the button lies on screen. The back key leaves the lesson too, but stores
    // nothing, hence 0.
    const Caso casos[] = {
        {"the skip button, by name", "3 click BotonSkip\n", 1},
        {"the skip button, under the pointer", "3 press 540 120\n3.1 release\n", 1},
        {"the back key", "3 key escape\n", 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new folder means new preferences, so a skip stored by one case cannot reach the next.
        Folder folder;
        // The input comes at 3 s, which leaves one second for the match to load.
        const auto run = corre(folder, "4", c.guion);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(escenas(folder), (std::vector<std::string>{"Ayuda", "Juego"}));
        EXPECT_EQ(readJson(folder.file("dump.json"))["preferencias"]["skip_help"], c.skipHelp);
    }
}

TEST(HelpScene, OnceSkippedThePlayButtonGoesStraightToTheMatch) {
    // A player who has chosen a difficulty before and answered the consent question.
    Folder folder;
    // Both calls share the folder, so what the first run stores in prefs.sqlite is there for the
    // second. That is what this test depends on.
    auto desdeElMenu = [&](const std::string& guion) {
        const auto run =
            runHeadless(folder, {"--quiet", "--scene", "Inicio", "--dt", "0.02", "--seconds", "3",
                                 "--pref", "gdpr_respuesta=1", "--pref", "dado_play=1", "--trace",
                                 folder.file("trace.jsonl"), "--prefs", folder.file("prefs.sqlite"),
                                 "--input", folder.write("script.txt", guion)});
        // A fatal assertion returns without a value, which would not compile in a lambda that
        // returns the scene list.
        EXPECT_EQ(run.status, 0) << run.err;
        return escenas(folder);
    };
    // This run has to come first: its click on the skip button stores the choice.
    EXPECT_EQ(desdeElMenu("0.5 click BotonPlay\n1.5 click BotonSkip\n"),
              (std::vector<std::string>{"Inicio", "Ayuda", "Juego"}));
    // No skip click is scripted this time, so the missing "Ayuda" can only come from the stored
    // choice.
    EXPECT_EQ(desdeElMenu("0.5 click BotonPlay\n"), (std::vector<std::string>{"Inicio", "Juego"}));
}

}  // namespace
