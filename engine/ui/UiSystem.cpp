#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Modal.h"
#include "engine/ui/OverlayOrder.h"
#include "engine/ui/PointerClickHandler.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Widget.h"

namespace engine {

namespace {

bool interactable(const Widget& widget) {
    if (auto* button = dynamic_cast<const Button*>(&widget))
        return button->interactable;
    if (auto* slider = dynamic_cast<const Slider*>(&widget))
        return slider->interactable;
    if (auto* field = dynamic_cast<const InputField*>(&widget))
        return field->interactable;
    // Widgets of other kinds have no switch of their own, so a click on them reaches their
    // handlers.
    return true;
}

/// The canvas a widget is drawn in: the nearest one on its object or above it.
const Canvas* canvasOf(const Widget& widget) {
    for (const Transform* t = &widget.transform(); t; t = t->parent()) {
        if (const Canvas* canvas = t->gameObject().getComponent<Canvas>())
            return canvas;
    }
    return nullptr;
}

}  // namespace

std::vector<Widget*> UiSystem::widgetsInDrawOrder(const Scene& scene) {
    return overlayDrawOrder(scene);
}

Widget* UiSystem::targetAt(Vec2 screenPoint) const {
    const std::vector<Widget*> widgets = widgetsInDrawOrder(*scene_);
    return targetAt(screenPoint, widgets, reachableFrom(widgets, modalInFront()));
}

Widget* UiSystem::targetAt(Vec2 screenPoint, const std::vector<Widget*>& widgets,
                           std::size_t reachable) const {
    for (std::size_t i = widgets.size(); i > reachable; --i) {
        Widget* widget = widgets[i - 1];
        if (widget->raycastTarget && widget->contains(screenPoint))
            return widget;
    }
    return nullptr;
}

Modal* UiSystem::modalInFront() const {
    Modal* front = nullptr;
    for (Modal* modal : scene_->findObjectsOfType<Modal>()) {
        const Canvas* canvas = modal->canvas();
        if (!modal->enabled() || !canvas || !canvas->enabled())
            continue;
        // Ties go to the later one, as drawing puts it above.
        if (!front || canvas->sortingOrder >= front->canvas()->sortingOrder)
            front = modal;
    }
    return front;
}

std::size_t UiSystem::reachableFrom(const std::vector<Widget*>& widgets, const Modal* modal) const {
    if (!modal)
        return 0;
    // Canvases are drawn whole one after the other, so the modal's first widget starts the
    // part of the overlay that lies above everything it covers.
    const Canvas* canvas = modal->canvas();
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        if (canvasOf(*widgets[i]) == canvas)
            return i;
    }
    return widgets.size();
}

bool UiSystem::coveredByModal(const Widget& widget) const {
    const std::vector<Widget*> widgets = widgetsInDrawOrder(*scene_);
    const std::size_t reachable = reachableFrom(widgets, modalInFront());
    const auto it = std::find(widgets.begin(), widgets.end(), &widget);
    return it != widgets.end() && static_cast<std::size_t>(it - widgets.begin()) < reachable;
}

bool UiSystem::stillPresent(const Widget* widget, const std::vector<Widget*>& widgets) const {
    // The pointer is only compared, never followed, so it may name a widget that has been
    // destroyed.
    return widget && std::find(widgets.begin(), widgets.end(), widget) != widgets.end();
}

void UiSystem::readInput() {
    Input* input = scene_->findSystem<Input>();
    if (!input)
        return;
    // Controls destroyed or hidden since the last frame let go of the pointer and the focus.
    const std::vector<Widget*> widgets = widgetsInDrawOrder(*scene_);
    if (!stillPresent(pressed_, widgets))
        pressed_ = nullptr;
    if (!stillPresent(dragged_, widgets))
        dragged_ = nullptr;
    if (!stillPresent(focused_, widgets) || (focused_ && !focused_->focused()))
        focused_ = nullptr;
    if (!focused_) {
        // A field focused from code (a screen that opens ready to type) takes the typing too.
        for (Widget* widget : widgets) {
            if (auto* field = dynamic_cast<InputField*>(widget); field && field->focused())
                focused_ = field;
        }
    }

    Modal* modal = modalInFront();
    const std::size_t reachable = reachableFrom(widgets, modal);
    // Everything of this frame is the modal's: no key, press or axis reaches the game.
    if (modal)
        input->holdFrame();

    const Vec2 point = input->mousePosition();
    const Input::PointerState pointer = input->primaryPointer();
    if (pointer.down) {
        Widget* target = targetAt(point, widgets, reachable);
        press(target, point);
        // A press on a control is the interface's alone, up to its release.
        if (target)
            input->capturePointer();
    } else if (!pointer.held && !pointer.up) {
        // The press went without a release (the focus went): nothing stays pressed or dragged.
        pressed_ = nullptr;
        dragged_ = nullptr;
    }
    if (dragged_ && dragged_->interactable)
        dragged_->setValue(dragged_->valueAtPixel(point.x));
    if (pointer.up)
        release(targetAt(point, widgets, reachable), point);

    if (focused_) {
        if (!input->typedText().empty())
            focused_->type(input->typedText());
        if (input->interfaceKeyDown(Key::Backspace))
            focused_->backspace();
        if (input->interfaceKeyDown(Key::Return))
            setFocus(nullptr);
    }
    publishTextInput(*input);

    // The back key closes what the modal stands for; whatever lies under it never hears it.
    if (modal && input->interfaceKeyDown(Key::Escape))
        modal->back();
}

void UiSystem::publishTextInput(Input& input) const {
    // Sent every frame; without a focused field it keeps its default values, replacing the
    // previous frame's request.
    TextInputRequest request;
    if (focused_) {
        const Vec3 scale = focused_->transform().lossyScale();
        request.field = focused_;
        request.fieldPressed = pressed_ == focused_;
        request.corner = focused_->bottomLeft();
        request.size = focused_->size * Vec2(scale.x, scale.y);
    }
    input.requestTextInput(request);
}

void UiSystem::press(Widget* target, Vec2 /*point*/) {
    pressed_ = target;
    dragged_ = nullptr;
    auto* field = dynamic_cast<InputField*>(target);
    // A press on empty space, on another control or on a disabled field takes the focus away.
    setFocus(field && field->interactable ? field : nullptr);
    if (auto* slider = dynamic_cast<Slider*>(target); slider && slider->interactable)
        dragged_ = slider;
}

void UiSystem::release(Widget* target, Vec2 point) {
    // The state is cleared before any callback, so a click handler sees nothing pressed.
    Widget* pressed = pressed_;
    pressed_ = nullptr;
    dragged_ = nullptr;
    // Once pressed is known to be set and equal to target, target cannot be null and may be
    // dereferenced.
    if (!pressed || pressed != target || !interactable(*target))
        return;
    if (auto* button = dynamic_cast<Button*>(target))
        button->click();
    // Gather the handlers first: a handler may add or remove components.
    std::vector<PointerClickHandler*> handlers;
    for (const auto& component : target->gameObject().components()) {
        if (auto* handler = dynamic_cast<PointerClickHandler*>(component.get());
            handler && component->isActiveAndEnabled()) {
            handlers.push_back(handler);
        }
    }
    for (PointerClickHandler* handler : handlers)
        handler->onPointerClick(point);
}

void UiSystem::setFocus(InputField* field) {
    // Pressing the field that already has the focus does not end its edit.
    if (focused_ == field)
        return;
    InputField* previous = focused_;
    // Changed before endEdit(), so code run from there already sees the new focus.
    focused_ = field;
    if (previous)
        previous->endEdit();
    if (field)
        field->focus();
}

// Forgets the widgets without ending the edit, and publishes an empty request so the Input's
// current one no longer names a field of this scene.
void UiSystem::sceneUnloading() {
    pressed_ = nullptr;
    dragged_ = nullptr;
    focused_ = nullptr;
    if (Input* input = scene_->findSystem<Input>())
        publishTextInput(*input);
}

}  // namespace engine
