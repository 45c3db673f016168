#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"

namespace engine {

bool Button::click() {
    if (!interactable || !isActiveAndEnabled())
        return false;
    // A listener may add or remove listeners (or load a scene): call a copy.
    const auto listeners = listeners_;
    for (const auto& listener : listeners)
        listener();
    return true;
}

}  // namespace engine
