#pragma once
// Volandra as the programs see it: every hook of engine::GameDescription filled by the game.

#include "engine/platform/GameDescription.h"

#include <cstdint>

namespace volandra {

/// The version of the game's play: bumped with every change that makes the same input play a
/// match differently (the rules, the physics, the table), so that an older replay is refused
/// rather than played into another result.
inline constexpr std::uint32_t kVersionSimulacion = 1;
/// The longest match a replay may hold, seconds: every goal adds time to the clock and a pause
/// stops it, so the rules set no hard end; an hour is more than any match played.
inline constexpr double kPartidaMasLarga = 3600.0;

/// The game's description; cheap to make, holding no state of its own.
engine::GameDescription describeGame();

}  // namespace volandra
