#pragma once
// The headless renderer: draws nothing, but lays out the overlay's rich-text labels that carry
// links every frame, so that Text::linkAt answers as it does in the window.

#include "engine/render/FontLibrary.h"
#include "engine/render/LabelLayouts.h"
#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
  public:
    NullRenderer() : layouts_(fonts_) {}
    void render(Scene& scene) override;

  private:
    FontLibrary fonts_;
    LabelLayouts layouts_;
};

}  // namespace engine
