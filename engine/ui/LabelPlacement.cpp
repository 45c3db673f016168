/*
 * Turns a label's world size and position into the rectangle its text block takes. The text is
 * laid out at the label's scaled line height and width, the block is aligned inside the label's
 * box, and the links are then moved from the block's coordinates to the screen's.
 */
#include "engine/ui/LabelPlacement.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

TextAlign toAlign(TextAlignment alignment) {
    switch (alignment) {
        case TextAlignment::Left:
            return TextAlign::Left;
        case TextAlignment::Right:
            return TextAlign::Right;
        case TextAlignment::Center:
            break;
    }
    return TextAlign::Center;
}

}  // namespace

LabelLayouts::Placement placeLabel(LabelLayouts& layouts, Text& label, const std::string* text) {
    const Vec3 scale = label.transform().lossyScale();
    const Vec2 rectSize = label.size * Vec2(scale.x, scale.y);
    const Vec2 rectCorner = label.bottomLeft();
    const float lineHeight = label.fontSize * scale.y;
    const TextAlign align = toAlign(label.alignment);
    LabelLayouts::Entry& entry = layouts.layout(text ? *text : label.text, label.color, lineHeight,
                                                label.bold, label.richText, rectSize.x, align);
    const TextLayout& l = entry.layout;

    LabelLayouts::Placement placement;
    placement.entry = &entry;
    placement.size = Vec2(l.boxWidth, l.size.y);
    float left = rectCorner.x;
    // Left alignment keeps the corner. For a label 200 wide at x = 10 and a block 80 wide, centre
    // gives 70 and right gives 130.
    if (align == TextAlign::Center)
        left = rectCorner.x + (rectSize.x - l.boxWidth) * 0.5f;
    else if (align == TextAlign::Right)
        left = rectCorner.x + rectSize.x - l.boxWidth;
    // The block sits in the middle of the label's height (and overflows it evenly), or hangs
    // from its top edge.
    const float bottom = label.verticalAlignment == TextVerticalAlignment::Top
                             ? rectCorner.y + rectSize.y - l.size.y
                             : rectCorner.y + (rectSize.y - l.size.y) * 0.5f;
    placement.bottomLeft = Vec2(left, bottom);

    // Rebuilt on each call, so areas of an earlier text or position do not linger.
    label.linkAreas.clear();
    const float top = bottom + l.size.y;
    for (const PlacedLink& link : l.links) {
        // Link offsets count down from the block's top while the screen counts up: with `top` at
        // 100, an offset of 20 and a height of 15, the link's bottom edge is at 65.
        label.linkAreas.push_back({link.index, link.id,
                                   Vec2(left + link.topLeft.x, top - link.topLeft.y - link.size.y),
                                   link.size});
    }
    return placement;
}

}  // namespace engine
