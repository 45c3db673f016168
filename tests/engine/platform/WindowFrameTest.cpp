// One frame of the window program on the desktop platform, in a hidden window under SDL's
// offscreen driver: the frame times it runs, the screen size and focus it passes on, and the
// ways a frame ends the program.

#include <gtest/gtest.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/platform/Program.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/WindowFrame.h"

namespace engine {
namespace {

/// A program that records the frame times it was given and quits when told.
class RecordedProgram : public Program {
  public:
    Scene& scene() override { return scene_; }
    void runFrame(double seconds) override {
        times.push_back(seconds);
        scene_.runFrame(seconds);
    }
    bool quitRequested() const override { return quit; }

    std::vector<double> times;
    bool quit = false;

  private:
    Log log_;
    Services services_;
    Scene scene_{log_, services_};
};

struct HiddenWindow {
    std::unique_ptr<SdlPlatform> platform;
    std::string error;

    HiddenWindow() {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        GlWindowOptions options;
        options.width = 180;
        options.height = 320;
        options.hidden = true;
        options.vsync = false;
        // Mesa's llvmpipe keeps allocations of its own past the context's end, made from code
        // it compiles at run time: while a context lives, the leak check looks away.
#if defined(__SANITIZE_ADDRESS__)
        __lsan_disable();
#endif
        platform = SdlPlatform::open(options, error);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever opening the window said
    }
    ~HiddenWindow() {
        platform.reset();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
};

void pushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    SDL_PushEvent(&event);
}

TEST(WindowFrame, RunsTheFirstFrameAndExactFramesAtOneSixtiethAndCapsRealOnes) {
    HiddenWindow w;
    if (!w.platform)
        GTEST_SKIP() << "no OpenGL window: " << w.error;
    for (const bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "exact frames" : "real frames");
        RecordedProgram program;
        WindowFrame frame(*w.platform, program, exact);
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(frame.frame());
        SDL_Delay(400);  // a stall longer than any frame the game takes at once
        ASSERT_TRUE(frame.frame());
        ASSERT_EQ(program.times.size(), 4u);
        EXPECT_EQ(frame.frames(), 4);
        EXPECT_DOUBLE_EQ(program.times[0], 1.0 / 60.0);
        for (std::size_t i = 1; i < program.times.size(); ++i) {
            if (exact) {
                EXPECT_DOUBLE_EQ(program.times[i], 1.0 / 60.0);
            } else {
                EXPECT_GT(program.times[i], 0.0);
                EXPECT_LE(program.times[i], Scene::capRealFrame(1e9));
            }
        }
        if (!exact) {
            EXPECT_EQ(program.times[3], Scene::capRealFrame(1e9)) << "the stall is capped";
        }
    }
}

TEST(WindowFrame, GivesTheSceneTheDrawableSizeAndTheWindowsFocus) {
    HiddenWindow w;
    if (!w.platform)
        GTEST_SKIP() << "no OpenGL window: " << w.error;
    RecordedProgram program;
    program.scene().screen().width = 1;
    program.scene().screen().height = 1;
    WindowFrame frame(*w.platform, program, true);
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_TRUE(frame.frame());
    int width = 0, height = 0;
    w.platform->window().drawableSize(width, height);
    EXPECT_EQ(program.scene().screen().width, width);
    EXPECT_EQ(program.scene().screen().height, height);
    EXPECT_FALSE(program.scene().hasFocus());
    pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_TRUE(frame.frame());
    EXPECT_TRUE(program.scene().hasFocus());
}

/// Hears the focus handler's calls.
class FocusLog : public Component {
  public:
    std::vector<bool> calls;
    void onApplicationFocus(bool focus) override { calls.push_back(focus); }
};

TEST(WindowFrame, InTheBackgroundNoFrameRunsAndNoGameTimePassesButFocusIsHeard) {
    HiddenWindow w;
    if (!w.platform)
        GTEST_SKIP() << "no OpenGL window: " << w.error;
    for (const auto& [away, back] : {std::pair{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                                     std::pair{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
        SCOPED_TRACE(away == SDL_WINDOWEVENT_MINIMIZED ? "minimised" : "hidden");
        RecordedProgram program;
        auto& focus = program.scene().createObject("Focus").addComponent<FocusLog>();
        WindowFrame frame(*w.platform, program, false);
        ASSERT_TRUE(frame.frame());
        const double clock = program.scene().time().time;

        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        pushWindowEvent(away);
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(frame.frame());
            EXPECT_TRUE(frame.paused());
            SDL_Delay(20);
        }
        EXPECT_EQ(program.times.size(), 1u) << "a frame ran in the background";
        EXPECT_EQ(frame.frames(), 1);
        EXPECT_EQ(program.scene().time().time, clock) << "game time passed in the background";
        EXPECT_EQ(focus.calls, std::vector<bool>{false}) << "the focus handler was not told";

        pushWindowEvent(back);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        ASSERT_TRUE(frame.frame());
        EXPECT_FALSE(frame.paused());
        ASSERT_EQ(program.times.size(), 2u);
        EXPECT_DOUBLE_EQ(program.times[1], 1.0 / 60.0) << "the time away counts for nothing";
        EXPECT_EQ(focus.calls, (std::vector<bool>{false, true}));
    }
}

/// An X server of its own (Xvfb on a display it picks), for as long as the case runs; empty
/// `display` when there is no Xvfb on the machine or it did not start.
struct XvfbServer {
    pid_t pid = -1;
    std::string display;

    XvfbServer() {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // Its start-up chatter (display numbers already taken) is no concern of the test's.
            if (const int quiet = open("/dev/null", O_WRONLY); quiet >= 0)
                dup2(quiet, STDERR_FILENO);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
                   "1280x1024x24", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c = 0;
        while (pid > 0 && poll(&wait, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            display = ":" + number;
    }
    ~XvfbServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(WindowFrame, AWindowHiddenOnARealDisplayPausesTheGameUntilItIsShownAgain) {
    XvfbServer server;
    if (server.display.empty())
        GTEST_SKIP() << "no Xvfb to show a window on";
    setenv("DISPLAY", server.display.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    GlWindowOptions options;
    options.width = 180;
    options.height = 320;
    options.vsync = false;
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    std::string error;
    std::unique_ptr<SdlPlatform> platform = SdlPlatform::open(options, error);
    if (!platform)
        GTEST_SKIP() << "no OpenGL window on Xvfb: " << error;
    {
        RecordedProgram program;
        WindowFrame frame(*platform, program, false);
        // Frames until SDL has heard that the window is shown.
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(frame.frame());
            SDL_Delay(5);
        }
        ASSERT_FALSE(frame.paused());

        SDL_HideWindow(platform->window().handle());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!frame.paused() && std::chrono::steady_clock::now() < limit)
            ASSERT_TRUE(frame.frame());
        ASSERT_TRUE(frame.paused()) << "the hidden window kept running frames";
        const std::size_t ran = program.times.size();
        const double clock = program.scene().time().time;
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(frame.frame());
            SDL_Delay(30);
        }
        EXPECT_EQ(program.times.size(), ran);
        EXPECT_EQ(program.scene().time().time, clock);

        SDL_ShowWindow(platform->window().handle());
        while (frame.paused() && std::chrono::steady_clock::now() < limit + std::chrono::seconds(5))
            ASSERT_TRUE(frame.frame());
        ASSERT_FALSE(frame.paused());
        ASSERT_EQ(program.times.size(), ran + 1);
        EXPECT_DOUBLE_EQ(program.times.back(), 1.0 / 60.0) << "the time hidden counted";
    }
    platform.reset();
    SDL_Quit();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
}

TEST(WindowFrame, EndsWhenTheWindowClosesTheGameQuitsOrAHookSaysSo) {
    HiddenWindow w;
    if (!w.platform)
        GTEST_SKIP() << "no OpenGL window: " << w.error;
    {
        SCOPED_TRACE("a hook stops the program after the frame is drawn, before it is shown");
        RecordedProgram program;
        std::vector<std::string> calls;
        WindowFrame::Hooks hooks;
        hooks.drawn = [&](long long n) {
            calls.push_back("drawn " + std::to_string(n));
            return n < 2;
        };
        hooks.shown = [&](long long n) {
            calls.push_back("shown " + std::to_string(n));
            return true;
        };
        WindowFrame frame(*w.platform, program, true, hooks);
        EXPECT_TRUE(frame.frame());
        EXPECT_FALSE(frame.frame());
        EXPECT_EQ(calls, (std::vector<std::string>{"drawn 1", "shown 1", "drawn 2"}));
    }
    {
        SCOPED_TRACE("the game quits: the frame runs to its end first");
        RecordedProgram program;
        bool shown = false;
        WindowFrame frame(*w.platform, program, true,
                          {{}, [&](long long) { return shown = true; }});
        program.quit = true;
        EXPECT_FALSE(frame.frame());
        EXPECT_TRUE(shown);
        EXPECT_EQ(program.times.size(), 1u);
    }
    {
        SCOPED_TRACE("the window closes: that frame does not run, nor any after it");
        RecordedProgram program;
        WindowFrame frame(*w.platform, program, true);
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        EXPECT_FALSE(frame.frame());
        EXPECT_FALSE(frame.frame());
        EXPECT_TRUE(program.times.empty());
        EXPECT_EQ(frame.frames(), 0);
    }
}

}  // namespace
}  // namespace engine
