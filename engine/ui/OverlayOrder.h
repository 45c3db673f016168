#pragma once
// The order in which the overlay's controls lie, bottom first: canvases by sortingOrder (ties in
// creation order), and within a canvas its objects depth first, so that a later object lies
// above an earlier one. The renderer draws in this order and the pointer hits the last match.

#include <vector>

namespace engine {

class Scene;
class Widget;

/// Every enabled widget on an active object under an enabled canvas, bottom first.
std::vector<Widget*> overlayDrawOrder(const Scene& scene);

}  // namespace engine
