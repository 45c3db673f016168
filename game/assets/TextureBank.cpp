#include "game/assets/TextureBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace volandra::assets {

namespace {

using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

constexpr float kPi = 3.14159265358979f;

/// An RGBA picture being painted: texel (x, y) takes the colour a painter gives for it.
class Canvas {
  public:
    Canvas(int width, int height)
        : width_(width), height_(height), rgba_(static_cast<std::size_t>(width) * height * 4) {}

    template <typename Painter>
    void paint(Painter&& painter) {
        std::uint8_t* out = rgba_.data();
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const Vec4 c = glm::clamp(painter(x, y), Vec4(0.0f), Vec4(1.0f));
                for (int k = 0; k < 4; ++k)
                    *out++ = static_cast<std::uint8_t>(c[k] * 255.0f + 0.5f);
            }
        }
    }

    engine::TextureRef finish(const char* name, engine::Texture::Wrap wrap) {
        return std::make_shared<const engine::Texture>(name, width_, height_, std::move(rgba_),
                                                       wrap);
    }

  private:
    int width_, height_;
    std::vector<std::uint8_t> rgba_;
};

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

/// 1 on a line of half width `halfWidth` at distance `d`, 0 away from it, its edge smoothed
/// over `blur` either way.
float onLine(float d, float halfWidth, float blur) {
    return 1.0f - smoothstep(halfWidth - blur, halfWidth + blur, d);
}

/// Distance to the outline of the rectangle centred at `c` with half extents `h`.
float rectOutline(Vec2 p, Vec2 c, Vec2 h) {
    const Vec2 d = glm::abs(p - c) - h;
    return std::fabs(glm::length(glm::max(d, Vec2(0.0f))) + std::min(std::max(d.x, d.y), 0.0f));
}

Vec4 opaque(Vec3 rgb) {
    return Vec4(rgb, 1.0f);
}

// --- Wood -----------------------------------------------------------------------------------

/// Wood grain at a point of a piece: rings across it, waving along it, and fine streaks.
/// `along` runs with the grain; the frequencies are per world unit.
struct Grain {
    float rings = 90.0f, wave = 11.0f, waveAcross = 30.0f, streakAlong = 3.0f,
          streakAcross = 170.0f;
};

Vec3 wood(float along, float across, float depth, Vec3 light, Vec3 dark, const Grain& g) {
    const float rings =
        across * g.rings + depth * 60.0f + std::sin(along * g.wave + across * g.waveAcross) * 1.8f;
    const float grain = 0.5f + 0.5f * std::sin(rings);
    const float streak = 0.5f + 0.5f * std::sin(along * g.streakAlong + across * g.streakAcross);
    return glm::mix(light, dark, grain * 0.45f + streak * 0.12f);
}

/// The walls' wood tile: kWoodTile world units along the grain (u) and across it (v). Every
/// frequency of its grain makes whole cycles over the tile, so that it repeats without a seam:
/// along it the wave and the streaks (11 and 3 a world unit, over 2 pi), across it two rings,
/// 60 a world unit, as they run up a wall's face (on a wall's narrow top they barely turn).
constexpr Vec2 kWoodTile{2.0f * kPi, 4.0f * kPi / 60.0f};

engine::TextureRef paintWood() {
    const Vec3 light{0.55f, 0.36f, 0.2f}, dark{0.1f, 0.1f, 0.1f};
    Grain g;
    g.rings = 60.0f;
    g.waveAcross = 0.0f;
    g.streakAcross = 0.0f;
    g.wave = 11.0f;
    g.streakAlong = 3.0f;
    constexpr int kWidth = 256, kHeight = 128;
    Canvas canvas(kWidth, kHeight);
    canvas.paint([&](int x, int y) {
        const float along = (static_cast<float>(x) + 0.5f) / kWidth * kWoodTile.x;
        const float across = (static_cast<float>(y) + 0.5f) / kHeight * kWoodTile.y;
        return opaque(wood(along, across, 0.0f, light, dark, g));
    });
    return canvas.finish("madera", engine::Texture::Wrap::Repeat);
}

// --- Floor ----------------------------------------------------------------------------------

/// A repeatable hash of two integers to [0, 1): each board's own tone and where its ends fall.
float hash01(int a, int b) {
    std::uint32_t h =
        static_cast<std::uint32_t>(a) * 0x9E3779B1u ^ static_cast<std::uint32_t>(b) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFFFu) / static_cast<float>(0x1000000u);
}

engine::TextureRef paintFloor() {
    // 256 texels over kLadoSuelo: 3 cm a texel, a few texels a board. Beyond the pool of light
    // the floor is the room's colour, so the coarse texels only show near the table.
    constexpr int kSize = 256;
    constexpr float kBoardWidth = 0.16f, kBoardLength = 1.2f;
    const Vec3 light{0.46f, 0.31f, 0.19f}, dark{0.25f, 0.15f, 0.09f};
    Grain g;
    g.rings = 40.0f;
    Canvas canvas(kSize, kSize);
    canvas.paint([&](int x, int y) {
        // World units from the floor's middle, x along the table's length.
        const Vec2 p =
            ((Vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) / float(kSize) - 0.5f) *
            kLadoSuelo;
        const int row = static_cast<int>(std::floor(p.y / kBoardWidth));
        const float shift = hash01(row, 7) * kBoardLength;
        const int column = static_cast<int>(std::floor((p.x + shift) / kBoardLength));
        const float tone = 0.8f + 0.35f * hash01(row, column);
        Vec3 board =
            wood(p.x, p.y - row * kBoardWidth, static_cast<float>(column), light, dark, g) * tone;
        // Dark joints between boards and at their ends.
        const float across = p.y / kBoardWidth - std::floor(p.y / kBoardWidth);
        const float along = (p.x + shift) / kBoardLength - std::floor((p.x + shift) / kBoardLength);
        const float joint = std::max(onLine(std::min(across, 1.0f - across), 0.04f, 0.08f),
                                     onLine(std::min(along, 1.0f - along), 0.006f, 0.012f));
        board = glm::mix(board, dark * 0.5f, joint * 0.6f);
        // The table's lamp: a soft pool round the middle, longer along the table, and the
        // table's own shadow under it.
        const Vec2 pool = p / Vec2(2.6f, 2.0f);
        const float lit = 1.0f - smoothstep(0.15f, 1.0f, glm::length(pool));
        const Vec2 underTable = glm::abs(p) - Vec2(0.62f, 0.3f);
        const float shade =
            1.0f - 0.6f * (1.0f - smoothstep(-0.05f, 0.35f, std::max(underTable.x, underTable.y)));
        return opaque(glm::mix(kColorSala, board * shade, lit));
    });
    return canvas.finish("suelo", engine::Texture::Wrap::Clamp);
}

// --- Ball -----------------------------------------------------------------------------------

/// How close `n` (unit) comes to the nearest of the twelve panel centres: the cosine of the
/// angle between them. The centres are an icosahedron's vertices, ± these six.
float panelCloseness(Vec3 n) {
    constexpr float phi = 1.618034f;
    static const std::array<Vec3, 6> centres = {
        glm::normalize(Vec3(0.0f, 1.0f, phi)), glm::normalize(Vec3(0.0f, 1.0f, -phi)),
        glm::normalize(Vec3(1.0f, phi, 0.0f)), glm::normalize(Vec3(-1.0f, phi, 0.0f)),
        glm::normalize(Vec3(phi, 0.0f, 1.0f)), glm::normalize(Vec3(-phi, 0.0f, 1.0f)),
    };
    float best = 0.0f;
    for (const Vec3& c : centres)
        best = std::max(best, std::fabs(glm::dot(n, c)));
    return best;
}

/// The sphere's direction at texture coordinates (u, v): u once round the equator from +z
/// towards +x, v from the top pole to the bottom one, as the sphere mesh lays them.
Vec3 sphereDirection(float u, float v) {
    const float around = 2.0f * kPi * u, polar = kPi * v;
    return {std::sin(around) * std::sin(polar), std::cos(polar),
            std::cos(around) * std::sin(polar)};
}

engine::TextureRef paintBall() {
    const Vec3 white{0.96f, 0.96f, 0.92f}, black{0.1f, 0.1f, 0.1f};
    constexpr int kWidth = 256, kHeight = 128;
    // Each texel's closeness to a panel, one row and one column more for the step to the next.
    constexpr int kStride = kWidth + 1;
    std::vector<float> closeness(static_cast<std::size_t>(kStride) * (kHeight + 1));
    for (int y = 0; y <= kHeight; ++y)
        for (int x = 0; x <= kWidth; ++x)
            closeness[static_cast<std::size_t>(y) * kStride + x] = panelCloseness(sphereDirection(
                (static_cast<float>(x) + 0.5f) / kWidth, (static_cast<float>(y) + 0.5f) / kHeight));
    auto at = [&](int x, int y) { return closeness[static_cast<std::size_t>(y) * kStride + x]; };
    Canvas canvas(kWidth, kHeight);
    canvas.paint([&](int x, int y) {
        const float best = at(x, y);
        // Smooth the panels' edges over about a texel: how much `best` changes across one.
        const float w =
            std::max(std::fabs(at(x + 1, y) - best) + std::fabs(at(x, y + 1) - best), 1e-4f);
        const float panel = smoothstep(0.935f - w, 0.935f + w, best);
        const float seam = onLine(std::fabs(best - 0.80f), 0.012f, w) * 0.35f;
        return opaque(glm::mix(glm::mix(white, black, panel), black, seam));
    });
    return canvas.finish("balon", engine::Texture::Wrap::Repeat);
}

// --- Net ------------------------------------------------------------------------------------

/// One cell of the net, kNetCell world units square, its strands along the cell's edges.
constexpr float kNetCell = 0.015f;

engine::TextureRef paintNet() {
    constexpr int kSize = 32;
    constexpr float kHoleAlpha = 0.15f;
    Canvas canvas(kSize, kSize);
    canvas.paint([&](int x, int y) {
        const Vec2 f =
            (Vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) / static_cast<float>(kSize);
        const Vec2 g = glm::abs(f - 0.5f);
        // Strands with soft shoulders a quarter of a cell wide: the net is only ever seen from
        // the far end of the table, a few pixels a cell, where thin hard strands would filter
        // away to a faint grey.
        const float strand = std::max(smoothstep(0.16f, 0.41f, g.x), smoothstep(0.16f, 0.41f, g.y));
        return Vec4(0.95f, 0.95f, 0.95f, glm::mix(kHoleAlpha, 1.0f, strand));
    });
    return canvas.finish("red", engine::Texture::Wrap::Repeat);
}

// --- Pitch ----------------------------------------------------------------------------------

/// Coverage of a texture by white lines, 0 to 1 a texel. Each line is drawn only over the
/// texels near it, keeping the larger coverage where two meet: the same as the coverage of the
/// nearest line everywhere, at a small part of the cost.
class Chalk {
  public:
    Chalk(int width, int height, Vec2 texel, Vec2 half)
        : width_(width),
          height_(height),
          texel_(texel),
          half_(half),
          cover_(static_cast<std::size_t>(width) * height, 0.0f) {}

    /// Applies `coverage(p)` over the texels whose centres lie in the box [lo, hi] (world units
    /// from the middle of the texture).
    template <typename Coverage>
    void over(Vec2 lo, Vec2 hi, Coverage&& coverage) {
        const int x0 = std::max(0, static_cast<int>(std::ceil((lo.x + half_.x) / texel_.x - 0.5f)));
        const int x1 =
            std::min(width_ - 1, static_cast<int>(std::floor((hi.x + half_.x) / texel_.x - 0.5f)));
        const int y0 = std::max(0, static_cast<int>(std::ceil((lo.y + half_.y) / texel_.y - 0.5f)));
        const int y1 =
            std::min(height_ - 1, static_cast<int>(std::floor((hi.y + half_.y) / texel_.y - 0.5f)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                float& c = cover_[static_cast<std::size_t>(y) * width_ + x];
                c = std::max(c, coverage(centre(x, y)));
            }
        }
    }

    Vec2 centre(int x, int y) const {
        return (Vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) * texel_ - half_;
    }
    float at(int x, int y) const { return cover_[static_cast<std::size_t>(y) * width_ + x]; }

  private:
    int width_, height_;
    Vec2 texel_, half_;
    std::vector<float> cover_;
};

/// Draws a football pitch's lines for a field of half size `field` (world units, x along its
/// length) centred in `chalk`, their edges smoothed over `blur`.
void drawPitchLines(Chalk& chalk, Vec2 field, float blur) {
    const float margin = std::min(field.x, field.y) * 0.05f;
    const Vec2 inner = field - Vec2(margin);
    const float line = std::min(field.x, field.y) * 0.014f;
    const float reach = line + blur;  // no coverage beyond this distance from a line's middle
    auto outline = [&](Vec2 c, Vec2 h) {
        auto cover = [&](Vec2 p) { return onLine(rectOutline(p, c, h), line, blur); };
        const Vec2 r(reach);
        chalk.over(c - h - r, Vec2(c.x + h.x, c.y - h.y) + r, cover);  // each side's band
        chalk.over(Vec2(c.x - h.x, c.y + h.y) - r, c + h + r, cover);
        chalk.over(c - h - r, Vec2(c.x - h.x, c.y + h.y) + r, cover);
        chalk.over(Vec2(c.x + h.x, c.y - h.y) - r, c + h + r, cover);
    };
    outline(Vec2(0.0f), inner);
    // The halfway line, from touchline to touchline.
    chalk.over({-reach, -inner.y}, {reach, inner.y}, [&](Vec2 p) {
        return std::fabs(p.y) < inner.y ? onLine(std::fabs(p.x), line, blur) : 0.0f;
    });
    const float circle = std::min(inner.y * 0.34f, inner.x * 0.3f);
    chalk.over(Vec2(-circle - reach), Vec2(circle + reach),
               [&](Vec2 p) { return onLine(std::fabs(glm::length(p) - circle), line, blur); });
    const Vec2 box{inner.x * 0.16f, inner.y * 0.62f};
    const Vec2 small{inner.x * 0.06f, inner.y * 0.32f};
    for (const float side : {-1.0f, 1.0f}) {
        outline(Vec2(side * (inner.x - box.x), 0.0f), box);
        outline(Vec2(side * (inner.x - small.x), 0.0f), small);
        // The penalty spot: a dot of the lines' width.
        const Vec2 spot(side * (inner.x - box.x * 1.4f), 0.0f);
        chalk.over(spot - Vec2(line + reach), spot + Vec2(line + reach),
                   [&](Vec2 p) { return onLine(glm::length(p - spot) - line, line, blur); });
    }
    // The centre spot, a little larger.
    chalk.over(Vec2(-2.4f * line), Vec2(2.4f * line),
               [&](Vec2 p) { return 1.0f - smoothstep(line * 1.6f, line * 2.4f, glm::length(p)); });
}

engine::TextureRef paintPitch(Vec2 size, Vec2 margin) {
    // Across the table (v) the texture meets the screen's width nearly texel for pixel; along
    // it the view squeezes the far half, so as many texels serve a longer side.
    constexpr int kWidth = 512, kHeight = 512;
    const Vec3 grass{0.12f, 0.5f, 0.18f}, mown{0.1f, 0.42f, 0.15f}, white{0.96f, 0.97f, 0.94f};
    const Vec3 light{0.36f, 0.22f, 0.12f}, dark{0.22f, 0.13f, 0.07f};
    const Vec2 half = 0.5f * size;
    const Vec2 field = glm::max(half - margin, Vec2(1e-3f));
    const Vec2 texel = size / Vec2(kWidth, kHeight);
    Chalk chalk(kWidth, kHeight, texel, half);
    drawPitchLines(chalk, field, 0.75f * std::max(texel.x, texel.y));
    // Mown stripes across the field's length, twelve of them.
    std::vector<Vec3> turf(kWidth);
    for (int x = 0; x < kWidth; ++x) {
        const float along = chalk.centre(x, 0).x;
        const int stripe =
            static_cast<int>(std::floor((along + field.x) / (2.0f * field.x) * 12.0f));
        turf[x] = stripe % 2 == 0 ? grass : mown;
    }
    // The frame's grain runs along the table's longest side, its rings across it.
    const bool alongX = size.x >= size.y;
    Canvas canvas(kWidth, kHeight);
    canvas.paint([&](int x, int y) {
        const Vec2 p = chalk.centre(x, y);
        if (!(std::fabs(p.x) < field.x && std::fabs(p.y) < field.y))
            return opaque(alongX ? wood(p.x, p.y, 0.0f, light, dark, Grain{})
                                 : wood(p.y, p.x, 0.0f, light, dark, Grain{}));
        return opaque(glm::mix(turf[x], white, chalk.at(x, y)));
    });
    return canvas.finish("campo", engine::Texture::Wrap::Clamp);
}

engine::Material whiteMaterial(engine::TextureRef texture, engine::TextureMapping mapping) {
    engine::Material m;
    m.color = Vec4(1.0f);
    m.texture = std::move(texture);
    m.mapping = mapping;
    return m;
}

}  // namespace

engine::TextureRef pinta(Textura textura) {
    switch (textura) {
        case Textura::Balon:
            return paintBall();
        case Textura::Red:
            return paintNet();
        case Textura::Madera:
            return paintWood();
        case Textura::Suelo:
            return paintFloor();
    }
    return nullptr;
}

engine::TextureRef pintaCampo(Vec2 tamano, Vec2 margen) {
    return paintPitch(tamano, margen);
}

engine::Material material(Textura textura) {
    static std::array<engine::TextureRef, kNumeroTexturas> painted;
    const auto index = static_cast<std::size_t>(textura);
    auto& slot = painted.at(index);
    if (!slot)
        slot = pinta(textura);
    switch (textura) {
        case Textura::Balon: {
            engine::Material m = whiteMaterial(slot, engine::TextureMapping::MeshCoordinates);
            m.specular = 0.45f;  // leather with a sheen
            m.shininess = 48.0f;
            return m;
        }
        case Textura::Red: {
            engine::Material m = whiteMaterial(slot, engine::TextureMapping::FacesInWorldUnits);
            m.repeatSize = Vec2(kNetCell);
            m.specular = 0.05f;
            return m;
        }
        case Textura::Madera: {
            engine::Material m = whiteMaterial(slot, engine::TextureMapping::FacesInWorldUnits);
            m.repeatSize = kWoodTile;
            m.specular = 0.18f;
            return m;
        }
        case Textura::Suelo: {
            engine::Material m = whiteMaterial(slot, engine::TextureMapping::FromAbove);
            m.specular = 0.08f;  // waxed boards, a dull sheen
            m.shininess = 12.0f;
            return m;
        }
    }
    return {};
}

engine::Material materialCampo(Vec2 tamano, Vec2 margen) {
    static std::map<std::pair<std::pair<float, float>, std::pair<float, float>>, engine::TextureRef>
        painted;
    auto& slot = painted[{{tamano.x, tamano.y}, {margen.x, margen.y}}];
    if (!slot)
        slot = paintPitch(tamano, margen);
    engine::Material m = whiteMaterial(slot, engine::TextureMapping::FromAbove);
    m.specular = 0.04f;  // cloth: barely a sheen
    return m;
}

}  // namespace volandra::assets
