/*
 * Places rectangles in a page until it refuses one, then checks that they stay inside it, never
 * overlap and are counted in live(). A spot carries its shelf, and release() takes that shelf, not
 * the spot, so a shelf's room comes back only once everything on it has been released. Sizes that
 * cannot fit are refused without using up any room.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/ShelfPacker.h"

namespace enginetest {
namespace {

using engine::ShelfPacker;

struct Placed {
    ShelfPacker::Spot spot;
    int width, height;
};

// Edges that only touch do not overlap: a rectangle at x = 0 of width 50 and another at x = 50 are
// apart.
bool overlap(const Placed& a, const Placed& b) {
    return a.spot.x < b.spot.x + b.width && b.spot.x < a.spot.x + a.width &&
           a.spot.y < b.spot.y + b.height && b.spot.y < a.spot.y + a.height;
}

TEST(ShelfPacker, RectanglesOfMixedSizesFillThePageWithoutOverlapUntilItIsFull) {
    ShelfPacker packer(200, 100);
    const int sizes[][2] = {{50, 10}, {30, 12}, {90, 30}, {200, 9}, {7, 7}, {60, 11}, {45, 29}};
    std::vector<Placed> placed;
    for (int round = 0; round < 50; ++round) {
        const auto& size = sizes[round % 7];
        const auto spot = packer.place(size[0], size[1]);
        // Stops at the first refusal, though a smaller rectangle might still have fitted.
        if (!spot)
            break;
        const Placed p{*spot, size[0], size[1]};
        EXPECT_GE(p.spot.x, 0);
        EXPECT_GE(p.spot.y, 0);
        EXPECT_LE(p.spot.x + p.width, 200);
        EXPECT_LE(p.spot.y + p.height, 100);
        for (const Placed& other : placed)
            EXPECT_FALSE(overlap(p, other)) << round;
        placed.push_back(p);
    }
    EXPECT_GT(placed.size(), 8u);
    // Seven sizes in a row cover 7374 of the page's 20000 pixels, so three rows (22122) can never
    // fit and the loop has to break.
    EXPECT_LT(placed.size(), 50u) << "the page fills up";
    EXPECT_EQ(packer.live(), static_cast<int>(placed.size()));
}

TEST(ShelfPacker, AShelfEmptiedIsFilledAgainFromItsLeftAndOthersKeepTheirs) {
    ShelfPacker packer(100, 40);
    const auto a = *packer.place(60, 10);
    // 60 + 40 fills the shelf's width of 100 exactly.
    const auto b = *packer.place(40, 10);
    const auto c = *packer.place(50, 20);  // too tall to share their shelf
    EXPECT_EQ(a.shelf, b.shelf);
    EXPECT_NE(c.shelf, a.shelf);
    EXPECT_FALSE(packer.place(30, 10)) << "no shelf of its height has room, nor the page";
    packer.release(a.shelf);
    EXPECT_FALSE(packer.place(30, 10)) << "its shelf still holds the other";
    packer.release(b.shelf);
    const auto again = packer.place(30, 10);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->x, 0);
    EXPECT_EQ(again->y, a.y);
    // Three placed, two released, one placed again.
    EXPECT_EQ(packer.live(), 2);
}

TEST(ShelfPacker, RefusesWhatCannotLieInThePage) {
    ShelfPacker packer(100, 40);
    EXPECT_FALSE(packer.place(101, 10));
    EXPECT_FALSE(packer.place(10, 41));
    EXPECT_FALSE(packer.place(0, 10));
    // Also shows that the refusals above took nothing from the page.
    EXPECT_TRUE(packer.place(100, 40)) << "the whole page";
    EXPECT_FALSE(packer.place(1, 1));
}

}  // namespace
}  // namespace enginetest
