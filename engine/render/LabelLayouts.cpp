#include "engine/render/LabelLayouts.h"

#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

void appendBytes(std::string& key, const void* data, std::size_t size) {
    key.append(static_cast<const char*>(data), size);
}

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

LabelLayouts::Entry& LabelLayouts::layout(const std::string& text, Vec4 color, float lineHeight,
                                          bool bold, bool markup, float wrapWidth,
                                          TextAlign align) {
    std::string key;
    key.reserve(text.size() + 40);
    appendBytes(key, &color, sizeof color);
    appendBytes(key, &lineHeight, sizeof lineHeight);
    appendBytes(key, &wrapWidth, sizeof wrapWidth);
    const char flags[3] = {static_cast<char>(bold), static_cast<char>(markup),
                           static_cast<char>(align)};
    appendBytes(key, flags, sizeof flags);
    key += text;
    auto& slot = entries_[key];
    if (!slot) {
        slot = std::make_unique<Entry>();
        TextStyle base;
        base.color = color;
        base.size = lineHeight;
        base.bold = bold;
        slot->layout =
            TextLayout::make(*fonts_, parseRichText(text, base, markup), wrapWidth, align);
    }
    slot->lastUsed = frame_;
    return *slot;
}

LabelLayouts::Placement LabelLayouts::place(Text& label, const std::string* text) {
    const Vec3 scale = label.transform().lossyScale();
    const Vec2 rectSize = label.size * Vec2(scale.x, scale.y);
    const Vec2 rectCorner = label.bottomLeft();
    const float lineHeight = label.fontSize * scale.y;
    const TextAlign align = toAlign(label.alignment);
    Entry& entry = layout(text ? *text : label.text, label.color, lineHeight, label.bold,
                          label.richText, rectSize.x, align);
    const TextLayout& l = entry.layout;

    Placement placement;
    placement.entry = &entry;
    placement.size = Vec2(l.boxWidth, l.size.y);
    float left = rectCorner.x;
    if (align == TextAlign::Center)
        left = rectCorner.x + (rectSize.x - l.boxWidth) * 0.5f;
    else if (align == TextAlign::Right)
        left = rectCorner.x + rectSize.x - l.boxWidth;
    // The block sits in the middle of the label's height (and overflows it evenly).
    const float bottom = rectCorner.y + (rectSize.y - l.size.y) * 0.5f;
    placement.bottomLeft = Vec2(left, bottom);

    label.linkAreas.clear();
    const float top = bottom + l.size.y;
    for (const PlacedLink& link : l.links) {
        label.linkAreas.push_back({link.index, link.id,
                                   Vec2(left + link.topLeft.x, top - link.topLeft.y - link.size.y),
                                   link.size});
    }
    return placement;
}

void LabelLayouts::endFrame(const std::function<void(std::uint32_t)>& release) {
    constexpr std::uint64_t kKeepFrames = 3;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second->lastUsed >= kKeepFrames) {
            if (it->second->texture && release)
                release(it->second->texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
    ++frame_;
}

}  // namespace engine
