#pragma once
// The headless renderer: draws nothing, but has its overlay pass lay out what must answer as in
// the window (the rich-text labels that carry links, so that Text::linkAt works headless).

#include <memory>
#include <utility>

#include "engine/render/FontLibrary.h"
#include "engine/render/LabelLayouts.h"
#include "engine/render/OverlayPass.h"
#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
  public:
    /// `overlay` may be null: then nothing is laid out either.
    explicit NullRenderer(std::unique_ptr<OverlayPass> overlay = nullptr)
        : layouts_(fonts_), overlay_(std::move(overlay)) {}
    void render(Scene& scene) override {
        if (overlay_)
            overlay_->layOut(scene, layouts_);
        layouts_.endFrame(nullptr);
    }

  private:
    FontLibrary fonts_;
    LabelLayouts layouts_;
    std::unique_ptr<OverlayPass> overlay_;
};

}  // namespace engine
