/*
 * Adds the points even when there is no spawner or no rod to turn.
 */
#include "game/powerups/PowerUpJugadorRotado.h"

#include "game/powerups/GeneradorPowerUps.h"

namespace volandra {

void PowerUpJugadorRotado::AplicaEfecto() {
    if (GeneradorPowerUps* spawner = generador())
        spawner->RotaJugadores();
    SumaPuntos(puntosPowerUp);
}

}  // namespace volandra
