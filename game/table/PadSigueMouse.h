#pragma once
// A touch pad that follows the pointer over its rectangle of the table at a fixed height,
// every frame, whether or not the pointer is pressed: it stands on the table point under the
// pointer, clamped to the rectangle, and stays where it was while the pointer's ray meets
// nothing. Pushes balls as every touch pad does (TouchPad).

#include "game/table/TouchPad.h"

namespace volandra {

class PadSigueMouse : public TouchPad {
  public:
    void update() override;
};

}  // namespace volandra
