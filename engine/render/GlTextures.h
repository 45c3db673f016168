#pragma once
// The OpenGL copies of the textures meshes wear, keyed by Texture::id: a texture is uploaded
// with mipmaps (made on the CPU) and trilinear filtering the first time it is asked for, and its
// copy deleted once no material holds the texture any more (looked at in sweep, once a frame).
// Needs a current OpenGL context to make, use and destroy.
//
// Every copy, and the plain texture that untextured meshes are drawn with, is sampled the same
// way (trilinear, repeating; a clamped texture is clamped by the lit shader): a software driver
// builds the fragment code of each draw for the kind of texture bound, so that one kind for every
// mesh spares it a build per kind on the first frame (each tens of milliseconds when its shader
// cache is cold).

#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/render/DriverClock.h"
#include "engine/render/Texture.h"

namespace engine {

class GlTextures {
  public:
    GlTextures() = default;
    ~GlTextures();
    GlTextures(const GlTextures&) = delete;
    GlTextures& operator=(const GlTextures&) = delete;

    /// The OpenGL name of `texture`'s copy, uploaded now when it has none.
    std::uint32_t nameFor(const TextureRef& texture);
    /// A white texture of the same kind as every copy, made on the first call, for the meshes
    /// that wear no texture.
    std::uint32_t plainName();
    /// Deletes the copies of textures that no longer exist.
    void sweep();
    /// Copies held.
    std::size_t size() const { return copies_.size(); }
    /// Textures uploaded since the start, for the frame statistics.
    std::uint64_t uploads() const { return uploads_; }
    /// CPU time spent in the driver's uploads.
    DriverClock& uploadClock() { return upload_; }

  private:
    struct Copy {
        std::weak_ptr<const Texture> texture;
        std::uint32_t name = 0;
    };
    std::unordered_map<std::uint64_t, Copy> copies_;
    std::uint32_t plain_ = 0;
    std::uint64_t uploads_ = 0;
    DriverClock upload_;
};

}  // namespace engine
