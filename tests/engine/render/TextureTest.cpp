// Textures made in memory, and the materials that wear them.

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace enginetest {
namespace {

using engine::Texture;

// Textures are built from plain byte vectors of four bytes a texel, and the tests check their
// layout, size checks, opacity and ids. texels() writes each texel's index into its red byte, so a
// red value read back tells which texel was fetched, up to index 255, after which it wraps. Its
// alpha is 255 unless told otherwise, which makes a solid texture the default.
std::vector<std::uint8_t> texels(int count, std::uint8_t alpha = 255) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(count) * 4);
    for (int i = 0; i < count; ++i) {
        rgba[i * 4] = static_cast<std::uint8_t>(i);
        rgba[i * 4 + 1] = 20;
        rgba[i * 4 + 2] = 30;
        rgba[i * 4 + 3] = alpha;
    }
    return rgba;
}

TEST(Texture, KeepsItsTexelsRowByRowFromRowZero) {
    const Texture t("rows", 3, 2, texels(6));
    EXPECT_EQ(t.width(), 3);
    EXPECT_EQ(t.height(), 2);
    EXPECT_EQ(t.name(), "rows");
    // texel() gives channels from 0 to 1, so multiplying by 255 recovers the index stored in red.
    EXPECT_FLOAT_EQ(t.texel(0, 0).r * 255.0f, 0.0f);
    EXPECT_FLOAT_EQ(t.texel(2, 0).r * 255.0f, 2.0f);
    // Column 1 of row 1 in a texture 3 wide is texel 1 * 3 + 1 = 4.
    EXPECT_FLOAT_EQ(t.texel(1, 1).r * 255.0f, 4.0f);
    EXPECT_FLOAT_EQ(t.texel(1, 1).a, 1.0f);
}

TEST(Texture, RefusesSizesThatAreNotPositiveOrDoNotMatchItsBytes) {
    struct Case {
        int width, height;
        std::size_t bytes;
    };
    // A 2 x 2 texture needs 16 bytes, so 15 is too few and 20 too many. 0 x 2 with no bytes agrees
    // with its own product, so only the check for positive sizes can refuse it.
    for (const Case c :
         {Case{0, 2, 0}, Case{2, -1, 0}, Case{2, 2, 15}, Case{2, 2, 20}, Case{1, 1, 0}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " with " +
                     std::to_string(c.bytes) + " bytes");
        EXPECT_THROW(Texture("bad", c.width, c.height, std::vector<std::uint8_t>(c.bytes)),
                     std::invalid_argument);
    }
}

TEST(Texture, OneClearTexelMakesItsMaterialSeeThrough) {
    auto solid = std::make_shared<const Texture>("solid", 2, 2, texels(4));
    std::vector<std::uint8_t> rgba = texels(4);
    rgba[2 * 4 + 3] = 254;  // the third texel, barely clear
    auto clear = std::make_shared<const Texture>("clear", 2, 2, std::move(rgba));
    EXPECT_TRUE(solid->opaque());
    EXPECT_FALSE(clear->opaque());

    engine::Material m;
    EXPECT_FALSE(m.seeThrough());
    m.texture = solid;
    EXPECT_FALSE(m.seeThrough());
    // The texture is still the solid one, so the material's own alpha must be enough.
    m.color.a = 0.5f;  // a fading object
    EXPECT_TRUE(m.seeThrough());
    // Full alpha again, which leaves the texture as the only cause of the next result.
    m.color.a = 1.0f;
    m.texture = clear;
    EXPECT_TRUE(m.seeThrough());
}

TEST(Texture, EveryTextureHasAnIdOfItsOwn) {
    const Texture a("a", 1, 1, texels(1)), b("b", 1, 1, texels(1));
    EXPECT_NE(a.id(), b.id());
    auto made = std::make_unique<Texture>("c", 1, 1, texels(1));
    // Read before the assignment below destroys this texture. The next one has the same name, size
    // and texels, so an id drawn from the contents would repeat.
    const std::uint64_t first = made->id();
    made = std::make_unique<Texture>("c", 1, 1, texels(1));  // likely the same address
    EXPECT_NE(made->id(), first);
}

}  // namespace
}  // namespace enginetest
