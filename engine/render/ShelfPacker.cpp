#include "engine/render/ShelfPacker.h"

#include <algorithm>

namespace engine {

std::optional<ShelfPacker::Spot> ShelfPacker::place(int width, int height) {
    if (width <= 0 || height <= 0 || width > width_ || height > height_)
        return std::nullopt;
    const int rounded = (height + kStep - 1) / kStep * kStep;
    // The lowest shelf it fits on, of its own height or at most half as tall again, so that a
    // small label does not take a tall shelf's room.
    for (int i = 0; i < static_cast<int>(shelves_.size()); ++i) {
        Shelf& shelf = shelves_[static_cast<std::size_t>(i)];
        if (shelf.height < height || shelf.height > rounded + rounded / 2 ||
            shelf.cursor + width > width_)
            continue;
        const Spot spot{shelf.cursor, shelf.y, i};
        shelf.cursor += width;
        ++shelf.live;
        ++live_;
        return spot;
    }
    const int shelfHeight = std::min(rounded, height_ - bottom_);
    if (shelfHeight < height)
        return std::nullopt;
    shelves_.push_back({bottom_, shelfHeight, width, 1});
    bottom_ += shelfHeight;
    ++live_;
    return Spot{0, shelves_.back().y, static_cast<int>(shelves_.size()) - 1};
}

void ShelfPacker::release(int shelf) {
    Shelf& s = shelves_.at(static_cast<std::size_t>(shelf));
    if (s.live <= 0)
        return;
    --live_;
    if (--s.live == 0)
        s.cursor = 0;
}

}  // namespace engine
