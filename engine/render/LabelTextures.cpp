#include "engine/render/LabelTextures.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <vector>

#include "engine/render/GlState.h"

namespace engine {

namespace {

/// Uploads `rgba` (`width` x `height`, rows from the top) as a texture of the labels' kind, on
/// the upload unit (GlState), so that the texture bound for drawing stays bound.
std::uint32_t upload(const std::uint8_t* rgba, int width, int height) {
    GLuint texture = 0;
    GlState::onUploadUnit([&] {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    });
    return texture;
}

}  // namespace

int LabelTextures::textureSide(int pixels) {
    return pixels > 0 && (pixels & (pixels - 1)) == 0 ? pixels + 1 : pixels;
}

std::uint32_t LabelTextures::makePlain() {
    const std::vector<std::uint8_t> white(3 * 3 * 4, 255);
    return upload(white.data(), 3, 3);
}

std::uint32_t LabelTextures::textureFor(LabelLayouts::Entry& entry) {
    if (entry.texture)
        return entry.texture;
    if (entry.layout.runs.empty())
        return 0;
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels = entry.layout.rasterize(*fonts_, width, height);
    if (pixels.empty())
        return 0;
    // The layout's pixels at the top left; the clear texels added lie right of and below them.
    const int textureWidth = textureSide(width), textureHeight = textureSide(height);
    if (textureWidth != width || textureHeight != height) {
        std::vector<std::uint8_t> padded(static_cast<std::size_t>(textureWidth) * textureHeight *
                                         4);
        const std::size_t row = static_cast<std::size_t>(width) * 4;
        for (int y = 0; y < height; ++y)
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(row * y), row,
                        padded.begin() + static_cast<std::ptrdiff_t>(
                                             static_cast<std::size_t>(textureWidth) * 4 * y));
        pixels = std::move(padded);
    }
    GLuint texture = 0;
    upload_.time([&] { texture = upload(pixels.data(), textureWidth, textureHeight); });
    entry.texture = texture;
    entry.uvExtent = Vec2(static_cast<float>(width) / static_cast<float>(textureWidth),
                          static_cast<float>(height) / static_cast<float>(textureHeight));
    ++uploads_;
    return texture;
}

void LabelTextures::release(std::uint32_t texture) {
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

}  // namespace engine
