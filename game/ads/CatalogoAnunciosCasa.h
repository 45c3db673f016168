#pragma once
// The house adverts shipped with the game, in the house-ads catalogue format (see
// HouseAdCatalogue.h): what the house adverts serve unless a setting names another catalogue.

#include <string>

namespace volandra {

/// The built-in catalogue text; entries marked non_personalised may serve every player.
const std::string& CatalogoAnunciosCasa();

}  // namespace volandra
