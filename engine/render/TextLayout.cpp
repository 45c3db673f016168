/*
 * Sets styled text into lines and paints the result into an RGBA buffer. Layout cuts the runs into
 * words and single spaces, fills lines greedily up to the wrap width, measures each line, then
 * places the pieces and joins neighbours of equal style into runs. Link rectangles are derived
 * last, from the placed runs. Rasterizing works from those stored runs and needs the same fonts
 * that were used for measuring, or the glyphs will not fit their boxes.
 */
#include "engine/render/TextLayout.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The smallest unit of line filling. A "\n" piece also counts as space and has width 0.
struct Piece {
    std::string text;
    TextStyle style;
    float width;
    bool space;
};

// Compares floats exactly, which suits styles copied from the same run; the link index counts too,
// so a link never merges with the text around it.
bool sameStyle(const TextStyle& a, const TextStyle& b) {
    return a.color == b.color && a.size == b.size && a.bold == b.bold && a.link == b.link;
}

// Splits runs into words and single spaces, with forced line breaks as pieces of text "\n".
std::vector<Piece> splitPieces(FontLibrary& fonts, const RichText& text) {
    std::vector<Piece> pieces;
    for (const TextRun& run : text.runs) {
        std::size_t i = 0;
        while (i < run.text.size()) {
            const char c = run.text[i];
            // Each space is a piece of its own, so that wrapping can drop trailing spaces one by
            // one.
            if (c == '\n' || c == ' ') {
                const std::string s(1, c);
                const float w = c == ' ' ? fonts.measure(s, run.style.size, run.style.bold).x : 0;
                pieces.push_back({s, run.style, w, true});
                ++i;
                continue;
            }
            // A word ends at a separator or at the end of its run, so a piece never mixes two
            // styles.
            const std::size_t end = run.text.find_first_of(" \n", i);
            const std::string word =
                run.text.substr(i, end == std::string::npos ? std::string::npos : end - i);
            pieces.push_back(
                {word, run.style, fonts.measure(word, run.style.size, run.style.bold).x, false});
            i += word.size();
        }
    }
    return pieces;
}

}  // namespace

TextLayout TextLayout::make(FontLibrary& fonts, const RichText& text, float wrapWidth,
                            TextAlign align) {
    TextLayout layout;
    const std::vector<Piece> pieces = splitPieces(fonts, text);
    // Lines point into pieces, which therefore must not change until placing is done. There is one
    // line from the start, so lines.back() is valid even for empty text.
    std::vector<std::vector<const Piece*>> lines(1);
    float x = 0.0f;
    for (const Piece& piece : pieces) {
        if (piece.text == "\n") {
            lines.emplace_back();
            x = 0.0f;
            continue;
        }
        if (piece.space && lines.back().empty() && lines.size() > 1 && x == 0.0f &&
            wrapWidth > 0.0f) {
            continue;  // a wrapped line does not start with the space it broke at
        }
        // With a wrap width of 100 and x at 65, a word 40 wide would reach 105 and moves to the
        // next line. The x > 0 test lets a word wider than the whole width stand at a line's start
        // instead of breaking forever onto new lines.
        if (!piece.space && wrapWidth > 0.0f && x > 0.0f && x + piece.width > wrapWidth) {
            // Spaces before the break are dropped, so they add nothing to the line's width and do
            // not shift centred or right-aligned text.
            while (!lines.back().empty() && lines.back().back()->space)
                lines.back().pop_back();
            lines.emplace_back();
            x = 0.0f;
        }
        lines.back().push_back(&piece);
        x += piece.width;
    }

    // Measure every line: width, height from the tallest style on it, baseline.
    struct LineBox {
        float width = 0, height = 0, ascent = 0;
    };
    std::vector<LineBox> boxes;
    // An empty line has no piece to measure, so it borrows the first run's size, or 48 when there
    // are no runs.
    const float fallbackSize = text.runs.empty() ? 48.0f : text.runs.front().style.size;
    for (const auto& line : lines) {
        LineBox box;
        for (const Piece* piece : line) {
            box.width += piece->width;
            const Vec2 m = fonts.measure("", piece->style.size, piece->style.bold);
            box.height = std::max({box.height, m.y, piece->style.size});
            // The largest ascent on the line becomes its common baseline.
            box.ascent = std::max(box.ascent, fonts.ascent(piece->style.size, piece->style.bold));
        }
        if (line.empty()) {
            box.height = fallbackSize;
            box.ascent = fonts.ascent(fallbackSize, false);
        }
        boxes.push_back(box);
        layout.size.x = std::max(layout.size.x, box.width);
    }
    // A word too wide to wrap widens the box, which keeps the left offsets below from going
    // negative.
    layout.boxWidth = wrapWidth > 0.0f ? std::max(wrapWidth, layout.size.x) : layout.size.x;

    float top = 0.0f;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const LineBox& box = boxes[l];
        float left = 0.0f;
        if (align == TextAlign::Center)
            left = (layout.boxWidth - box.width) * 0.5f;
        else if (align == TextAlign::Right)
            left = layout.boxWidth - box.width;
        // Neighbouring pieces of one style become one run (kerning across words, fewer draws).
        for (const Piece* piece : lines[l]) {
            const float runAscent = fonts.ascent(piece->style.size, piece->style.bold);
            // The exact comparison of y works because runs on one line were all given this same
            // top value. It keeps the first piece of a line from joining the last run of the line
            // above.
            if (!layout.runs.empty() && layout.runs.back().topLeft.y == top &&
                sameStyle(layout.runs.back().style, piece->style)) {
                PlacedRun& run = layout.runs.back();
                run.text += piece->text;
                run.size.x += piece->width;
            } else {
                // The last value lowers smaller text onto the shared baseline: with a line ascent
                // of 38 and a run ascent of 19, the glyphs start 19 pixels below the line's top.
                layout.runs.push_back({piece->text, piece->style, Vec2(left, top),
                                       Vec2(piece->width, box.height), box.ascent - runAscent});
            }
            left += piece->width;
        }
        top += box.height;
    }
    layout.size.y = top;

    for (const PlacedRun& run : layout.runs) {
        if (run.style.link < 0)
            continue;
        // Runs of one link that differ in style, such as a bold word inside it, grow a single
        // rectangle if they touch on the same line. Half a pixel of slack absorbs rounding in the
        // summed widths. A link that wraps gets one rectangle per line.
        if (!layout.links.empty() && layout.links.back().index == run.style.link &&
            layout.links.back().topLeft.y == run.topLeft.y &&
            std::fabs(layout.links.back().topLeft.x + layout.links.back().size.x - run.topLeft.x) <
                0.5f) {
            layout.links.back().size.x += run.size.x;
            continue;
        }
        // The id stays empty if no link of the text has this index.
        std::string id;
        for (const RichTextLink& link : text.links) {
            if (link.index == run.style.link)
                id = link.id;
        }
        layout.links.push_back({run.style.link, id, run.topLeft, run.size});
    }
    return layout;
}

// Both sizes are set before the font check, so the caller gets them even when no pixels come back.
std::vector<std::uint8_t> TextLayout::rasterize(FontLibrary& fonts, int& width, int& height) const {
    width = std::max(1, static_cast<int>(std::ceil(boxWidth)));
    height = std::max(1, static_cast<int>(std::ceil(size.y)));
    std::vector<std::uint8_t> pixels;
    if (!fonts.available())
        return pixels;
    pixels.assign(static_cast<std::size_t>(width) * height * 4, 0);
    for (const PlacedRun& run : runs) {
        TTF_Font* font = fonts.font(run.style.size, run.style.bold);
        // A run of nothing but spaces has no glyphs to draw.
        if (!font || run.text.find_first_not_of(' ') == std::string::npos)
            continue;
        // Drawn in white because only the alpha, the glyph coverage, is read below; the run's own
        // colour is written separately.
        SDL_Surface* rendered =
            TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!rendered)
            continue;
        // SDL_ttf's blended text is ARGB8888 already; convert only if a version gives otherwise.
        SDL_Surface* argb = rendered;
        if (rendered->format->format != SDL_PIXELFORMAT_ARGB8888) {
            argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(rendered);
            if (!argb)
                continue;
        }
        // Clamping keeps each channel within 0..255 when it is narrowed to a byte.
        const Vec4 c = glm::clamp(run.style.color, Vec4(0.0f), Vec4(1.0f));
        const auto r8 = static_cast<std::uint8_t>(std::lround(c.r * 255.0f));
        const auto g8 = static_cast<std::uint8_t>(std::lround(c.g * 255.0f));
        const auto b8 = static_cast<std::uint8_t>(std::lround(c.b * 255.0f));
        // Coverage times the colour's alpha, in 0..255 with rounding: (a * k + 127) / 255.
        const auto alphaScale = static_cast<std::uint32_t>(std::lround(c.a * 255.0f));
        const int ox = static_cast<int>(std::lround(run.topLeft.x));
        const int oy = static_cast<int>(std::lround(run.topLeft.y + run.glyphTop));
        SDL_LockSurface(argb);
        for (int y = 0; y < argb->h; ++y) {
            const int dy = oy + y;
            if (dy < 0 || dy >= height)
                continue;
            // Rows are stepped by pitch, in bytes, since a surface may pad its rows.
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
            // Clips the glyph columns to the picture. With ox = -3, x0 is 3 and writing starts at
            // column 0.
            const int x0 = std::max(0, -ox), x1 = std::min(argb->w, width - ox);
            if (x0 >= x1)
                continue;
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(dy) * width + ox + x0) * 4];
            for (int x = x0; x < x1; ++x, out += 4) {
                // Coverage 128 at alpha 0.5 (scale 128) gives (16384 + 127) / 255 = 64.
                const auto a8 =
                    static_cast<std::uint8_t>(((row[x] >> 24) * alphaScale + 127) / 255);
                // Where runs overlap, the higher alpha wins and nothing is blended; on a tie the
                // later run replaces the earlier. Fully transparent texels in a run's box thus
                // take its colour as well, with alpha 0.
                if (a8 < out[3])
                    continue;
                out[0] = r8;
                out[1] = g8;
                out[2] = b8;
                out[3] = a8;
            }
        }
        SDL_UnlockSurface(argb);
        SDL_FreeSurface(argb);
    }
    return pixels;
}

}  // namespace engine
