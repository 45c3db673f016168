/*
 * Works out a widget's screen rectangle from its centre and scaled size; points on the edges count
 * as inside.
 */
#include "engine/ui/Widget.h"

#include "engine/core/GameObject.h"

namespace engine {

Vec2 Widget::bottomLeft() const {
    const Vec3 centre = transform().position();
    const Vec3 scale = transform().lossyScale();
    return Vec2(centre.x, centre.y) - size * Vec2(scale.x, scale.y) * 0.5f;
}

bool Widget::contains(Vec2 screenPoint) const {
    const Vec3 scale = transform().lossyScale();
    const Vec2 corner = bottomLeft();
    const Vec2 extent = size * Vec2(scale.x, scale.y);
    return screenPoint.x >= corner.x && screenPoint.y >= corner.y &&
           screenPoint.x <= corner.x + extent.x && screenPoint.y <= corner.y + extent.y;
}

void Widget::applyAnchor(Vec2 screenSize, float scale) {
    if (!anchored)
        return;
    const Vec3 current = transform().position();
    // On a 1920 by 1080 screen, anchor (1, 0) with offset (-100, 50) at scale 2 gives (1720, 100).
    // Depth is kept.
    const Vec2 target = anchor * screenSize + anchorOffset * scale;
    transform().setPosition(Vec3(target, current.z));
}

}  // namespace engine
