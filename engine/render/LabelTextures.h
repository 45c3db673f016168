#pragma once
// The OpenGL textures of laid-out labels: a layout is rasterised and uploaded the first time it
// is drawn, kept in its LabelLayouts entry, and deleted when LabelLayouts drops the layout
// (release). Needs a current OpenGL context.
//
// Every label texture, and the plain one flat shapes without a texture are drawn with
// (makePlain), is of one kind: RGBA, bilinear, clamped, and neither side a power of two (a side
// that would be one gets a clear texel more). A software driver builds the fragment code of each
// draw for the kind of texture bound, powers of two being a kind of their own, so one kind spares
// it a build per kind on the first frame.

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
    /// A white texture of the labels' kind, for shapes that sample none; the caller deletes it
    /// (release).
    static std::uint32_t makePlain();
    /// The texture side that holds `pixels`: `pixels`, or one more when that is a power of two.
    static int textureSide(int pixels);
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
