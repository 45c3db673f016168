// A modal canvas holds every input of the frame: the pointer reaches only its own controls, the
// game reads no press, key or axis, and the back key goes to the modal. The focus going drops a
// press under way without a release.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Modal.h"
#include "tests/engine/ui/UiTestContext.h"

namespace engine {
namespace {

using testing::UiTestContext;

/// What the game reads each frame: pointer d/h/u, "E" for the back key, "x" for an axis.
class GameInputLog : public Component {
  public:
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
        if (input.getKeyDown(Key::Escape))
            frame += "E";
        if (input.getAxis("Horizontal") != 0.0f)
            frame += "x";
        seen += (frame.empty() ? "-" : frame) + " ";
    }
};

/// A game button under a modal canvas (sorting order 10) that has a button of its own in a
/// corner, and a log of what the game reads.
struct ModalBoard {
    UiTestContext ui;
    GameObject& modalObject = ui.scene.createObject("Card");
    Modal& modal;
    int underClicks = 0, cardClicks = 0, backs = 0;
    GameInputLog& game;

    ModalBoard()
        : modal(cardCanvas(modalObject)),
          game(ui.scene.createObject("Game").addComponent<GameInputLog>()) {
        ui.add<Button>("Under", {540, 960}, {400, 200}).addListener([this] { ++underClicks; });
        ui.add<Button>("CardButton", {900, 1800}, {200, 100}, &modalObject).addListener([this] {
            ++cardClicks;
        });
        modal.addBackListener([this] { ++backs; });
    }
    static Modal& cardCanvas(GameObject& object) {
        object.addComponent<Canvas>().sortingOrder = 10;
        return object.addComponent<Modal>();
    }
};

TEST(Modal, ThePointerReachesOnlyTheModalsControlsAndNeverTheGame) {
    ModalBoard board;
    board.ui.tap({540, 960});  // on the button beneath: covered
    board.ui.tap({100, 100});  // on nothing at all: still the modal's
    board.ui.tap({900, 1800});
    EXPECT_EQ(board.underClicks, 0);
    EXPECT_EQ(board.cardClicks, 1);
    EXPECT_EQ(board.game.seen, "- - - - - - ");
    EXPECT_TRUE(board.ui.scene.system<UiSystem>().coveredByModal(
        *board.ui.scene.find("Under")->getComponent<Button>()));

    // Gone, the game and the button beneath have the pointer again.
    board.modalObject.setActive(false);
    board.ui.tap({540, 960});
    board.ui.tap({100, 100});
    EXPECT_EQ(board.underClicks, 1);
    EXPECT_EQ(board.game.seen, "- - - - - - - - dh u ");
}

TEST(Modal, KeysAndAxesAreHeldFromTheGameAndTheBackKeyGoesToTheModal) {
    ModalBoard board;
    board.ui.frame([](Input& in) { in.pressKey(Key::Escape); });
    board.ui.frame([](Input& in) {
        in.releaseKey(Key::Escape);
        in.pressKey(Key::Right);
        in.setAxesFromKeys();
    });
    EXPECT_EQ(board.backs, 1);
    EXPECT_EQ(board.game.seen, "- - ");

    // The modal closed by its back listener: the next back key is the game's again.
    board.modal.addBackListener([&board] { board.modalObject.setActive(false); });
    board.ui.frame([](Input& in) { in.pressKey(Key::Escape); });
    EXPECT_EQ(board.backs, 2);
    EXPECT_EQ(board.game.seen, "- - - ") << "the key that closed the modal is the modal's";
    board.ui.frame([](Input& in) {
        in.releaseKey(Key::Escape);
        in.pressKey(Key::Escape);
        in.setAxesFromKeys();
    });
    EXPECT_EQ(board.game.seen, "- - - Ex ");
}

TEST(Modal, APressUnderWayWhenItOpensStaysAwayFromTheGameUpToItsRelease) {
    ModalBoard board;
    board.modalObject.setActive(false);
    board.ui.press({100, 100});
    board.ui.frame();
    board.modalObject.setActive(true);
    board.ui.frame();
    board.modalObject.setActive(false);  // closed again before the release
    board.ui.release({100, 100});
    board.ui.frame();
    EXPECT_EQ(board.game.seen, "dh h - - - ");
}

TEST(InputFocus, APressHeldWhenTheFocusGoesIsDroppedWithNoReleaseSeen) {
    UiTestContext ui;
    auto& game = ui.scene.createObject("Game").addComponent<GameInputLog>();
    ui.press({100, 100});
    ui.frame([](Input& in) {
        in.pressKey(Key::Right);
        in.setAxesFromKeys();
    });
    ui.scene.setApplicationFocus(false);
    ui.frame();
    ui.scene.setApplicationFocus(true);
    ui.frame();
    // The window hears the release that happened elsewhere: nothing comes of it.
    ui.release({100, 100});
    ui.press({100, 100});
    EXPECT_EQ(game.seen, "dh hx - - - dh ");
    const Input& input = ui.scene.system<Input>();
    EXPECT_FALSE(input.getKey(Key::Right));
}

}  // namespace
}  // namespace engine
