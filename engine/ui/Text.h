#pragma once
// A text label on the overlay. With `richText`, the text may carry markup: <b>…</b>,
// <color=#RRGGBB>…</color>, <size=N>…</size> and <link=ID>…</link>; linkAt() tells which link,
// if any, lies under a screen point once the label has been laid out by the renderer.

#include <string>
#include <vector>

#include "engine/ui/Widget.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };
/// Where a block of lines sits in the label's height.
enum class TextVerticalAlignment { Top, Middle };

class Text : public Widget {
  public:
    std::string text;
    /// Linear RGBA, 0..1.
    Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
    /// Height of a line, pixels.
    float fontSize = 48.0f;
    bool bold = false;
    bool richText = false;
    TextAlignment alignment = TextAlignment::Center;
    /// Top keeps the first line at the label's top edge however many lines follow (the rows of
    /// side-by-side columns then line up).
    TextVerticalAlignment verticalAlignment = TextVerticalAlignment::Middle;

    /// A link's area on screen, set by whoever lays the text out (the renderer).
    struct LinkArea {
        int index;       ///< position of the link among the label's links, from 0
        std::string id;  ///< the ID of <link=ID>
        Vec2 bottomLeft;
        Vec2 size;
    };
    std::vector<LinkArea> linkAreas;

    /// Index of the link under `screenPoint`, or -1.
    int linkAt(Vec2 screenPoint) const;
    /// The ID of link `index`, or "".
    std::string linkId(int index) const;
    /// The links' IDs in order of appearance, read from the markup itself.
    std::vector<std::string> linkIds() const;
};

}  // namespace engine
