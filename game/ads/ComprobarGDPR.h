#pragma once
// The consent gate of the main menu: while no consent answer is stored it sends the player to
// the consent screen "GDPR"; any stored answer lets the menu go on.

#include "engine/core/Component.h"

namespace volandra {

class ComprobarGDPR : public engine::Component {
  public:
    void start() override;
};

}  // namespace volandra
