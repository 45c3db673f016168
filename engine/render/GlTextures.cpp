#include "engine/render/GlTextures.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <vector>

#include "engine/render/GlState.h"

namespace engine {

namespace {

/// The next mipmap level of `rgba` (`width` x `height` texels): each texel the mean of the two
/// by two it covers (one row or column of them at an odd edge). Made here rather than by
/// glGenerateMipmap, which a software driver carries out by drawing, building the programs for
/// it on its first call: a cost of its own on the first frame that shows a texture.
std::vector<std::uint8_t> halve(const std::vector<std::uint8_t>& rgba, int width, int height,
                                int& halfWidth, int& halfHeight) {
    halfWidth = std::max(1, width / 2);
    halfHeight = std::max(1, height / 2);
    std::vector<std::uint8_t> half(static_cast<std::size_t>(halfWidth) * halfHeight * 4);
    auto at = [&](int x, int y, int k) {
        return static_cast<unsigned>(
            rgba[(static_cast<std::size_t>(std::min(y, height - 1)) * width +
                  std::min(x, width - 1)) *
                     4 +
                 k]);
    };
    for (int y = 0; y < halfHeight; ++y) {
        for (int x = 0; x < halfWidth; ++x) {
            for (int k = 0; k < 4; ++k) {
                const unsigned sum = at(2 * x, 2 * y, k) + at(2 * x + 1, 2 * y, k) +
                                     at(2 * x, 2 * y + 1, k) + at(2 * x + 1, 2 * y + 1, k);
                half[(static_cast<std::size_t>(y) * halfWidth + x) * 4 + k] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

/// The sampling of every mesh texture: trilinear over `maxLevel` + 1 levels, repeating.
void sampleAsMeshTexture(int maxLevel) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

GlTextures::~GlTextures() {
    for (auto& [id, copy] : copies_) {
        const GLuint name = copy.name;
        glDeleteTextures(1, &name);
    }
    if (plain_) {
        const GLuint name = plain_;
        glDeleteTextures(1, &name);
    }
}

std::uint32_t GlTextures::plainName() {
    if (plain_)
        return plain_;
    // Two by two and its one-texel level: a power of two with mipmaps, as the game's textures.
    const std::vector<std::uint8_t> white(2 * 2 * 4, 255);
    GLuint name = 0;
    upload_.time([&] {
        GlState::onUploadUnit([&] {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         white.data());
            glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         white.data());
            sampleAsMeshTexture(1);
        });
    });
    plain_ = name;
    return plain_;
}

std::uint32_t GlTextures::nameFor(const TextureRef& texture) {
    if (!texture)
        return 0;
    auto found = copies_.find(texture->id());
    if (found != copies_.end())
        return found->second.name;
    // Every level down to one texel, made before the driver is called.
    struct Level {
        int width, height;
        std::vector<std::uint8_t> rgba;
    };
    std::vector<Level> levels;
    for (int w = texture->width(), h = texture->height(); w > 1 || h > 1;) {
        const std::vector<std::uint8_t>& above =
            levels.empty() ? texture->pixels() : levels.back().rgba;
        Level next;
        next.rgba = halve(above, w, h, next.width, next.height);
        w = next.width;
        h = next.height;
        levels.push_back(std::move(next));
    }
    GLuint name = 0;
    upload_.time([&] {
        GlState::onUploadUnit([&] {
            glGenTextures(1, &name);
            glBindTexture(GL_TEXTURE_2D, name);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0,
                         GL_RGBA, GL_UNSIGNED_BYTE, texture->pixels().data());
            for (std::size_t i = 0; i < levels.size(); ++i)
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(i + 1), GL_RGBA8, levels[i].width,
                             levels[i].height, 0, GL_RGBA, GL_UNSIGNED_BYTE, levels[i].rgba.data());
            sampleAsMeshTexture(static_cast<int>(levels.size()));
        });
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
