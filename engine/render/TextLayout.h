#pragma once
// Text set into lines: rich-text runs wrapped at spaces to a width, each line aligned left,
// centred or right, lines stacked from the top. Positions are pixels in the block, y down from
// its top-left corner. Rasterising gives an RGBA picture of the block (straight alpha).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/FontLibrary.h"
#include "engine/render/RichText.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct PlacedRun {
    std::string text;
    TextStyle style;
    /// Top-left corner of the run's line box and its size, pixels (y down).
    Vec2 topLeft{0.0f};
    Vec2 size{0.0f};
    /// Offset of the run's glyphs below the line's top, so that baselines line up, pixels.
    float glyphTop = 0.0f;
};

struct PlacedLink {
    int index;
    std::string id;
    Vec2 topLeft;
    Vec2 size;
};

struct TextLayout {
    std::vector<PlacedRun> runs;
    std::vector<PlacedLink> links;
    /// The block's size: the widest line and the lines' heights together, pixels.
    Vec2 size{0.0f};
    /// Width the lines were aligned in: the wrap width, or the widest line without one.
    float boxWidth = 0.0f;

    /// Lays `text` out; `wrapWidth` <= 0 wraps only at '\n'.
    static TextLayout make(FontLibrary& fonts, const RichText& text, float wrapWidth,
                           TextAlign align);
    /// The block as RGBA8 rows, top row first, `width` x `height` pixels (the size rounded up).
    /// Empty when the fonts are unavailable.
    std::vector<std::uint8_t> rasterize(FontLibrary& fonts, int& width, int& height) const;
};

}  // namespace engine
