#pragma once
// The house adverts shipped with the game, in the house-ads catalogue format (see
// engine/services/HouseAds.h): the programs hand this text to the house-ads network.

#include <string>

namespace volandra {

/// The built-in catalogue text; entries marked non_personalised may serve every player.
const std::string& CatalogoAnunciosCasa();

}  // namespace volandra
