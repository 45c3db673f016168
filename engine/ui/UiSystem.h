#pragma once
// Turns this frame's pointer and keys (engine::Input) into control events: a press and a release
// over the same topmost pointer target click it (a Button's listeners, and every
// PointerClickHandler on its object); a Slider pressed is dragged to the pointer until release; an
// InputField pressed takes the focus and gets the typed text, Backspace and Return. Only the
// topmost target under the pointer is hit: canvases with a higher sortingOrder lie above, and
// within a canvas later objects (depth first) lie above earlier ones. A press on a target is
// captured (Input::capturePointer): the game does not see it, nor its hold or release, so that a
// tap on a button or a banner never also aims or shoots. While a Modal is up (engine/ui/Modal.h)
// only its canvas and those above it can be hit, the whole frame's input is held from the game
// and the back key goes to the modal. It reads engine::Input only,
// so it works the same headless. Programs make it right after Input, so that it reads the input
// of the frame at frame stage 2.

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/SceneSystem.h"

namespace engine {

class Input;
class Scene;
class Widget;
class Slider;
class InputField;
class Modal;

class UiSystem : public SceneSystem {
  public:
    explicit UiSystem(Scene& scene) : scene_(&scene) {}

    void readInput() override;
    void sceneUnloading() override;

    /// Every widget under an active canvas, in drawing order (bottom first): canvases by
    /// sortingOrder (ties in creation order), then depth first. Inactive objects are left out.
    static std::vector<Widget*> widgetsInDrawOrder(const Scene& scene);
    /// The topmost active pointer target under `screenPoint` that a modal up leaves reachable,
    /// or nullptr.
    Widget* targetAt(Vec2 screenPoint) const;
    /// The modal that holds the input now (the topmost active one), or nullptr.
    Modal* modalInFront() const;
    /// Whether `widget` lies under the modal in front, out of the pointer's reach.
    bool coveredByModal(const Widget& widget) const;

    /// The field that has the focus, or nullptr.
    InputField* focusedField() const { return focused_; }
    /// Whether a field wants typed text. Each frame the system tells the Input what its text
    /// input should do (Input::textInputRequest), so that the window's source asks for the
    /// on-screen keyboard without knowing any control.
    bool wantsTextInput() const { return focused_ != nullptr; }
    /// The widget pressed and still held, or nullptr.
    Widget* pressedWidget() const { return pressed_; }

  private:
    bool stillPresent(const Widget* widget, const std::vector<Widget*>& widgets) const;
    /// The index in `widgets` (draw order) of the first one the pointer may reach.
    std::size_t reachableFrom(const std::vector<Widget*>& widgets, const Modal* modal) const;
    Widget* targetAt(Vec2 screenPoint, const std::vector<Widget*>& widgets,
                     std::size_t reachable) const;
    void press(Widget* target, Vec2 point);
    void release(Widget* target, Vec2 point);
    void setFocus(InputField* field);
    void publishTextInput(Input& input) const;

    Scene* scene_;
    Widget* pressed_ = nullptr;
    Slider* dragged_ = nullptr;
    InputField* focused_ = nullptr;
};

}  // namespace engine
