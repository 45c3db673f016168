#include "game/ads/CatalogoAnunciosCasa.h"

namespace volandra {

const std::string& CatalogoAnunciosCasa() {
    // Entries chosen by the player's interests are marked non_personalised = 0: a player who
    // asked for non-personalised adverts never sees them.
    static const std::string catalogo = R"(# Volandra house adverts
[ad]
title = Volandra Pro
text = No adverts, three new tables and a night stadium.
background = #1B5E20
foreground = #FFFFFF
url = https://volandra.example/pro
non_personalised = 1

[ad]
title = Weekly table challenge
text = Beat this week's score on Hard and climb the table.
background = #0D47A1
foreground = #FFEB3B
url = https://volandra.example/challenge
non_personalised = 1

[ad]
title = Striker skins for you
text = Picked from the kits you play with most.
background = #B71C1C
foreground = #FFFFFF
url = https://volandra.example/skins
non_personalised = 0

[ad]
title = Join the Volandra club
text = Tips, tables and tournaments near you.
background = #4A148C
foreground = #FFFFFF
url = https://volandra.example/club
non_personalised = 0
)";
    return catalogo;
}

}  // namespace volandra
