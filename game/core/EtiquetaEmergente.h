#pragma once
// Marks a pop-up label ("+" and a number) while it is on screen, so that the next one finds it:
// a new label that would meet one still showing is stacked beneath it instead of drawn over it
// (a goal and a box together read "+100" and "+50", not "+1500").

#include "engine/core/Component.h"

namespace volandra {

class EtiquetaEmergente : public engine::Component {};

}  // namespace volandra
