#pragma once
// A label of the overlay laid out where it shows: the renderer's text layouts (LabelLayouts) at
// the label's screen size and position. Placing a label also fills its Text::linkAreas in screen
// pixels, so that link lookups match the frame drawn.

#include <string>

#include "engine/render/LabelLayouts.h"

namespace engine {

class Text;

/// Lays `label` out, fills its linkAreas and returns where the block goes. `text` overrides the
/// label's own text when not null.
LabelLayouts::Placement placeLabel(LabelLayouts& layouts, Text& label,
                                   const std::string* text = nullptr);

}  // namespace engine
