#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/input/SdlInputSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "tests/engine/input/SdlTestWindow.h"
#include "tests/engine/ui/UiTestContext.h"

namespace engine {
namespace {

using testing::SdlTestWindow;

// The user interface of a 1080 x 1920 screen fed by the SDL source of a 540 x 960 window.
struct SdlUiContext {
    SdlTestWindow sdl;
    testing::UiTestContext ui;
    std::shared_ptr<SdlInputSource> source = std::make_shared<SdlInputSource>();

    SdlUiContext() {
        ui.scene.system<Input>().setSource(source);
        source->setDrawableSize(1080, 1920);
    }
    Input& input() { return ui.scene.system<Input>(); }
    /// Delivers `events` and runs one frame.
    void frame(std::initializer_list<SDL_Event> events = {}) {
        SdlTestWindow::deliver(*source, events);
        ui.scene.runFrame(1.0 / 60.0);
    }
};

class FocusWatcher : public Component {
  public:
    std::vector<bool> heard;
    void onApplicationFocus(bool hasFocus) override { heard.push_back(hasFocus); }
};

TEST(SdlInputSourceClicks, AClickReachesTheButtonUnderItsPixelOnly) {
    // Drawable pixels: Left spans x 300..500, Right 500..700, both y 1400..1600. A window point
    // covers 2 x 2 drawable pixels and y runs downwards in the window.
    struct Case {
        const char* what;
        bool touch;
        float x, y;  // window points (mouse) or fractions of the window (touch)
        const char* clicked;
    } cases[] = {
        {"just left of Left", false, 149, 200, nullptr},
        {"Left's first column", false, 150, 200, "Left"},
        {"Left's last column", false, 249, 200, "Left"},
        {"Right's first column", false, 250, 200, "Right"},
        {"inside Left's top edge", false, 200, 160, "Left"},
        {"just above them", false, 200, 159, nullptr},
        {"inside the bottom edge", false, 200, 259, "Left"},
        {"just below them", false, 200, 260, nullptr},
        {"a touch on Right", true, 600.0f / 1080.0f, 1.0f - 1500.0f / 1920.0f, "Right"},
        {"a touch beside them", true, 0.9f, 0.22f, nullptr},
    };
    for (const Case& c : cases) {
        SdlUiContext context;
        std::map<std::string, int> clicks;
        for (const char* name : {"Left", "Right"}) {
            const float x = std::string(name) == "Left" ? 400.0f : 600.0f;
            context.ui.add<Button>(name, {x, 1500}, {200, 200}).addListener([&clicks, name] {
                ++clicks[name];
            });
        }
        const SdlTestWindow& w = context.sdl;
        if (c.touch) {
            context.frame({w.finger(SDL_FINGERDOWN, 3, c.x, c.y)});
            context.frame({w.finger(SDL_FINGERUP, 3, c.x, c.y)});
        } else {
            const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
            context.frame({w.mouse(true, x, y)});
            context.frame({w.mouse(false, x, y)});
        }
        std::map<std::string, int> expected;
        if (c.clicked)
            expected[c.clicked] = 1;
        EXPECT_EQ(clicks, expected) << c.what;
    }
}

TEST(SdlInputSourcePointer, ATapWithinOneFrameIsDownOnThatFrameAndUpOnTheNext) {
    SdlUiContext context;
    int clicks = 0;
    context.ui.add<Button>("Play", {540, 960}, {400, 200}).addListener([&] { ++clicks; });
    const SdlTestWindow& w = context.sdl;
    Input& input = context.input();

    // Down and up in one frame, with the mouse copy SDL makes of a touch and a second finger
    // that must both be ignored.
    context.frame({w.finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f),
                   w.mouse(true, 270, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
                   w.finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f), w.finger(SDL_FINGERUP, 2, 0.1f, 0.1f),
                   w.finger(SDL_FINGERUP, 1, 0.5f, 0.5f),
                   w.mouse(false, 270, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)});
    // The tap is the button's: the interface sees it, the game does not.
    EXPECT_TRUE(input.primaryPointer().down);
    EXPECT_TRUE(input.primaryPointer().held);
    EXPECT_FALSE(input.primaryPointer().up);
    EXPECT_FALSE(input.getMouseButtonDown(0));
    EXPECT_EQ(input.mousePosition(), Vec2(540, 960));
    context.frame();
    EXPECT_FALSE(input.primaryPointer().down);
    EXPECT_TRUE(input.primaryPointer().up);
    EXPECT_FALSE(input.primaryPointer().held);
    EXPECT_FALSE(input.getMouseButtonUp(0));
    context.frame();
    EXPECT_FALSE(input.primaryPointer().up);
    EXPECT_EQ(clicks, 1);

    // The secondary button keeps its own edges; moves report the axes as the scripted source
    // does (a tenth of the pixels moved, y upwards).
    context.frame({w.motion(100, 100)});
    context.frame({w.mouse(true, 100, 100, SDL_BUTTON_RIGHT), w.motion(110, 90),
                   w.mouse(false, 110, 90, SDL_BUTTON_RIGHT)});
    EXPECT_TRUE(input.getMouseButtonDown(1));
    EXPECT_FALSE(input.getMouseButton(0)) << "the right button is not the pointer";
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 2.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Mouse Y"), 2.0f);
    context.frame();
    EXPECT_TRUE(input.getMouseButtonUp(1));
    EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 0.0f);
}

TEST(SdlInputSourceSlider, DraggingWithTheMouseChangesTheValue) {
    SdlUiContext context;
    // Drawable x 140..940, so window x 70..470.
    Slider& slider = context.ui.add<Slider>("Volume", {540, 600}, {800, 60});
    const SdlTestWindow& w = context.sdl;
    const int y = (1920 - 600) / 2;
    context.frame({w.mouse(true, 170, y)});
    EXPECT_NEAR(slider.value(), 0.25f, 0.005f);
    context.frame({w.motion(300, y + 40), w.motion(370, y + 80)});
    EXPECT_NEAR(slider.value(), 0.75f, 0.005f) << "a drag off the slider's height still counts";
    context.frame({w.mouse(false, 270, y)});
    EXPECT_NEAR(slider.value(), 0.5f, 0.005f);
    context.frame({w.motion(70, y)});
    EXPECT_NEAR(slider.value(), 0.5f, 0.005f) << "moves after the release do not drag";
}

TEST(SdlInputSourceText, TypedTextReachesTheFocusedFieldInOrderAndTheKeyboardFollowsTheFocus) {
    SdlUiContext context;
    InputField& field = context.ui.add<InputField>("Name", {540, 800}, {600, 100});
    field.characterLimit = 6;
    const SdlTestWindow& w = context.sdl;
    const int x = 270, y = (1920 - 800) / 2;

    context.frame();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "no field has the focus";
    context.frame({w.mouse(true, x, y)});
    context.frame({w.mouse(false, x, y)});
    ASSERT_TRUE(field.focused());
    context.frame();
    EXPECT_TRUE(SDL_IsTextInputActive()) << "a focused field asks for the keyboard";

    // The system hides the keyboard (a phone's back key does): it stays hidden while the field
    // keeps the focus, until the field is tapped again.
    SDL_StopTextInput();
    context.frame();
    context.frame();
    EXPECT_FALSE(SDL_IsTextInputActive());
    context.frame({w.mouse(true, x, y)});
    context.frame({w.mouse(false, x, y)});
    EXPECT_TRUE(SDL_IsTextInputActive());

    context.frame({w.text("Peñ"), w.text("arol")});
    EXPECT_EQ(field.text(), "Peñaro") << "UTF-8, cut at six code points";

    // Backspace between two pieces of text in one frame still falls between them, and a held
    // Backspace keeps deleting.
    field.setText("");
    context.frame({w.text("ab"), w.key(true, SDL_SCANCODE_BACKSPACE), w.text("c"),
                   w.key(false, SDL_SCANCODE_BACKSPACE)});
    context.frame();
    context.frame();
    EXPECT_EQ(field.text(), "ac");
    context.frame({w.text("xyz"), w.key(true, SDL_SCANCODE_BACKSPACE)});
    context.frame({w.key(true, SDL_SCANCODE_BACKSPACE, true)});
    context.frame(
        {w.key(true, SDL_SCANCODE_BACKSPACE, true), w.key(false, SDL_SCANCODE_BACKSPACE)});
    for (int i = 0; i < 3; ++i)
        context.frame();
    EXPECT_EQ(field.text(), "ac") << "one press and two repeats";
    EXPECT_FALSE(context.input().getKey(Key::Backspace));

    context.frame({w.key(true, SDL_SCANCODE_RETURN), w.key(false, SDL_SCANCODE_RETURN)});
    EXPECT_FALSE(field.focused());
    context.frame();
    context.frame();
    EXPECT_FALSE(SDL_IsTextInputActive()) << "the keyboard goes with the focus";
}

TEST(SdlInputSourceKeys, KeysAxesFocusAndQuit) {
    SdlUiContext context;
    auto& watcher = context.ui.scene.createObject("Watcher").addComponent<FocusWatcher>();
    const SdlTestWindow& w = context.sdl;
    Input& input = context.input();

    // Escape and the back key are the same key; a held back key does not repeat.
    for (SDL_Scancode back : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_AC_BACK}) {
        context.frame({w.key(true, back), w.key(false, back)});
        EXPECT_TRUE(input.getKeyDown(Key::Escape)) << SDL_GetScancodeName(back);
        context.frame();
        EXPECT_FALSE(input.getKey(Key::Escape)) << "released on the next frame";
        context.frame({w.key(true, back)});
        context.frame({w.key(true, back, true)});
        EXPECT_FALSE(input.getKeyDown(Key::Escape)) << "repeats of " << SDL_GetScancodeName(back);
        EXPECT_TRUE(input.getKey(Key::Escape));
        context.frame({w.key(false, back)});
        EXPECT_FALSE(input.getKey(Key::Escape));
    }

    context.frame({w.key(true, SDL_SCANCODE_LSHIFT), w.key(true, SDL_SCANCODE_D),
                   w.key(true, SDL_SCANCODE_UP)});
    EXPECT_TRUE(input.getKey(Key::LeftShift));
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
    context.frame({w.key(true, SDL_SCANCODE_LEFT), w.key(false, SDL_SCANCODE_UP),
                   w.key(true, SDL_SCANCODE_S)});
    EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f) << "left and right cancel";
    EXPECT_FLOAT_EQ(input.getAxis("Vertical"), -1.0f);

    // The window's focus and the application's background tell the scene once per change.
    context.frame({w.windowFocus(false), SdlTestWindow::plain(SDL_APP_WILLENTERBACKGROUND)});
    EXPECT_FALSE(context.ui.scene.hasFocus());
    context.frame({SdlTestWindow::plain(SDL_APP_DIDENTERFOREGROUND), w.windowFocus(true)});
    EXPECT_TRUE(context.ui.scene.hasFocus());
    EXPECT_EQ(watcher.heard, (std::vector<bool>{false, true}));

    EXPECT_FALSE(context.source->quitRequested());
    SdlTestWindow::deliver(*context.source, {SdlTestWindow::plain(SDL_QUIT)});
    EXPECT_TRUE(context.source->quitRequested());
}

}  // namespace
}  // namespace engine
