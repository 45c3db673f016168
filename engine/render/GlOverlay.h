#pragma once
// Draws the on-screen controls over the world, in overlay order (OverlayOrder.h), in pixels from
// the bottom left: images and buttons as rounded panels, sliders as a track with a fill and a
// knob, text fields as a box with their text and, while focused, a caret; labels as their
// rasterised layout. Placing a label also fills its link areas, so link lookups match the frame.

#include <string>

#include "engine/core/Math.h"

namespace engine {

class FlatBatch;
class LabelLayouts;
class LabelTextures;
class Scene;
class Text;
class Widget;

class GlOverlay {
  public:
    GlOverlay(FlatBatch& batch, LabelLayouts& layouts, LabelTextures& textures)
        : batch_(&batch), layouts_(&layouts), textures_(&textures) {}

    /// Draws every control of `scene` on a screen of `screenSize` pixels; returns how many.
    int draw(Scene& scene, Vec2 screenSize);

  private:
    void drawLabel(Text& label);
    void drawWidget(Scene& scene, Widget& widget);
    /// A line of text of `lineHeight` pixels, left-aligned from `left`, centred on `middleY`.
    void drawLine(const std::string& text, Vec4 color, float lineHeight, float left, float middleY);

    FlatBatch* batch_;
    LabelLayouts* layouts_;
    LabelTextures* textures_;
};

}  // namespace engine
