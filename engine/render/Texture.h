#pragma once
// A picture for meshes to wear, made in memory: width x height texels of 8-bit RGBA, row 0 at
// texture coordinate v = 0, in the same colour values as a material's colour (no gamma curve).
// A texture is immutable once made and shared by the materials that use it (TextureRef). The
// OpenGL renderer uploads it, with mipmaps, the first time a mesh wearing it is drawn and keeps
// the copy while the texture lives; the null renderer never looks at it. No image files ship
// with the game: it fills the pixels in code.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Texture {
  public:
    /// What lies beyond the texture's edges: the picture again, or its edge texels drawn out.
    enum class Wrap { Repeat, Clamp };

    /// Takes `rgba`: width * height * 4 bytes, row by row from row 0. Throws
    /// std::invalid_argument when a size is not positive or the bytes do not match it.
    Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
            Wrap wrap = Wrap::Repeat);

    const std::string& name() const { return name_; }
    int width() const { return width_; }
    int height() const { return height_; }
    Wrap wrap() const { return wrap_; }
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    /// Every texel's alpha is full: a material wearing it is opaque unless its colour is not.
    bool opaque() const { return opaque_; }
    /// The texel at column x in [0, width), row y in [0, height), as RGBA 0..1; another column
    /// or row is a bug.
    Vec4 texel(int x, int y) const;
    /// Different for every texture made in the process (never reused), so that a renderer can
    /// key its copies by it.
    std::uint64_t id() const { return id_; }

  private:
    std::string name_;
    int width_ = 0, height_ = 0;
    Wrap wrap_ = Wrap::Repeat;
    std::vector<std::uint8_t> pixels_;
    bool opaque_ = true;
    std::uint64_t id_ = 0;
};

using TextureRef = std::shared_ptr<const Texture>;

}  // namespace engine
