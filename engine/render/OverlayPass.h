#pragma once
// What a renderer draws over the world: the user interface's controls. The ui area sits above
// render and implements this, so that the renderer knows no control; a program hands its
// renderer the pass it wants (engine::UiOverlay), and without one nothing is drawn over the
// world.

#include "engine/core/Math.h"

namespace engine {

class FlatBatch;
class LabelLayouts;
class LabelTextures;
class Scene;

/// The renderer's drawing tools, lent to the pass for one frame, in pixels from the bottom left.
struct OverlayTools {
    FlatBatch& batch;
    LabelLayouts& layouts;
    LabelTextures& textures;
};

class OverlayPass {
  public:
    virtual ~OverlayPass() = default;
    /// Draws the controls of `scene` on a screen of `screenSize` pixels; returns how many.
    virtual int draw(Scene& scene, Vec2 screenSize, OverlayTools& tools) = 0;
    /// Without a window: draws nothing, but lays out what must answer as if it had been drawn
    /// (the rich-text labels' link areas).
    virtual void layOut(Scene& scene, LabelLayouts& layouts) = 0;
};

}  // namespace engine
