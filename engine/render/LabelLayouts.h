#pragma once
// Lays out the overlay's text labels and keeps each layout while the label's text and style stay
// the same, so that a label is set (and rasterised) once, not every frame (the ui places its
// labels through it: engine/ui/LabelPlacement.h). Layouts unused for a few frames are dropped.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/render/FontLibrary.h"
#include "engine/render/TextLayout.h"

namespace engine {

class LabelLayouts {
  public:
    struct Entry {
        TextLayout layout;
        /// Whatever the drawing backend keeps for this layout (a texture), 0 when none.
        std::uint32_t texture = 0;
        /// Where in that texture the layout's pixels lie: their top-left corner and their size
        /// (u, v). A backend may keep many layouts in one texture (LabelTextures).
        Vec2 uvOrigin{0.0f};
        Vec2 uvExtent{1.0f};
        /// The backend's note of where it keeps the pixels (-1 when nowhere), to give them back.
        int page = -1, shelf = -1;
        std::uint64_t lastUsed = 0;
    };
    /// Where a label's block lies on the screen this frame.
    struct Placement {
        Entry* entry = nullptr;
        /// Bottom-left corner of the block and its size, screen pixels.
        Vec2 bottomLeft{0.0f};
        Vec2 size{0.0f};
    };

    explicit LabelLayouts(FontLibrary& fonts) : fonts_(&fonts) {}

    /// Lays out free text (a field's contents, a 3D label) of `lineHeight` pixels.
    Entry& layout(const std::string& text, Vec4 color, float lineHeight, bool bold, bool markup,
                  float wrapWidth, TextAlign align);

    /// Ends a frame: layouts not used in the last few frames go; `release` hears of each one
    /// that had a texture, before it goes.
    void endFrame(const std::function<void(Entry& entry)>& release);
    /// Every layout goes; `release` hears of each one that had a texture.
    void clear(const std::function<void(Entry& entry)>& release);
    FontLibrary& fonts() { return *fonts_; }
    std::size_t size() const { return entries_.size(); }

  private:
    FontLibrary* fonts_;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
    std::uint64_t frame_ = 1;
};

}  // namespace engine
