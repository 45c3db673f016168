/*
 * Drives a whole scene through UiTestContext, one frame at a time, and checks what the interface
 * makes of the input: which target a click reaches, what is kept from the game, how a slider
 * follows a drag, how fields take text and where anchored widgets end up. A press, move or release
 * call queues its input and runs the frame at once, and a tap runs two, so an expectation reads
 * the state right after that frame. The pointer tables build a new board for each case, since
 * clicks and removed buttons stay with a board; the link test renders once before it looks up its
 * links.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/render/NullRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerClickHandler.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiOverlay.h"
#include "tests/engine/ui/UiTestContext.h"

namespace engine {
namespace {

using testing::UiTestContext;

// Two overlapping buttons on the base canvas (Lower below Upper), a button on a canvas of a
// higher sorting order made before them, and a panel that is no pointer target above them all.
struct ButtonBoard {
    // The listeners hold this board's address, so a board must stay where it was built and not be
    // copied or moved.
    UiTestContext ui;
    // A button that was never clicked has no entry, so comparing the whole map also proves that no
    // other button was clicked.
    std::map<std::string, int> clicks;

    ButtonBoard() {
        GameObject& topCanvas = ui.scene.createObject("TopCanvas");
        topCanvas.addComponent<Canvas>().sortingOrder = 5;
        // Lower spans x 100 to 500 and Upper 300 to 700, both at y 400 to 600: they overlap
        // between x 300 and 500, and x 150 or 650 hits one alone.
        watch(ui.add<Button>("Lower", {300, 500}, {400, 200}));
        watch(ui.add<Button>("Upper", {500, 500}, {400, 200}));
        watch(ui.add<Button>("UnderGreyed", {300, 900}, {400, 200}));
        // Same rectangle as UnderGreyed and made after it, so a press there meets the greyed
        // button first.
        watch(ui.add<Button>("Greyed", {300, 900}, {400, 200})).interactable = false;
        // OnTop and Covered share one rectangle, and Covered is made later: only the canvas order
        // can put OnTop in front.
        watch(ui.add<Button>("OnTop", {700, 1500}, {200, 200}, &topCanvas));
        watch(ui.add<Button>("Covered", {700, 1500}, {200, 200}));
        // Spans the full 1080 x 1920 screen. If an Image took the pointer without raycastTarget
        // being set, the cases that expect a button's name would fail.
        ui.add<Image>("Panel", {540, 960}, {1080, 1920}, &topCanvas);
    }
    // Hands back the same button, so the caller can still set it up in one statement, as Greyed
    // does.
    Button& watch(Button& button) {
        // The closure keeps its own copy of the name and never touches the button, which a test
        // may destroy.
        const std::string name = button.gameObject().name();
        button.addListener([this, name] { ++clicks[name]; });
        return button;
    }
};

// A click needs the press and the release on the same target. The last case is exactly on Upper's
// right edge, 500 + 400 / 2 = 700, which counts as inside.
TEST(UiSystemClicks, APressAndReleaseClickOnlyTheTopmostTargetUnderThePointer) {
    struct Case {
        const char* what;
        Vec2 press, release;
        const char* clicked;  // nullptr: none
    } cases[] = {
        {"only the lower button", {150, 500}, {150, 500}, "Lower"},
        {"where both overlap, the later one", {400, 500}, {400, 500}, "Upper"},
        {"only the upper button", {650, 500}, {650, 500}, "Upper"},
        {"outside every button", {540, 100}, {540, 100}, nullptr},
        {"pressed on one, released on another", {150, 500}, {650, 500}, nullptr},
        {"pressed and dragged off", {150, 500}, {150, 800}, nullptr},
        {"a greyed-out button blocks what it covers", {300, 900}, {300, 900}, nullptr},
        {"a higher canvas lies above, whatever the creation order",
         {700, 1500},
         {700, 1500},
         "OnTop"},
        {"on the right edge of a button", {700, 500}, {700, 500}, "Upper"},
    };
    for (const Case& c : cases) {
        ButtonBoard board;
        board.ui.press(c.press);
        board.ui.release(c.release);
        // One frame more than the click needs, so that a click counted late or twice would show.
        board.ui.frame();
        // Stays empty when nothing should be clicked; even an entry with a count of 0 would make
        // the maps differ.
        std::map<std::string, int> expected;
        if (c.clicked)
            expected[c.clicked] = 1;
        EXPECT_EQ(board.clicks, expected) << c.what;
    }
}

TEST(UiSystemClicks, InactiveAndDestroyedButtonsAreNotHit) {
    ButtonBoard board;
    board.ui.scene.find("Upper")->setActive(false);
    // In the overlap, where Upper would win if it were active; the click falls through to Lower.
    board.ui.tap({400, 500});
    EXPECT_EQ(board.clicks, (std::map<std::string, int>{{"Lower", 1}}));

    // Destroyed between press and release: the release clicks nothing and nothing dangles.
    board.ui.press({150, 500});
    // A frame runs between the destruction and the release, so the release arrives for a press
    // whose target is already gone. The count of 1 is the earlier tap's.
    board.ui.scene.destroy(*board.ui.scene.find("Lower"));
    board.ui.frame();
    board.ui.release({150, 500});
    EXPECT_EQ(board.clicks, (std::map<std::string, int>{{"Lower", 1}}));
}

/// What the game's own components read of the primary pointer, frame by frame: "d" down, "h"
/// held, "u" up, "-" nothing.
class GamePointerLog : public Component {
  public:
    // One token per frame, each with a space after it. A press frame reads "dh", because down and
    // held are both true in it; the release frame reads "u" alone.
    std::string seen;
    void update() override {
        const Input& input = scene().system<Input>();
        std::string frame;
        if (input.getMouseButtonDown(0))
            frame += "d";
        if (input.getMouseButton(0))
            frame += "h";
        if (input.getMouseButtonUp(0))
            frame += "u";
        seen += (frame.empty() ? "-" : frame) + " ";
    }
};

TEST(UiSystemClicks, APressThatLandsOnAControlNeverReachesTheGame) {
    // The place of the press decides who owns it up to the release. Pressed on Lower and dragged
    // to (540, 100), it stays hidden from the game; pressed at (540, 100) and dragged onto Lower,
    // the game still sees "h" and "u" and Lower is not clicked.
    struct Case {
        const char* what;
        Vec2 press, drag;
        const char* gameSees;  // press, hold, drag, release, the frame after
        int clicks;
    } cases[] = {
        {"on a button: the button is clicked, the game sees nothing",
         {150, 500},
         {150, 500},
         "- - - - - ",
         1},
        {"on a panel that takes clicks but does nothing with them",
         {540, 1800},
         {540, 1800},
         "- - - - - ",
         0},
        {"on a greyed-out button, which still covers the game",
         {300, 900},
         {300, 900},
         "- - - - - ",
         0},
        {"on a button, then dragged off it: still the interface's",
         {150, 500},
         {540, 100},
         "- - - - - ",
         0},
        {"outside every control: all of it is the game's",
         {540, 100},
         {540, 100},
         "dh h h u - ",
         0},
        {"outside, then dragged over a button: the game keeps it",
         {540, 100},
         {150, 500},
         "dh h h u - ",
         0},
    };
    for (const Case& c : cases) {
        ButtonBoard board;
        // A band from y 1700 to 1900, clear of every button. Setting raycastTarget is what sets it
        // apart from Panel, which lies over the same place and lets the pointer through.
        board.ui.add<Image>("Blocker", {540, 1800}, {1080, 200}).raycastTarget = true;
        // Added just before the press, so the first token belongs to the press frame.
        auto& log = board.ui.scene.createObject("Game").addComponent<GamePointerLog>();
        board.ui.press(c.press);
        board.ui.frame();
        board.ui.move(c.drag);
        board.ui.release(c.drag);
        // The fifth token: the release must be seen for one frame only.
        board.ui.frame();
        EXPECT_EQ(log.seen, c.gameSees) << c.what;
        // Reading with [] gives 0 for a button without an entry, so the cases without a click need
        // no special treatment.
        EXPECT_EQ(board.clicks["Lower"], c.clicks) << c.what;
    }
}

// Sits on the label's own object, where the click on the label is delivered. It keeps each point,
// so the size tells how many clicks came.
class ClickRecorder : public Component, public PointerClickHandler {
  public:
    std::vector<Vec2> points;
    void onPointerClick(Vec2 p) override { points.push_back(p); }
};

TEST(UiSystemLinks, TheLinkUnderAPointIsFoundAndClicksReachTheLabel) {
    UiTestContext ui;
    Text& label = ui.add<Text>("Links", {540, 960}, {1000, 100});
    label.richText = true;
    label.raycastTarget = true;
    label.fontSize = 40.0f;
    // One id is quoted and one is bare, and the second link is nested in bold: both spellings and
    // the nesting have to give a link area.
    label.text =
        "Read <link=\"https://example.org/a\">this</link> or <b>that <link=mail>one</link></b>";
    auto& recorder = label.gameObject().addComponent<ClickRecorder>();
    NullRenderer renderer(std::make_unique<UiOverlay>());
    // The link areas are read after a frame and a render through the UiOverlay; keep both ahead of
    // the expectations.
    ui.frame();
    renderer.render(ui.scene);

    // Stops the test here if the count is wrong, as the references below index both areas.
    ASSERT_EQ(label.linkAreas.size(), 2u);
    const Text::LinkArea& first = label.linkAreas[0];
    const Text::LinkArea& second = label.linkAreas[1];
    EXPECT_EQ(first.id, "https://example.org/a");
    EXPECT_EQ(second.id, "mail");
    // Leaves a gap between the two areas, which the "plain words" case needs: its point is the
    // middle of that gap.
    EXPECT_LT(first.bottomLeft.x + first.size.x, second.bottomLeft.x);
    const Vec2 inFirst = first.bottomLeft + first.size * 0.5f;
    const Vec2 inSecond = second.bottomLeft + second.size * 0.5f;
    struct Case {
        const char* what;
        Vec2 point;
        int link;
    } cases[] = {
        {"the first link", inFirst, 0},
        {"the second link", inSecond, 1},
        {"plain words between them",
         {(first.bottomLeft.x + first.size.x + second.bottomLeft.x) / 2.0f, inFirst.y},
         -1},
        {"before the first link", {first.bottomLeft.x - 30.0f, inFirst.y}, -1},
        {"above the line", {inFirst.x, first.bottomLeft.y + first.size.y + 5.0f}, -1},
        {"far away", {10, 10}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(label.linkAt(c.point), c.link) << c.what;
    // linkAt gives an index, or -1 for no link, and linkId turns that index into the id.
    EXPECT_EQ(label.linkId(label.linkAt(inSecond)), "mail");

    ui.tap(inSecond);
    ASSERT_EQ(recorder.points.size(), 1u);
    EXPECT_EQ(recorder.points[0], inSecond);
}

TEST(UiSystemSlider, DraggingMovesTheValueUntilRelease) {
    UiTestContext ui;
    // The value is the pointer's share of the width, (x - 140) / 800: x 340 gives 0.25, 740 gives
    // 0.75 and 540 gives 0.5.
    Slider& slider = ui.add<Slider>("Volume", {540, 600}, {800, 60});  // x from 140 to 940
    std::vector<float> heard;
    slider.addListener([&](float v) { heard.push_back(v); });

    ui.press({340, 600});
    EXPECT_FLOAT_EQ(slider.value(), 0.25f);
    ui.move({740, 640});  // off the slider's height: still dragged
    EXPECT_FLOAT_EQ(slider.value(), 0.75f);
    // Far beyond the right end: the value stops at 1 instead of following the pointer.
    ui.move({2000, 600});
    EXPECT_FLOAT_EQ(slider.value(), 1.0f);
    // The release frame also moves the pointer, and that last move still counts as dragging.
    ui.release({540, 600});
    EXPECT_FLOAT_EQ(slider.value(), 0.5f);
    ui.move({140, 600});
    EXPECT_FLOAT_EQ(slider.value(), 0.5f) << "moves after release do not drag";
    // One call per change, the press included; the move after the release adds none.
    EXPECT_EQ(heard, (std::vector<float>{0.25f, 0.75f, 1.0f, 0.5f}));

    slider.interactable = false;
    // At x 140 an interactable slider would go to 0.
    ui.press({140, 600});
    ui.release({140, 600});
    EXPECT_FLOAT_EQ(slider.value(), 0.5f) << "a slider that is not interactable stays";
}

TEST(UiSystemInputField, TypedTextReachesTheFocusedFieldOnly) {
    UiTestContext ui;
    InputField& name = ui.add<InputField>("Name", {540, 800}, {600, 100});
    InputField& other = ui.add<InputField>("Other", {540, 400}, {600, 100});
    name.characterLimit = 6;
    std::vector<std::string> ended;
    name.onEndEdit([&](const std::string& t) { ended.push_back(t); });

    // Text typed without focus is lost, not kept for later: the field starts empty when it is
    // tapped below.
    ui.frame([](Input& in) { in.typeText("lost"); });
    EXPECT_EQ(name.text(), "") << "nothing is focused yet";

    ui.tap({540, 800});
    EXPECT_TRUE(name.focused());
    EXPECT_TRUE(ui.scene.system<UiSystem>().wantsTextInput());
    ui.frame([](Input& in) { in.typeText("Peñ"); });
    // "Peñ" and "arol" make seven code points, so the last letter is cut. The ñ takes two bytes,
    // so a limit counted in bytes would cut one letter more.
    ui.frame([](Input& in) { in.typeText("arol"); });
    EXPECT_EQ(name.text(), "Peñaro") << "cut at six code points";
    ui.frame([](Input& in) { in.pressKey(Key::Backspace); });
    EXPECT_EQ(name.text(), "Peñar");
    EXPECT_EQ(other.text(), "");

    ui.frame([](Input& in) {
        in.releaseKey(Key::Backspace);
        in.pressKey(Key::Return);
    });
    EXPECT_FALSE(name.focused());
    EXPECT_EQ(ended, (std::vector<std::string>{"Peñar"}));

    // Focus moves with a press; a press on nothing ends the edit.
    ui.tap({540, 800});
    // The press on Other ends the edit of Name, which is the second entry in ended.
    ui.tap({540, 400});
    EXPECT_FALSE(name.focused());
    EXPECT_TRUE(other.focused());
    ui.frame([](Input& in) { in.typeText("x"); });
    EXPECT_EQ(other.text(), "x");
    ui.tap({540, 1500});
    EXPECT_FALSE(other.focused());
    EXPECT_FALSE(ui.scene.system<UiSystem>().wantsTextInput());
    // Return and the move to Other. The end of Other's edit is not counted, as only Name has the
    // listener.
    EXPECT_EQ(ended.size(), 2u);
}

TEST(UiSystemInputField, AFieldWithARuleNeverTakesTheCharactersItRefuses) {
    UiTestContext ui;
    InputField& name = ui.add<InputField>("Name", {540, 800}, {600, 100});
    name.characterLimit = 4;
    // Refuses the hash sign and U+202E, the right-to-left override, which is invisible and turns
    // the order of the text after it.
    name.accepts = [](char32_t c) { return c != U'#' && c != 0x202E; };
    std::vector<std::string> changes;
    name.onValueChanged([&](const std::string& t) { changes.push_back(t); });
    ui.tap({540, 800});
    // Typed, refused characters and bytes that are not UTF-8 are dropped before the limit.
    const std::string typed =
        "a#\xe2\x80\xae"
        "b\xff\xc3";  // a # U+202E b, then two bad bytes
    // Only a and b are left of the typed text. Its literal is split before the b because a hex
    // escape runs on over any hex digit that follows; the stored name below is split before its c
    // for the same reason.
    ui.frame([&](Input& in) { in.typeText(typed); });
    EXPECT_EQ(name.text(), "ab");
    ui.frame([](Input& in) { in.typeText("###"); });
    EXPECT_EQ(name.text(), "ab");
    EXPECT_EQ(changes, (std::vector<std::string>{"ab"})) << "a refused tap changes nothing";
    // Set from outside (a stored name), the same.
    const std::string stored =
        "#\xc3\xb1"
        "cdef";  // # ñ c d e f
    // The refused # goes first, leaving ñcdef, and the limit of 4 then gives ñcde. Cutting before
    // filtering would leave only ñcd.
    name.setText(stored);
    EXPECT_EQ(name.text(),
              "\xc3\xb1"
              "cde");
    // With no rule, the field takes what comes.
    name.accepts = nullptr;
    const std::string anything = "#\xe2\x80\xae";
    name.setText(anything);
    EXPECT_EQ(name.text(), anything);
}

TEST(UiSystemInputField, TheInputIsToldWhatTextInputTheFocusWants) {
    UiTestContext ui;
    InputField& name = ui.add<InputField>("Name", {540, 800}, {600, 100});
    const Input& input = ui.scene.system<Input>();
    ui.frame();
    EXPECT_EQ(input.textInputRequest().field, nullptr);

    ui.press({540, 800});
    // The request is already up to date after the press frame, before any release.
    EXPECT_EQ(input.textInputRequest().field, &name);
    EXPECT_TRUE(input.textInputRequest().fieldPressed) << "held under the pointer";
    // The bottom left corner, half the size away from the centre: 540 - 300 = 240 and 800 - 50 =
    // 750.
    EXPECT_EQ(input.textInputRequest().corner, Vec2(240, 750));
    EXPECT_EQ(input.textInputRequest().size, Vec2(600, 100));
    ui.release({540, 800});
    EXPECT_EQ(input.textInputRequest().field, &name);
    // The focus outlasts the release, the pressed flag does not.
    EXPECT_FALSE(input.textInputRequest().fieldPressed);

    // Return ends the edit, and so does a scene unloading with the field focused.
    ui.frame([](Input& in) { in.pressKey(Key::Return); });
    EXPECT_EQ(input.textInputRequest().field, nullptr);
    ui.tap({540, 800});
    // Without the focus back, the last expectation would hold whatever sceneUnloading did.
    ASSERT_EQ(input.textInputRequest().field, &name);
    // Called directly with no frame after it, so the call itself has to clear the request.
    ui.scene.system<UiSystem>().sceneUnloading();
    EXPECT_EQ(input.textInputRequest().field, nullptr);
}

// A phone's cut-out and bars: corner controls move inside the safe area by the insets at their
// own edges, a centred one by half their difference, and a backdrop keeps the whole screen.
TEST(CanvasSafeArea, AnchoredWidgetsKeepInsideTheInsetsBackdropsCoverTheScreen) {
    UiTestContext ui;
    ui.scene.screen().safeArea = {/*top*/ 120.0f, /*right*/ 30.0f, /*bottom*/ 60.0f,
                                  /*left*/ 10.0f};
    // The safe area runs from x 10 to 1050 and from y 60 to 1800. Its centre is (530, 930): 10
    // left of the screen's, half of 30 - 10, and 30 lower, half of 120 - 60.
    struct Case {
        const char* what;
        Vec2 anchor, offset;
        bool fullScreen;
        Vec2 expected;
    } cases[] = {
        {"top left corner", {0, 1}, {40, -40}, false, {10 + 40, 1920 - 120 - 40}},
        {"bottom right corner", {1, 0}, {-40, 40}, false, {1080 - 30 - 40, 60 + 40}},
        {"centre",
         {0.5f, 0.5f},
         {0, 0},
         false,
         {10 + (1080 - 40) * 0.5f, 60 + (1920 - 180) * 0.5f}},
        {"a backdrop", {0.5f, 0.5f}, {0, 0}, true, {540, 960}},
    };
    for (const Case& c : cases) {
        Image& widget = ui.add<Image>(c.what, {0, 0}, {100, 100});
        widget.anchored = true;
        widget.anchor = c.anchor;
        widget.anchorOffset = c.offset;
        widget.fullScreen = c.fullScreen;
        // The anchor is applied during the frame and replaces the (0, 0) the widget was made at.
        ui.frame();
        const Vec3 at = widget.transform().position();
        EXPECT_FLOAT_EQ(at.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(at.y, c.expected.y) << c.what;
    }
    // Insets that would leave no screen are a platform's mistake: the whole screen is used.
    ui.scene.screen().safeArea = {1000.0f, 0.0f, 1000.0f, 0.0f};
    Image& centred = ui.add<Image>("centred", {0, 0}, {100, 100});
    centred.anchored = true;
    ui.frame();
    EXPECT_FLOAT_EQ(centred.transform().position().y, 960.0f);
}

}  // namespace
}  // namespace engine
