#pragma once
// Rich-text markup read into runs of one style: <b>…</b>, <color=#RRGGBB[AA]>…</color> (or a
// colour name: red, green, blue, white, black, yellow, orange, grey), <size=N>…</size> (N pixels)
// and <link=ID>…</link>. Tags nest; a closing tag ends the innermost open tag of its kind. Text
// that is not a known tag (a lone '<', "<3", an unknown tag) is shown as it is written.

#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct TextStyle {
    Vec4 color{1.0f};
    /// Line height, pixels.
    float size = 48.0f;
    bool bold = false;
    /// Index of the enclosing link among the text's links, or -1.
    int link = -1;
};

struct TextRun {
    std::string text;
    TextStyle style;
};

struct RichTextLink {
    int index;
    std::string id;
};

struct RichText {
    std::vector<TextRun> runs;
    std::vector<RichTextLink> links;
};

/// Splits `text` into runs. Without `markup` the whole text is one run of `base`.
RichText parseRichText(const std::string& text, const TextStyle& base, bool markup);

}  // namespace engine
