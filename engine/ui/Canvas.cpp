/*
 * Keeps the canvas object centred on the screen, unrotated and scaled to it, then has each widget
 * below lay out its anchor against that size and scale.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Widget.h"

namespace engine {

float Canvas::scaleFactor() const {
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f)
        return 1.0f;
    const Screen& screen = scene().screen();
    const float width = static_cast<float>(screen.width);
    const float height = static_cast<float>(screen.height);
    // On a 1920x1080 screen with a 1080x1920 reference, the shorter sides give 1080 / 1080 = 1,
    // the whole fit min(1.78, 0.56) = 0.56.
    const float scale =
        matchShorterSide
            ? std::min(width, height) / std::min(referenceResolution.x, referenceResolution.y)
            : std::min(width / referenceResolution.x, height / referenceResolution.y);
    // A screen with a zero side gives 0; 1 stands in, so the object never gets a zero scale.
    return scale > 0.0f ? scale : 1.0f;
}

void Canvas::fitScreen() {
    if (gameObject().inTemplate())
        return;
    const Screen& screen = scene().screen();
    const Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
    transform().setPosition(Vec3(size * 0.5f, 0.0f));
    transform().setRotation(identityRotation());
    const float scale = scaleFactor();
    transform().setLocalScale(Vec3(scale, scale, 1.0f));
    for (Widget* widget : gameObject().getComponentsInChildren<Widget>(true)) {
        widget->applyAnchor(size, scale, screen.safeArea);
    }
}

}  // namespace engine
