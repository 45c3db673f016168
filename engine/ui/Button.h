#pragma once
// A button: a click (the pointer pressed and released over it, or a scripted click by the
// button's object name) calls every listener in the order added, while it is interactable and
// its object active.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine {

class Button : public Widget {
  public:
    Button() { raycastTarget = true; }

    bool interactable = true;
    /// Face colour (linear RGBA) and the caption's text is a Text on the object or a child.
    Vec4 color{0.95f, 0.95f, 0.95f, 1.0f};

    /// Adds a click handler. Listeners are copied with the button; re-add them in awake/start
    /// when they capture the component that adds them.
    void addListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void removeAllListeners() { listeners_.clear(); }
    /// Calls the listeners if the button is interactable and active. Returns whether it did.
    bool click();
    std::size_t listenerCount() const { return listeners_.size(); }

  private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace engine
