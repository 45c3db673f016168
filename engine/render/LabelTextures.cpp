#include "engine/render/LabelTextures.h"

#include "engine/render/GlApi.h"

#include <algorithm>
#include <vector>

#include "engine/render/GlState.h"

namespace engine {

namespace {

/// Makes a texture of the labels' kind, `width` x `height`, from `rgba` (rows from the top;
/// null leaves its texels unset), on the upload unit (GlState), so that the texture bound for
/// drawing stays bound.
std::uint32_t makeTexture(const std::uint8_t* rgba, int width, int height) {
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
    // A power of two shares no bit with the number below it: 64 & 63 is 0, so 64 gives 65, while
    // 100 & 99 is 96 and 100 stays. Zero comes back unchanged.
    return pixels > 0 && (pixels & (pixels - 1)) == 0 ? pixels + 1 : pixels;
}

std::uint32_t LabelTextures::makePlain() {
    const std::vector<std::uint8_t> white(3 * 3 * 4, 255);
    return makeTexture(white.data(), 3, 3);
}

void LabelTextures::deleteTexture(std::uint32_t texture) {
    const GLuint name = texture;
    glDeleteTextures(1, &name);
}

LabelTextures::~LabelTextures() {
    for (const Page& page : pages_) {
        if (page.texture)
            deleteTexture(page.texture);
    }
}

int LabelTextures::pages() const {
    return static_cast<int>(
        std::count_if(pages_.begin(), pages_.end(), [](const Page& p) { return p.texture != 0; }));
}

std::pair<int, ShelfPacker::Spot> LabelTextures::place(int width, int height) {
    int free = -1;
    for (int i = 0; i < static_cast<int>(pages_.size()); ++i) {
        Page& page = pages_[static_cast<std::size_t>(i)];
        if (!page.texture) {
            free = free < 0 ? i : free;
            continue;
        }
        if (auto spot = page.packer->place(width, height))
            return {i, *spot};
    }
    // A new page: a shared one, or one of the label's own size when it would not fit one.
    Page page;
    const bool own = width > kPageWidth || height > kPageHeight;
    page.width = own ? textureSide(width) : kPageWidth;
    page.height = own ? textureSide(height) : kPageHeight;
    page.packer = std::make_unique<ShelfPacker>(page.width, page.height);
    upload_.time([&] { page.texture = makeTexture(nullptr, page.width, page.height); });
    const ShelfPacker::Spot spot = *page.packer->place(width, height);
    if (free < 0) {
        free = static_cast<int>(pages_.size());
        pages_.push_back(std::move(page));
    } else {
        pages_[static_cast<std::size_t>(free)] = std::move(page);
    }
    return {free, spot};
}

std::uint32_t LabelTextures::textureFor(LabelLayouts::Entry& entry) {
    if (entry.texture)
        return entry.texture;
    if (entry.layout.runs.empty())
        return 0;
    int width = 0, height = 0;
    const std::vector<std::uint8_t> pixels = entry.layout.rasterize(*fonts_, width, height);
    if (pixels.empty())
        return 0;
    // The label's pixels inside a clear texel all round, written whole each time, so that
    // whatever the room held before never shows at the label's edge.
    const int paddedWidth = width + 2, paddedHeight = height + 2;
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(paddedWidth) * paddedHeight * 4);
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(
            pixels.begin() + static_cast<std::ptrdiff_t>(row * y), row,
            padded.begin() + static_cast<std::ptrdiff_t>(
                                 (static_cast<std::size_t>(paddedWidth) * (y + 1) + 1) * 4));
    // Named apart: a lambda may not capture a structured binding in every compiler we build
    // with (clang 14, the browser's).
    const std::pair<int, ShelfPacker::Spot> placed = place(paddedWidth, paddedHeight);
    const int index = placed.first;
    const ShelfPacker::Spot spot = placed.second;
    const Page& page = pages_[static_cast<std::size_t>(index)];
    upload_.time([&] {
        GlState::onUploadUnit([&] {
            glBindTexture(GL_TEXTURE_2D, page.texture);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glTexSubImage2D(GL_TEXTURE_2D, 0, spot.x, spot.y, paddedWidth, paddedHeight, GL_RGBA,
                            GL_UNSIGNED_BYTE, padded.data());
        });
    });
    entry.texture = page.texture;
    entry.page = index;
    entry.shelf = spot.shelf;
    const Vec2 pageSize(static_cast<float>(page.width), static_cast<float>(page.height));
    entry.uvOrigin =
        Vec2(static_cast<float>(spot.x + 1), static_cast<float>(spot.y + 1)) / pageSize;
    entry.uvExtent = Vec2(static_cast<float>(width), static_cast<float>(height)) / pageSize;
    ++uploads_;
    return entry.texture;
}

void LabelTextures::release(LabelLayouts::Entry& entry) {
    if (entry.page < 0 || entry.page >= static_cast<int>(pages_.size()))
        return;
    Page& page = pages_[static_cast<std::size_t>(entry.page)];
    if (page.texture && page.texture == entry.texture) {
        page.packer->release(entry.shelf);
        if (page.packer->live() == 0 && entry.page > 0) {
            deleteTexture(page.texture);
            page = Page{};
        }
    }
    entry.texture = 0;
    entry.page = entry.shelf = -1;
}

}  // namespace engine
