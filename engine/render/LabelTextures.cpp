#include "engine/render/LabelTextures.h"

#include "engine/render/GlApi.h"

namespace engine {

std::uint32_t LabelTextures::textureFor(LabelLayouts::Entry& entry) {
    if (entry.texture)
        return entry.texture;
    if (entry.layout.runs.empty())
        return 0;
    int width = 0, height = 0;
    const std::vector<std::uint8_t> pixels = entry.layout.rasterize(*fonts_, width, height);
    if (pixels.empty())
        return 0;
    GLuint texture = 0;
    upload_.time([&] {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    });
    entry.texture = texture;
    ++uploads_;
    return texture;
}

void LabelTextures::release(std::uint32_t texture) {
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

}  // namespace engine
