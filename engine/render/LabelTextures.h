#pragma once
// The OpenGL textures of laid-out labels: a layout is rasterised the first time it is drawn and
// its pixels put in a page shared by many labels (placed by a ShelfPacker, a clear texel round
// each, so that filtering never reaches a neighbour), and its room given back when LabelLayouts
// drops the layout (release). Labels in one page are drawn in one call with the shapes around
// them. A layout larger than a page gets a page of its own. Needs a current OpenGL context.
//
// Every page, and the plain texture flat shapes without a texture are drawn with (makePlain), is
// of one kind: RGBA, bilinear, clamped, and neither side a power of two. A software driver
// builds the fragment code of each draw for the kind of texture bound, powers of two being a
// kind of their own, so one kind spares it a build per kind on the first frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/DriverClock.h"
#include "engine/render/LabelLayouts.h"
#include "engine/render/ShelfPacker.h"

namespace engine {

class LabelTextures {
  public:
    /// A shared page's size, texels: wide enough for a line across a phone's screen, and small
    /// (2 MB), since a page is held whole from its first label on; a screen whose labels fill
    /// it takes a second page (a draw more).
    static constexpr int kPageWidth = 1023, kPageHeight = 511;

    explicit LabelTextures(FontLibrary& fonts) : fonts_(&fonts) {}
    /// Deletes every page.
    ~LabelTextures();
    LabelTextures(const LabelTextures&) = delete;
    LabelTextures& operator=(const LabelTextures&) = delete;

    /// The texture `entry`'s pixels lie in (rasterised and placed now if they lie nowhere yet),
    /// with the entry's uvOrigin and uvExtent set; 0 when it has no pixels (no fonts, or
    /// nothing but spaces).
    std::uint32_t textureFor(LabelLayouts::Entry& entry);
    /// Gives back `entry`'s room; a page left holding nothing but the first is deleted. Call only
    /// after the frame's last draw.
    void release(LabelLayouts::Entry& entry);
    /// A white texture of the labels' kind, for shapes that sample none; the caller deletes it
    /// (deleteTexture).
    static std::uint32_t makePlain();
    static void deleteTexture(std::uint32_t texture);
    /// The texture side that holds `pixels`: `pixels`, or one more when that is a power of two.
    static int textureSide(int pixels);
    /// Labels rasterised since the start, for the frame statistics.
    std::uint64_t uploads() const { return uploads_; }
    /// Pages held.
    int pages() const;
    /// CPU time spent in the driver's texture uploads.
    DriverClock& uploadClock() { return upload_; }

  private:
    struct Page {
        std::uint32_t texture = 0;
        int width = 0, height = 0;
        std::unique_ptr<ShelfPacker> packer;
    };
    /// A page with room for `width` x `height` texels: its index and the spot.
    std::pair<int, ShelfPacker::Spot> place(int width, int height);

    FontLibrary* fonts_;
    /// Pages by index; a deleted page leaves an empty slot (texture 0) for the next one.
    std::vector<Page> pages_;
    std::uint64_t uploads_ = 0;
    DriverClock upload_;
};

}  // namespace engine
