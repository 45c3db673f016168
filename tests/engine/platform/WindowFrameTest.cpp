// One frame of the window program on the desktop platform, in a hidden window under SDL's
// offscreen driver: the frame times it runs, the screen size and focus it passes on, the pause
// while the window is away (also on an X server of the test's own), and the ways a frame ends
// the program.

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <functional>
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
#include "engine/render/Camera.h"
#include "engine/render/GlRenderer.h"
#include "support/XvfbServer.h"

namespace engine {
namespace {

/// A program that records the frame times it was given and quits when told.
class RecordedProgram : public Program {
  public:
    Scene& scene() override { return scene_; }
    // Notes the time before running the scene, so `times` has one entry for each frame that got as
    // far as the program.
    void runFrame(double seconds) override {
        times.push_back(seconds);
        scene_.runFrame(seconds);
    }
    bool quitRequested() const override { return quit; }

    std::vector<double> times;
    // Set by a test and read by the frame through quitRequested().
    bool quit = false;

  private:
    // The scene is built from the log and the services, so both must be declared before it:
    // members are made in this order and destroyed in reverse.
    Log log_;
    Services services_;
    Scene scene_{log_, services_};
};

// Opens the offscreen window the tests share in form, one for each test. When opening fails,
// `platform` is null and `error` goes into the skip message.
struct HiddenWindow {
    std::unique_ptr<SdlPlatform> platform;
    std::string error;

    HiddenWindow() {
        // Has to come before the platform is opened, because SDL picks its video driver when video
        // starts. The last argument replaces a value already set.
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
        // Pumping first moves what the driver has pending into the queue, so the flush drops that
        // too. Left there, such events could mix with the ones a test pushes.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // whatever opening the window said
    }
    ~HiddenWindow() {
        // Released by hand because members are destroyed only after this body, which would end the
        // context with the leak check already back on.
        platform.reset();
#if defined(__SANITIZE_ADDRESS__)
        __lsan_enable();
#endif
    }
};

// Queues the notice alone: the real window does not change state. SDL_PushEvent copies the event,
// so a local one will do.
void pushWindowEvent(SDL_WindowEventID what) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    SDL_PushEvent(&event);
}

// Three quick frames, a stall of 400 ms and a fourth frame, so the stall falls into times[3].
// Exact mode must ignore it and real mode must cap it.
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
        // Holds in both modes: the first frame has no earlier one to be measured from.
        EXPECT_DOUBLE_EQ(program.times[0], 1.0 / 60.0);
        for (std::size_t i = 1; i < program.times.size(); ++i) {
            if (exact) {
                EXPECT_DOUBLE_EQ(program.times[i], 1.0 / 60.0);
            } else {
                EXPECT_GT(program.times[i], 0.0);
                // Passing an enormous time yields the cap itself, so the test need not repeat its
                // value.
                EXPECT_LE(program.times[i], Scene::capRealFrame(1e9));
            }
        }
        if (!exact) {
            EXPECT_EQ(program.times[3], Scene::capRealFrame(1e9)) << "the stall is capped";
        }
    }
}

/// A program whose frames take `seconds` of real time each, over a world seen by a camera.
class SlowProgram : public RecordedProgram {
  public:
    explicit SlowProgram(int milliseconds) : milliseconds_(milliseconds) {
        GameObject& camera = scene().createObject("Camera");
        camera.setTag("MainCamera");
        camera.addComponent<Camera>();
    }
    void runFrame(double seconds) override {
        SDL_Delay(static_cast<Uint32>(milliseconds_));
        RecordedProgram::runFrame(seconds);
    }

  private:
    int milliseconds_;
};

TEST(WindowFrame, SlowRealFramesDrawTheWorldSmallerButExactFramesKeepItWhole) {
    HiddenWindow w;
    if (!w.platform)
        GTEST_SKIP() << "no OpenGL window: " << w.error;
    const int window = ResolutionTuning{}.window;
    // Frames just over the budget of an automatic resolution.
    const int slow = static_cast<int>(ResolutionTuning{}.budgetSeconds * 1000.0) + 4;
    for (const bool exact : {true, false}) {
        SCOPED_TRACE(exact ? "exact frames" : "real frames");
        SlowProgram program(slow);
        WindowFrame frame(*w.platform, program, exact);
        // Until the first change: frames slower under load than asked judge sooner.
        for (int i = 0; i < window + 2 && frame.resolution().changes() == 0; ++i)
            ASSERT_TRUE(frame.frame());
        const float expected = exact ? 1.0f : ResolutionController::kLevels[1];
        EXPECT_FLOAT_EQ(frame.resolution().scale(), expected);
        EXPECT_FLOAT_EQ(w.platform->renderer().lastFrame().sceneScale, expected);
    }
    // A fixed setting holds on exact frames too (a screenshot of what a player sees).
    SlowProgram program(0);
    WindowFrame frame(*w.platform, program, true);
    frame.setResolution(ResolutionSetting{false, 0.5f});
    ASSERT_TRUE(frame.frame());
    EXPECT_FLOAT_EQ(w.platform->renderer().lastFrame().sceneScale, 0.5f);
}

TEST(WindowFrame, GivesTheSceneTheDrawableSizeAndTheWindowsFocus) {
    HiddenWindow w;
    if (!w.platform)
        GTEST_SKIP() << "no OpenGL window: " << w.error;
    RecordedProgram program;
    // A size the window does not have, so the values found afterwards must have been written by
    // the frame.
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

// Both rounds use the same window, each with a new program and frame. A round ends with the window
// back and focused, so the next starts from there.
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
        // The clock after the one frame that ran; it must read exactly the same after the pause.
        const double clock = program.scene().time().time;

        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        pushWindowEvent(away);
        // A paused frame still returns true, as the program is to go on. The delays let about 100
        // ms of real time pass.
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(frame.frame());
            EXPECT_TRUE(frame.paused());
            SDL_Delay(20);
        }
        EXPECT_EQ(program.times.size(), 1u) << "a frame ran in the background";
        EXPECT_EQ(frame.frames(), 1);
        EXPECT_EQ(program.scene().time().time, clock) << "game time passed in the background";
        // One call in all: the loss is told during the pause, and not again on each paused frame.
        EXPECT_EQ(focus.calls, std::vector<bool>{false}) << "the focus handler was not told";

        pushWindowEvent(back);
        pushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        ASSERT_TRUE(frame.frame());
        EXPECT_FALSE(frame.paused());
        ASSERT_EQ(program.times.size(), 2u);
        // The frame runs in real mode, so the 100 ms away would show here if they were measured.
        // The first frame back is timed like a program's first one.
        EXPECT_DOUBLE_EQ(program.times[1], 1.0 / 60.0) << "the time away counts for nothing";
        EXPECT_EQ(focus.calls, (std::vector<bool>{false, true}));
    }
}

/// The least of a window manager, for an Xvfb, which has none: a window that asks to be
/// minimised (an iconify request, as SDL_MinimizeWindow sends) is minimised as a desktop does it,
/// marked hidden in _NET_WM_STATE and unmapped; restore() brings it back as a click on its
/// task-bar entry would. Made once the window is shown: SDL waits for its own map requests to be
/// answered, which this one would hold while it is not serving.
class MinimisingWindowManager {
  public:
    explicit MinimisingWindowManager(const std::string& display)
        : x_(XOpenDisplay(display.c_str())) {
        if (!x_)
            return;
        // Redirection is what makes this client the window manager: other clients' map requests
        // now arrive here as MapRequest events and are not carried out by the server. X grants it
        // to one client at a time.
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureRedirectMask | SubstructureNotifyMask);
        changeState_ = XInternAtom(x_, "WM_CHANGE_STATE", False);
        netState_ = XInternAtom(x_, "_NET_WM_STATE", False);
        netHidden_ = XInternAtom(x_, "_NET_WM_STATE_HIDDEN", False);
        // Waits for the server to handle the selection, so it is in force before anyone asks to be
        // minimised.
        XSync(x_, False);
    }
    ~MinimisingWindowManager() {
        if (x_)
            XCloseDisplay(x_);
    }
    // A copy would close the same connection twice.
    MinimisingWindowManager(const MinimisingWindowManager&) = delete;
    MinimisingWindowManager& operator=(const MinimisingWindowManager&) = delete;

    // Must be true before serve() or restore() is called, since both use the connection unchecked.
    bool running() const { return x_ != nullptr; }
    /// Answers the requests that came in.
    void serve() {
        // XPending keeps this from blocking: XNextEvent would wait if the queue were empty, and
        // the test's only thread with it.
        while (XPending(x_) > 0) {
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type == ClientMessage && event.xclient.message_type == changeState_ &&
                event.xclient.data.l[0] == IconicState) {
                const Window window = event.xclient.window;
                // Xlib takes 32-bit property data as an array of longs, which is what an Atom is
                // in memory. The mark is set before the unmap, so the window already carries it
                // when the unmap is heard.
                XChangeProperty(x_, window, netState_, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&netHidden_), 1);
                XUnmapWindow(x_, window);
            } else if (event.type == MapRequest) {
                // A redirected request has no effect until the manager maps the window itself.
                XMapWindow(x_, event.xmaprequest.window);
            }
        }
        XFlush(x_);
    }
    // The manager's own map call is not redirected, so the window appears without passing through
    // serve().
    void restore(Window window) {
        XDeleteProperty(x_, window, netState_);
        XMapWindow(x_, window);
        // Sends both requests now; otherwise they could sit in Xlib's buffer until the next
        // serve().
        XFlush(x_);
    }

  private:
    Display* x_;
    Atom changeState_ = None, netState_ = None, netHidden_ = None;
};

TEST(WindowFrame, AWindowHiddenOrMinimisedOnARealDisplayPausesTheGameUntilItIsBack) {
    test_support::XvfbServer server;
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
    SDL_Window* window = platform->window().handle();
    SDL_SysWMinfo info;
    // SDL requires the caller's version in this structure before it fills in the rest.
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(window, &info)) << SDL_GetError();
    // Null during the "hidden" round; the "minimised" round creates it.
    std::unique_ptr<MinimisingWindowManager> manager;

    struct Way {
        const char* name;
        std::function<void()> away, back;
    } ways[] = {
        {"hidden", [&] { SDL_HideWindow(window); }, [&] { SDL_ShowWindow(window); }},
        // Last: from here on the manager answers the window's requests.
        {"minimised",
         [&] {
             manager = std::make_unique<MinimisingWindowManager>(server.display);
             ASSERT_TRUE(manager->running());
             SDL_MinimizeWindow(window);
         },
         [&] { manager->restore(info.info.x11.window); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        RecordedProgram program;
        WindowFrame frame(*platform, program, false);
        // Frames until SDL has heard that the window is shown.
        for (int i = 0; i < 20; ++i) {
            ASSERT_TRUE(frame.frame());
            SDL_Delay(5);
        }
        ASSERT_FALSE(frame.paused());

        way.away();
        // Five seconds to go away; the wait for the return below runs to ten seconds from this
        // same moment.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // The manager and the window share one thread, so requests must be answered between frames
        // or the minimising would never happen.
        auto step = [&] {
            if (manager)
                manager->serve();
            return frame.frame();
        };
        while (!frame.paused() && std::chrono::steady_clock::now() < limit)
            ASSERT_TRUE(step());
        ASSERT_TRUE(frame.paused()) << "the window kept running frames";
        // Taken only once paused, because an unknown number of frames may run before SDL hears of
        // the change.
        const std::size_t ran = program.times.size();
        const double clock = program.scene().time().time;
        for (int i = 0; i < 10; ++i) {
            ASSERT_TRUE(step());
            SDL_Delay(30);
        }
        EXPECT_EQ(program.times.size(), ran) << "frames ran while away";
        EXPECT_EQ(program.scene().time().time, clock) << "game time passed while away";
        if (manager) {
            // Checked only in the minimised round: SDL itself must see the window as minimised,
            // not merely unmapped.
            EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED, 0u);
        }

        way.back();
        while (frame.paused() && std::chrono::steady_clock::now() < limit + std::chrono::seconds(5))
            ASSERT_TRUE(step());
        ASSERT_FALSE(frame.paused());
        // The loop stops at the first frame that is not paused, so exactly one more has run. It
        // must be 1/60 although at least 300 ms went by.
        ASSERT_EQ(program.times.size(), ran + 1);
        EXPECT_DOUBLE_EQ(program.times.back(), 1.0 / 60.0) << "the time away counted";
    }
    // Connections are closed before the server, declared first, is destroyed at the end of the
    // test. Shutting SDL down also lets a later window start video with another driver.
    manager.reset();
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
        // Frames are numbered from 1, so this hook lets the first pass and stops the program at
        // the second, whose "shown" call must then be missing.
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
        // The drawn hook is left empty. The shown hook assigns and returns true, so the false
        // result below can come only from the program's quit request.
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
        // Only one SDL_QUIT was pushed, so the second refusal shows that the closing is
        // remembered.
        EXPECT_FALSE(frame.frame());
        EXPECT_TRUE(program.times.empty());
        EXPECT_EQ(frame.frames(), 0);
    }
}

}  // namespace
}  // namespace engine
