#pragma once
// Volandra as the programs see it: every hook of engine::GameDescription filled by the game.

#include "engine/platform/GameDescription.h"

namespace volandra {

/// The game's description; cheap to make, holding no state of its own.
engine::GameDescription describeGame();

}  // namespace volandra
