// A texture's wrong call where the checks for programmer errors are on (the sanitizer build): a
// texel read outside the picture stops the program.

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Assert.h"
#include "engine/render/Texture.h"

#if VOLANDRA_ASSERTS

namespace {

TEST(AssertDeath, ATexelOutsideTheTexture) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const engine::Texture texture("Dos", 2, 1, std::vector<std::uint8_t>(2 * 4, 255));
    EXPECT_EQ(texture.texel(1, 0).a, 1.0f) << "the last texel is in range";
    for (const auto& [x, y] :
         {std::pair{2, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        EXPECT_DEATH(texture.texel(x, y), "assertion failed: .*: a texel outside the texture");
    }
}

}  // namespace

#endif
