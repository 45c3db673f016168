// The scene's random source must replay a seed the same way in every build: the desktop's
// (libstdc++) and the browser's (libc++), whose own integer distributions draw differently.

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

#include "engine/core/Random.h"

namespace {

TEST(Random, ASeedDrawsTheSameIntegersInEveryBuild) {
    struct Case {
        int min, maxExclusive;
        std::array<int, 6> draws;
    };
    // Drawn in turn from one source seeded with 7.
    const Case cases[] = {
        {0, 6, {4, 5, 0, 5, 0, 0}},
        {-5, 5, {3, 4, -3, 2, 2, 0}},
        {0, 1000000007, {397445457, 308528718, 832168378, 304005166, 995261833, 993652735}},
        {-2147483647,
         2147483647,
         {1574288096, -998101594, 517808023, -891981000, -1961849898, -2003824312}},
        {3, 4, {3, 3, 3, 3, 3, 3}},
    };
    engine::Random random(7);
    for (const Case& c : cases) {
        for (int expected : c.draws)
            EXPECT_EQ(random.range(c.min, c.maxExclusive), expected)
                << "[" << c.min << ", " << c.maxExclusive << ")";
    }
    EXPECT_EQ(random.range(5, 5), 5) << "an empty range gives its start";
    EXPECT_EQ(random.index(0), 0);
}

#if defined(__GLIBCXX__)
// On the desktop the draws are libstdc++'s own, so the seeds of earlier runs replay unchanged.
TEST(Random, TheDesktopsDrawsAreThoseOfItsStandardLibrary) {
    engine::Random random(11);
    std::mt19937_64 generator(11);
    for (int i = 0; i < 20000; ++i) {
        const int min = i % 9 - 4;
        const int maxExclusive = min + 1 + (i % 3 == 0 ? i * 997 : i % 50);
        std::uniform_int_distribution<int> distribution(min, maxExclusive - 1);
        ASSERT_EQ(random.range(min, maxExclusive), distribution(generator)) << "draw " << i;
    }
}
#endif

}  // namespace
