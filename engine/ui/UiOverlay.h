#pragma once
// The overlay pass of the user interface (engine/render/OverlayPass.h): draws the on-screen
// controls over the world, in overlay order (OverlayOrder.h), in pixels from the bottom left:
// images and buttons as rounded panels, sliders as a track with a fill and a knob, text fields
// as a box with their text and, while focused, a caret; labels as their rasterised layout.
// Placing a label also fills its link areas, so link lookups match the frame; without a window
// only the labels that carry links are laid out.

#include <string>

#include "engine/core/Math.h"
#include "engine/render/OverlayPass.h"

namespace engine {

class Text;
class Widget;

class UiOverlay : public OverlayPass {
  public:
    int draw(Scene& scene, Vec2 screenSize, OverlayTools& tools) override;
    void layOut(Scene& scene, LabelLayouts& layouts) override;

  private:
    void drawLabel(OverlayTools& tools, Text& label);
    void drawWidget(Scene& scene, OverlayTools& tools, Widget& widget);
    /// A line of text of `lineHeight` pixels, left-aligned from `left`, centred on `middleY`.
    void drawLine(OverlayTools& tools, const std::string& text, Vec4 color, float lineHeight,
                  float left, float middleY);
};

}  // namespace engine
