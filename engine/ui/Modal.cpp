#include "engine/ui/Modal.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace engine {

void Modal::back() {
    // A copy: a listener may close the modal and so destroy this component's listeners' owner.
    const std::vector<std::function<void()>> listeners = backListeners_;
    for (const auto& listener : listeners)
        listener();
}

Canvas* Modal::canvas() const {
    return getComponent<Canvas>();
}

}  // namespace engine
