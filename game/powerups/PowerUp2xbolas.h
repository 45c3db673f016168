#pragma once
// The extra-balls box: puts three extra balls in play through the spawner, adds a fixed number
// of points (with the score's pop-up) and raises the striker spawner's ball allowance to 10.

#include "game/powerups/CajaPowerUp.h"

namespace volandra {

class PowerUp2xbolas : public CajaPowerUp {
  public:
    /// Points added at the hit.
    int puntosPowerUp = 50;

    /// The ball allowance the box sets.
    static constexpr int kBolasMaximas = 10;

    PowerUp2xbolas() = default;
    PowerUp2xbolas(const PowerUp2xbolas&) = default;

    int PuntosQueDa() const override { return puntosPowerUp; }

  protected:
    void AplicaEfecto() override;
};

}  // namespace volandra
