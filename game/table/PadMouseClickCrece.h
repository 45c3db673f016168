#pragma once
// A touch pad that grows while the touch is held: every frame in which the primary pointer is
// held it sets its animator's "padCreciendo" to true, and on the frame it is lifted to false,
// every such pad in the scene at once. Its rectangle is kept for the scene's tuning and read by
// nothing. Pushes balls as every touch pad does (TouchPad).

#include "game/table/TouchPad.h"

namespace volandra {

class PadMouseClickCrece : public TouchPad {
  public:
    /// The animator parameter that plays the growing.
    static constexpr const char* kParametroCreciendo = "padCreciendo";

    void update() override;
};

}  // namespace volandra
