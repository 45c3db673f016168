/*
 * Works out a widget's screen rectangle from its centre, size and accumulated scale, tests points
 * against it and moves anchored widgets into place.
 */
#include "engine/ui/Widget.h"

#include "engine/core/GameObject.h"

namespace engine {

Vec2 Widget::bottomLeft() const {
    const Vec3 centre = transform().position();
    const Vec3 scale = transform().lossyScale();
    return Vec2(centre.x, centre.y) - size * Vec2(scale.x, scale.y) * 0.5f;
}

// All four edges count as inside, so a point on the border of two touching widgets is in both.
bool Widget::contains(Vec2 screenPoint) const {
    const Vec3 scale = transform().lossyScale();
    const Vec2 corner = bottomLeft();
    const Vec2 extent = size * Vec2(scale.x, scale.y);
    return screenPoint.x >= corner.x && screenPoint.y >= corner.y &&
           screenPoint.x <= corner.x + extent.x && screenPoint.y <= corner.y + extent.y;
}

void Widget::applyAnchor(Vec2 screenSize, float scale, const SafeAreaInsets& insets) {
    if (!anchored)
        return;
    const Vec3 current = transform().position();
    // The safe rectangle, y up from the bottom; insets that leave nothing are ignored.
    Vec2 origin(0.0f), size = screenSize;
    if (!fullScreen && insets.left + insets.right < screenSize.x &&
        insets.top + insets.bottom < screenSize.y) {
        origin = Vec2(insets.left, insets.bottom);
        size = screenSize - Vec2(insets.left + insets.right, insets.top + insets.bottom);
    }
    // `size` here is the area's, not the member. On a 1000 by 2000 screen with insets of 100 above
    // and 50 below, anchor (0.5, 1) and offset (0, -40) at scale 2 put the centre at (500, 1820).
    const Vec2 target = origin + anchor * size + anchorOffset * scale;
    transform().setPosition(Vec3(target, current.z));
}

}  // namespace engine
