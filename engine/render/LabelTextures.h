#pragma once
// The OpenGL textures of laid-out labels: a layout is rasterised and uploaded the first time it
// is drawn, kept in its LabelLayouts entry, and deleted when LabelLayouts drops the layout
// (release). Needs a current OpenGL context.

#include <cstdint>

#include "engine/render/DriverClock.h"
#include "engine/render/LabelLayouts.h"

namespace engine {

class LabelTextures {
  public:
    explicit LabelTextures(FontLibrary& fonts) : fonts_(&fonts) {}

    /// The texture of `entry` (made now if it has none), or 0 when it has no pixels (no fonts,
    /// or nothing but spaces).
    std::uint32_t textureFor(LabelLayouts::Entry& entry);
    /// Deletes a texture made here.
    static void release(std::uint32_t texture);
    /// Textures made since the start, for the frame statistics.
    std::uint64_t uploads() const { return uploads_; }
    /// CPU time spent in the driver's texture uploads.
    DriverClock& uploadClock() { return upload_; }

  private:
    FontLibrary* fonts_;
    std::uint64_t uploads_ = 0;
    DriverClock upload_;
};

}  // namespace engine
