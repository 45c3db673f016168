/*
 * Checks and stores a picture's texels, notes once whether all of them are opaque, and gives each
 * texture a number of its own.
 */
#include "engine/render/Texture.h"

#include <atomic>
#include <stdexcept>

#include "engine/core/Assert.h"

namespace engine {

namespace {

std::uint64_t nextTextureId() {
    // Starts at 1, so 0 is never handed out first; relaxed order is enough because only uniqueness
    // matters, even across threads.
    static std::atomic<std::uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, Wrap wrap)
    : name_(std::move(name)),
      width_(width),
      height_(height),
      wrap_(wrap),
      pixels_(std::move(rgba)),
      id_(nextTextureId()) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("texture " + name_ + ": size " + std::to_string(width) + "x" +
                                    std::to_string(height) + " is not positive");
    // Widened before multiplying, so that large sizes do not overflow int. The member is measured
    // because the parameter has been moved from.
    if (pixels_.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        throw std::invalid_argument("texture " + name_ + ": " + std::to_string(pixels_.size()) +
                                    " bytes for " + std::to_string(width) + "x" +
                                    std::to_string(height) + " RGBA texels");
    // Visits the alpha bytes, 3, 7, 11 and so on, and stops at the first that is not 255.
    for (std::size_t i = 3; i < pixels_.size() && opaque_; i += 4)
        opaque_ = pixels_[i] == 255;
}

Vec4 Texture::texel(int x, int y) const {
    VOLANDRA_ASSERT(x >= 0 && x < width_ && y >= 0 && y < height_, "a texel outside the texture");
    // In a texture 4 wide, column 1 of row 2 starts at byte (2 * 4 + 1) * 4 = 36.
    const std::size_t at = (static_cast<std::size_t>(y) * width_ + x) * 4;
    return Vec4(pixels_[at], pixels_[at + 1], pixels_[at + 2], pixels_[at + 3]) / 255.0f;
}

}  // namespace engine
