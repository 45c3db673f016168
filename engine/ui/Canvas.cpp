#include "engine/ui/Canvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {

void Canvas::fitScreen() {
    if (gameObject().inTemplate())
        return;
    const Screen& screen = scene().screen();
    const Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
    transform().setPosition(Vec3(size * 0.5f, 0.0f));
    transform().setRotation(identityRotation());
    transform().setLocalScale(Vec3(1.0f));
    for (Widget* widget : gameObject().getComponentsInChildren<Widget>(true)) {
        widget->applyAnchor(size);
    }
}

}  // namespace engine
