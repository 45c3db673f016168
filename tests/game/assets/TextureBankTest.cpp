#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/assets/TextureBank.h"

namespace volandra::assets {
namespace {

using engine::Vec2;
using engine::Vec4;

/// The match's table top: 1.33 x 0.70 world units, its field 6 cm in from the ends (the wall and
/// the goal's depth) and 2 cm from the sides (the wall).
const Vec2 kTablero{1.33f, 0.70f};
const Vec2 kMargen{0.06f, 0.02f};

/// The texel under the point (x, z) of the table top, world units from its middle.
Vec4 campoEn(const engine::Texture& t, float x, float z) {
    const int col =
        std::clamp(static_cast<int>((x / kTablero.x + 0.5f) * t.width()), 0, t.width() - 1);
    const int row =
        std::clamp(static_cast<int>((z / kTablero.y + 0.5f) * t.height()), 0, t.height() - 1);
    return t.texel(col, row);
}

bool tiza(Vec4 c) {
    return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
}
bool cesped(Vec4 c) {
    return c.g > c.r + 0.2f && c.g > c.b + 0.2f;
}
bool madera(Vec4 c) {
    return c.r > c.g && c.g > c.b && c.r < 0.6f;
}

/// How much the texture changes across its wrap-around seam (from its last column to its first,
/// and from its last row to its first) against the most it changes between any two neighbouring
/// texels inside: about 1 or less when it repeats without a seam.
float costura(const engine::Texture& t) {
    auto paso = [&](int x0, int y0, int x1, int y1) {
        return glm::length(t.texel(x0, y0) - t.texel(x1, y1));
    };
    float junta = 0.0f, dentro = 1e-6f;
    for (int y = 0; y < t.height(); ++y) {
        junta = std::max(junta, paso(t.width() - 1, y, 0, y));
        for (int x = 0; x + 1 < t.width(); ++x)
            dentro = std::max(dentro, paso(x, y, x + 1, y));
    }
    for (int x = 0; x < t.width(); ++x) {
        junta = std::max(junta, paso(x, t.height() - 1, x, 0));
        for (int y = 0; y + 1 < t.height(); ++y)
            dentro = std::max(dentro, paso(x, y, x, y + 1));
    }
    return junta / dentro;
}

TEST(TextureBank, EveryTextureIsSmallOpaqueWhiteMaterialAndPaintedOnce) {
    for (int i = 0; i < kNumeroTexturas; ++i) {
        const auto textura = static_cast<Textura>(i);
        SCOPED_TRACE(i);
        const engine::Material m = material(textura);
        ASSERT_TRUE(m.texture);
        EXPECT_LE(m.texture->width(), 512);
        EXPECT_LE(m.texture->height(), 512);
        EXPECT_EQ(m.color, Vec4(1.0f)) << "the colours are in the texture";
        EXPECT_EQ(material(textura).texture, m.texture) << "shared, not painted again";
        EXPECT_NE(pinta(textura), m.texture) << "pinta paints afresh";
    }
    const engine::Material campo = materialCampo(kTablero, kMargen);
    EXPECT_LE(campo.texture->width(), 512);
    EXPECT_EQ(materialCampo(kTablero, kMargen).texture, campo.texture);
    EXPECT_NE(materialCampo(kTablero, {0.1f, 0.1f}).texture, campo.texture);
}

TEST(TextureBank, PitchHasItsFieldStripesAndLinesInsideAWoodenFrame) {
    const engine::Material m = materialCampo(kTablero, kMargen);
    EXPECT_EQ(m.mapping, engine::TextureMapping::FromAbove);
    EXPECT_EQ(m.texture->wrap(), engine::Texture::Wrap::Clamp) << "its sides take its edges";
    EXPECT_FALSE(m.seeThrough());
    const engine::Texture& t = *m.texture;
    const Vec2 campo = 0.5f * kTablero - kMargen;  // half the field

    EXPECT_TRUE(tiza(campoEn(t, 0.0f, 0.0f))) << "the centre spot";
    EXPECT_TRUE(tiza(campoEn(t, 0.0f, campo.y * 0.5f))) << "the halfway line";
    // The outer lines, a twentieth of the field's width in from its edges: the touchline and
    // the goal line.
    const Vec2 lineas = campo - Vec2(0.05f * std::min(campo.x, campo.y));
    EXPECT_TRUE(tiza(campoEn(t, campo.x * 0.5f, lineas.y)));
    EXPECT_TRUE(tiza(campoEn(t, lineas.x, campo.y * 0.8f)));
    // Grass between the lines, mown in two shades along the length.
    const Vec4 a = campoEn(t, -campo.x + campo.x / 6.0f * 2.5f, campo.y * 0.85f);
    const Vec4 b = campoEn(t, -campo.x + campo.x / 6.0f * 3.5f, campo.y * 0.85f);
    EXPECT_TRUE(cesped(a));
    EXPECT_TRUE(cesped(b));
    EXPECT_GT(std::fabs(a.g - b.g), 0.05f);
    // The margin under the walls and behind the goal is the table's dark wood, on every edge.
    EXPECT_TRUE(madera(campoEn(t, 0.0f, 0.5f * kTablero.y - 0.005f)));
    EXPECT_TRUE(madera(campoEn(t, 0.0f, -0.5f * kTablero.y + 0.005f)));
    EXPECT_TRUE(madera(campoEn(t, 0.5f * kTablero.x - 0.02f, 0.0f)));
    EXPECT_TRUE(madera(campoEn(t, -0.5f * kTablero.x + 0.02f, 0.0f)));
}

TEST(TextureBank, NetIsNearlyClearBetweenItsStrands) {
    const engine::Material m = material(Textura::Red);
    EXPECT_EQ(m.mapping, engine::TextureMapping::FacesInWorldUnits);
    EXPECT_NEAR(m.repeatSize.x, 0.015f, 1e-6f) << "one cell of 1.5 cm a repeat";
    EXPECT_TRUE(m.seeThrough());
    const engine::Texture& t = *m.texture;
    EXPECT_LT(t.texel(t.width() / 2, t.height() / 2).a, 0.2f) << "a hole";
    EXPECT_GT(t.texel(0, t.height() / 2).a, 0.95f) << "a strand at the cell's edge";
    EXPECT_GT(t.texel(t.width() / 2, 0).a, 0.95f);
    EXPECT_LE(costura(t), 1.01f);
}

TEST(TextureBank, BallHasDarkPanelsRoundTheIcosahedronsCornersAndNoSeam) {
    const engine::Material m = material(Textura::Balon);
    EXPECT_EQ(m.mapping, engine::TextureMapping::MeshCoordinates);
    const engine::Texture& t = *m.texture;
    // (0, 1, 1.618) normalised, a panel's centre: u = 0, v = acos(0.526) / pi.
    const int fila = static_cast<int>(std::acos(1.0f / std::sqrt(1.0f + 1.618034f * 1.618034f)) /
                                      3.14159265f * t.height());
    EXPECT_LT(t.texel(0, fila).r, 0.2f);
    // The equator at +x lies between panels: white.
    EXPECT_GT(t.texel(t.width() / 4, t.height() / 2).r, 0.9f);
    // Round the equator the first and last columns meet.
    float peor = 0.0f;
    for (int y = 0; y < t.height(); ++y)
        peor = std::max(peor, glm::length(t.texel(0, y) - t.texel(t.width() - 1, y)));
    EXPECT_LT(peor, 0.15f);
}

TEST(TextureBank, WoodRepeatsWithoutASeam) {
    const engine::Material m = material(Textura::Madera);
    EXPECT_EQ(m.mapping, engine::TextureMapping::FacesInWorldUnits);
    EXPECT_EQ(m.texture->wrap(), engine::Texture::Wrap::Repeat);
    const engine::Texture& t = *m.texture;
    float claro = 0.0f, oscuro = 1.0f;
    for (int y = 0; y < t.height(); ++y) {
        claro = std::max(claro, t.texel(t.width() / 3, y).r);
        oscuro = std::min(oscuro, t.texel(t.width() / 3, y).r);
    }
    EXPECT_GT(claro - oscuro, 0.1f) << "it has a grain";
    EXPECT_LE(costura(t), 1.2f);
}

TEST(TextureBank, FloorIsLitUnderTheTableAndFadesIntoTheRoomAtItsEdges) {
    const engine::Material m = material(Textura::Suelo);
    EXPECT_EQ(m.mapping, engine::TextureMapping::FromAbove);
    EXPECT_EQ(m.texture->wrap(), engine::Texture::Wrap::Clamp) << "beyond it, its edges";
    const engine::Texture& t = *m.texture;
    const Vec4 sala(kColorSala, 1.0f);
    for (int i = 0; i < t.width(); i += 17) {
        EXPECT_LT(glm::length(t.texel(i, 0) - sala), 0.01f) << i;
        EXPECT_LT(glm::length(t.texel(t.width() - 1, i) - sala), 0.01f) << i;
    }
    // World units from the middle to a texel.
    auto en = [&](float x, float z) {
        const auto a = [](float w, int n) {
            return std::clamp(static_cast<int>((w / kLadoSuelo + 0.5f) * n), 0, n - 1);
        };
        return t.texel(a(x, t.width()), a(z, t.height()));
    };
    auto brillo = [](Vec4 c) { return c.r + c.g + c.b; };
    // Beside the table, in the pool of light: boards twice as bright as the room or more; under the
    // table its shadow.
    EXPECT_GT(brillo(en(1.1f, 0.6f)), 2.0f * brillo(sala));
    EXPECT_LT(brillo(en(0.0f, 0.0f)), 0.75f * brillo(en(1.1f, 0.6f)));
}

}  // namespace
}  // namespace volandra::assets
