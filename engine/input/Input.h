#pragma once
// This frame's input: the primary pointer (mouse or first touch) pressed, held and released and
// its position in pixels from the bottom left; the secondary mouse button; keys; the axes
// "Mouse X", "Mouse Y", "Horizontal" and "Vertical". A source (SDL, a script) fills it at frame
// stage 2; components read it during the frame. The program makes this system first, so that
// systems made later (the user interface) see the frame's input when they read theirs.
//
// A press that the user interface takes (it landed on a button, a banner, any control that takes
// clicks) is captured: from that frame until the release, the game's reads of the primary pointer
// (getMouseButtonDown/getMouseButton/getMouseButtonUp of button 0) see no press, so that a tap
// meant for a control never also reaches the game. The interface itself reads primaryPointer(),
// which every press shows.
//
// A modal control (an advert over the game, a pause panel: engine/ui/Modal.h) holds the whole
// frame (holdFrame): the game then reads no pointer, key, secondary button or axis at all, and a
// press under way stays the interface's up to its release. The interface reads keys through
// interfaceKeyDown(), which a hold does not hide.
//
// When the application loses the focus, a press under way is dropped: the pointer, the keys and
// the secondary button are let go with no release seen, since the release happens where the game
// cannot hear it (another window, a phone's home screen). The game sees the press end without
// its release; a striker's aim, say, is then called off rather than shot.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"

namespace engine {

class Scene;
class Input;

/// What the user interface wants of the system's text input. The UI sets it (each frame, and when
/// a scene unloads); a window's source reads it to show or hide the on-screen keyboard, so the
/// input knows no control.
struct TextInputRequest {
    /// The field that wants typed text: an identity, compared and never followed; null when none.
    const void* field = nullptr;
    /// Whether that field is the control held under the pointer (tapped again).
    bool fieldPressed = false;
    /// Where the field lies, pixels from the bottom left: bottom-left corner and size.
    Vec2 corner{0.0f};
    Vec2 size{0.0f};
};

enum class Key { Escape, LeftShift, Space, Return, Backspace, Left, Right, Up, Down, W, A, S, D };

/// What feeds the input: the window's events or a script.
class InputSource {
  public:
    virtual ~InputSource() = default;
    /// Called once per frame, before any component runs, to fill `input` for this frame.
    virtual void poll(Input& input, Scene& scene) = 0;
};

class Input : public SceneSystem {
  public:
    explicit Input(Scene& scene) : scene_(&scene) {}

    /// The source polled every frame; null leaves the input idle.
    void setSource(std::shared_ptr<InputSource> source) { source_ = std::move(source); }
    const std::shared_ptr<InputSource>& source() const { return source_; }

    // Reading, for components.
    /// Button 0 is the primary pointer, 1 the secondary (right) mouse button.
    bool getMouseButtonDown(int button) const {
        return !frameHeld_ && (button == 0 ? down_ && !captured_ : secondaryDown_);
    }
    bool getMouseButton(int button) const {
        return !frameHeld_ && (button == 0 ? held_ && !captured_ : secondaryHeld_);
    }
    bool getMouseButtonUp(int button) const {
        return !frameHeld_ && (button == 0 ? up_ && !captured_ : secondaryUp_);
    }
    /// Pointer position, pixels from the bottom left of the screen.
    Vec2 mousePosition() const { return position_; }

    /// The primary pointer as the user interface sees it: every press, captured or not.
    struct PointerState {
        bool down = false, held = false, up = false;
    };
    PointerState primaryPointer() const { return {down_, held_, up_}; }
    /// For the user interface: the press under way (pressed this frame or still held) is its
    /// own; the game sees none of it, up to and including its release.
    void capturePointer() {
        if (down_ || held_)
            captured_ = true;
    }
    bool pointerCaptured() const { return captured_; }
    /// Whether the press under way was the interface's when the last frame ended (read during
    /// this frame's poll, before the interface has seen this frame's input).
    bool pointerCapturedLastFrame() const { return capturedLastFrame_; }
    /// For the user interface: this frame's input is all its own (a modal control is up). The
    /// game's reads see nothing until the next frame, and the press under way stays the
    /// interface's up to its release.
    void holdFrame() {
        frameHeld_ = true;
        capturePointer();
    }
    bool frameHeld() const { return frameHeld_; }
    bool getKeyDown(Key key) const { return !frameHeld_ && keysDown_.count(key) > 0; }
    bool getKey(Key key) const { return !frameHeld_ && keysHeld_.count(key) > 0; }
    /// Whether `key` went down this frame, held frame or not: for the user interface.
    bool interfaceKeyDown(Key key) const { return keysDown_.count(key) > 0; }
    /// Whether `key` is held, held frame or not (a recorder of the input reads it).
    bool keyHeld(Key key) const { return keysHeld_.count(key) > 0; }
    /// The axis called `name`, or 0 for an unknown one (and for every axis in a held frame).
    float getAxis(const std::string& name) const;

    /// Lets go of the primary pointer, the secondary button and every key with no release
    /// seen: the game sees the press end without its release. The focus going calls it.
    void dropPresses();
    void applicationFocusChanged(bool hasFocus) override;

    // Writing, for sources: calls between two frames describe the next frame.
    void pressPointer(Vec2 position);
    void movePointer(Vec2 position);
    void releasePointer();
    void pressSecondary();
    void releaseSecondary();
    void pressKey(Key key);
    void releaseKey(Key key);
    void setAxis(const std::string& name, float value) { axes_[name] = value; }
    /// Sets "Horizontal" (right arrow or D minus left arrow or A) and "Vertical" (up arrow or W
    /// minus down arrow or S) from the keys held now: -1, 0 or 1 each.
    void setAxesFromKeys();
    /// Text typed this frame (UTF-8), for the focused text field.
    void typeText(const std::string& utf8) { typed_ += utf8; }
    const std::string& typedText() const { return typed_; }

    /// Set by the user interface, read by sources (see TextInputRequest).
    void requestTextInput(const TextInputRequest& request) { textInput_ = request; }
    const TextInputRequest& textInputRequest() const { return textInput_; }

    void readInput() override;

  private:
    Scene* scene_;
    std::shared_ptr<InputSource> source_;
    Vec2 position_{0.0f};
    bool down_ = false, held_ = false, up_ = false;
    /// The press under way (through its release frame) belongs to the user interface.
    bool captured_ = false;
    bool capturedLastFrame_ = false;
    /// This frame's input belongs to the user interface (holdFrame).
    bool frameHeld_ = false;
    bool secondaryDown_ = false, secondaryHeld_ = false, secondaryUp_ = false;
    std::set<Key> keysDown_, keysHeld_;
    std::map<std::string, float> axes_;
    std::string typed_;
    TextInputRequest textInput_;
};

}  // namespace engine
