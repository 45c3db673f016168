#pragma once
// Marks a control of the match's overlay that the pop-up labels keep clear of: the pause button
// and the plates under the score and the clock. Where the screen's shape brings a label's place
// up against one (on a screen on its side the corners' controls, sized by the shorter side,
// reach further down the height than the labels' places expect), the label goes below it
// instead of under or over it.

#include "engine/core/Component.h"

namespace volandra {

class ZonaSinEtiquetas : public engine::Component {};

}  // namespace volandra
