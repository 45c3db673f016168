// Input scripts in the real runner on its test scene "Prueba" (a button "Boton" in the middle of
// the screen, 400×200 pixels, that logs "boton pulsado"): clicks by name and by pointer reach
// it, a click on a button that is not there is said in the log, and a malformed line stops the
// run before it starts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RunnerSupport.h"

namespace {

using runner_test::Folder;
using runner_test::logLines;
using runner_test::readTrace;
using runner_test::runHeadless;

struct ScriptCase {
    const char* name;
    const char* script;
    std::vector<std::string> extraArgs;
    /// Frames on which "boton pulsado" is logged (frames of 0.25 s).
    std::vector<int> clickFrames;
};

TEST(RunnerScript, ClicksReachTheButton) {
    const std::vector<ScriptCase> cases = {
        {"a click by name", "1 click Boton\n", {}, {4}},
        // On the scene's first frame the button's listener is not there yet: the click waits
        // one frame for it rather than vanishing.
        {"a click by name on the first frame", "0 click Boton\n", {}, {2}},
        {"a press and release on the button", "0.5 press 540 960\n0.75 release\n", {}, {3}},
        {"the button's corner", "0.5 press 341 861\n0.5 release\n", {}, {3}},
        {"a press beside the button", "0.5 press 540 1100\n0.75 release\n", {}, {}},
        {"a press that slides off before the release",
         "0.5 press 540 960\n0.6 move 100 100\n0.75 release\n",
         {},
         {}},
        {"a smaller screen moves the button's centre",
         "0.5 press 270 480\n0.75 release\n",
         {"--screen", "540x960"},
         {3}},
        {"two clicks", "0.5 click Boton\n1 press 540 960\n1 release\n", {}, {2, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        std::vector<std::string> args = {"--quiet",
                                         "--scene",
                                         "Prueba",
                                         "--dt",
                                         "0.25",
                                         "--seconds",
                                         "2",
                                         "--input",
                                         folder.write("script.txt", c.script),
                                         "--trace",
                                         folder.file("trace.jsonl"),
                                         "--prefs",
                                         folder.file("prefs.sqlite")};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        const auto run = runHeadless(folder, args);
        ASSERT_EQ(run.status, 0) << run.err;
        std::vector<int> frames;
        for (const auto& line : logLines(readTrace(folder.file("trace.jsonl")), "boton pulsado"))
            frames.push_back(line["frame"].get<int>());
        EXPECT_EQ(frames, c.clickFrames);
    }
}

TEST(RunnerScript, AClickOrSliderMeetingNothingStopsTheRunAtItsLineWithStatusTwo) {
    struct Miss {
        const char* script;
        const char* says;
    };
    // Prueba has the button "Boton" and no slider; the line after the miss is never applied.
    for (const Miss& c :
         {Miss{"0.25 click Boton\n\n0.5 click Nadie\n1 click Boton\n",
               "input script line 3: click: no active button called \"Nadie\""},
          Miss{"# a slider\n0.5 slider Volumen 0.5\n1 click Boton\n",
               "input script line 2: slider: no active slider called \"Volumen\""}}) {
        SCOPED_TRACE(c.script);
        Folder folder;
        const auto run = runHeadless(
            folder, {"--quiet", "--scene", "Prueba", "--dt", "0.25", "--seconds", "2", "--input",
                     folder.write("script.txt", c.script), "--trace", folder.file("trace.jsonl"),
                     "--dump", folder.file("dump.json"), "--prefs", folder.file("prefs.sqlite")});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("volandra-headless: ") + c.says + "\n");
        const auto trace = readTrace(folder.file("trace.jsonl"));
        const bool clickedFirst = std::string(c.script).rfind("0.25 click Boton", 0) == 0;
        EXPECT_EQ(logLines(trace, "boton pulsado").size(), clickedFirst ? 1u : 0u);
        // It stops on the frame of the miss, not at the end of the run asked for.
        EXPECT_DOUBLE_EQ(runner_test::readJson(folder.file("dump.json"))["time"].get<double>(),
                         0.5);
    }
}

struct MalformedScript {
    const char* script;
    int line;
    const char* expected;
};

TEST(RunnerScript, MalformedLineStopsTheRunWithItsNumberAndWhatWasExpected) {
    const std::vector<MalformedScript> cases = {
        {"0 press 540 960\n0.5 release\n\n1 clik Boton\n", 4,
         "expected AT_SECONDS followed by press X Y"},
        {"# a comment\n0.5 press 540\n", 2, "expected \"press X Y\""},
        {"1 focus on\n0.5 focus off\n", 2, "expected a time of at least 1 s"},
        {"later release\n", 1, "expected AT_SECONDS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        Folder folder;
        const std::string trace = folder.file("trace.jsonl");
        const auto run = runHeadless(
            folder, {"--quiet", "--input", folder.write("s.txt", c.script), "--trace", trace,
                     "--prefs", folder.file("prefs.sqlite"), "--pref", "user_name=Eva"});
        EXPECT_EQ(run.status, 2);
        ASSERT_EQ(run.errLines().size(), 1u) << run.err;
        EXPECT_NE(run.err.find("line " + std::to_string(c.line) + ": "), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        // Nothing ran: no trace, no preferences file.
        EXPECT_FALSE(std::filesystem::exists(trace));
        EXPECT_FALSE(std::filesystem::exists(folder.file("prefs.sqlite")));
    }
}

}  // namespace
