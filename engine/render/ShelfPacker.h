#pragma once
// Places rectangles in a page of fixed size, in shelves: rows of one height (rounded up to
// kStep pixels), filled from the left. A rectangle given back makes room only when its shelf
// holds none any more; the shelf is then filled again from its left. Labels come and go a few
// at a time (a clock's label every second), so the shelves that empty are the ones reused.

#include <optional>
#include <vector>

namespace engine {

class ShelfPacker {
  public:
    /// Shelf heights are multiples of this, so that labels of nearly one size share shelves.
    static constexpr int kStep = 4;

    struct Spot {
        int x = 0, y = 0;
        /// Which shelf holds it, to give it back.
        int shelf = 0;
    };

    ShelfPacker(int width, int height) : width_(width), height_(height) {}

    /// Room for `width` x `height` pixels, top-left corner from the page's top left; none when
    /// the page has no such room (or the rectangle is empty or larger than the page).
    std::optional<Spot> place(int width, int height);
    /// Gives back one rectangle placed on `shelf`.
    void release(int shelf);
    /// Rectangles placed and not given back.
    int live() const { return live_; }

  private:
    struct Shelf {
        int y, height, cursor, live;
    };
    int width_, height_;
    /// The top of the page's unshelved part.
    int bottom_ = 0;
    int live_ = 0;
    std::vector<Shelf> shelves_;
};

}  // namespace engine
