#include "engine/render/GlTextures.h"

#include <epoxy/gl.h>

#include <algorithm>

namespace engine {

namespace {

// From GL_EXT_texture_filter_anisotropic (core in OpenGL 4.6 under the same values); libepoxy's
// headers may not name them.
constexpr GLenum kTextureMaxAnisotropy = 0x84FE;
constexpr GLenum kMaxTextureMaxAnisotropy = 0x84FF;

}  // namespace

GlTextures::GlTextures() {
    // A table seen at a low angle is squeezed far more along its length than across it:
    // anisotropic filtering keeps its far lines sharp where plain mipmaps would blur them.
    if (epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic") ||
        epoxy_has_gl_extension("GL_ARB_texture_filter_anisotropic")) {
        GLfloat most = 1.0f;
        glGetFloatv(kMaxTextureMaxAnisotropy, &most);
        maxAnisotropy_ = std::clamp(most, 1.0f, 8.0f);
    }
}

GlTextures::~GlTextures() {
    for (auto& [id, copy] : copies_) {
        const GLuint name = copy.name;
        glDeleteTextures(1, &name);
    }
}

std::uint32_t GlTextures::nameFor(const TextureRef& texture) {
    if (!texture)
        return 0;
    auto found = copies_.find(texture->id());
    if (found != copies_.end())
        return found->second.name;
    GLuint name = 0;
    upload_.time([&] {
        glGenTextures(1, &name);
        glBindTexture(GL_TEXTURE_2D, name);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, texture->pixels().data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        const GLint wrap = texture->wrap() == Texture::Wrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        if (maxAnisotropy_ > 1.0f)
            glTexParameterf(GL_TEXTURE_2D, kTextureMaxAnisotropy, maxAnisotropy_);
    });
    copies_.emplace(texture->id(), Copy{texture, name});
    ++uploads_;
    return name;
}

void GlTextures::sweep() {
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.texture.expired()) {
            const GLuint name = it->second.name;
            glDeleteTextures(1, &name);
            it = copies_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
