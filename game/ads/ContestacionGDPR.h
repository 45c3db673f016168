#pragma once
// The consent screen's two answers, bound to its buttons: each stores its answer, logs the
// answer read back and returns to the main menu, whose gate then lets the player through.

#include "engine/core/Component.h"

namespace volandra {

class ContestacionGDPR : public engine::Component {
  public:
    /// Stores 1: adverts may be personalised.
    void SeleccionaAnunciosPersonalizados();
    /// Stores 2: adverts are requested as non-personalised.
    void SeleccionaAnunciosNOPersonalizados();

  private:
    void contesta(std::int32_t respuesta);
};

}  // namespace volandra
