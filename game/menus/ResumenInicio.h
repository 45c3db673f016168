#pragma once
// The main menu's line for a returning player: the best score on the device and, once a match
// has ended in this run of the game, its score. Empty for a player who has never scored.

#include <string>

#include "engine/core/Component.h"

namespace engine {
class Text;
}

namespace volandra {

class ResumenInicio : public engine::Component {
  public:
    /// The label it writes; the first label on this object, found before the first frame.
    engine::Text* etiqueta = nullptr;

    void start() override;

    /// The line for a best score of `mejor` and, when `ultima` is above 0, a last match's score.
    static std::string Texto(int mejor, int ultima);
};

}  // namespace volandra
