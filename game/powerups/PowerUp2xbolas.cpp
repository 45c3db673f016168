/*
 * Looks the spawner up once per hit and still adds the points when the scene has none.
 */
#include "game/powerups/PowerUp2xbolas.h"

#include "game/powerups/GeneradorPowerUps.h"

namespace volandra {

void PowerUp2xbolas::AplicaEfecto() {
    GeneradorPowerUps* spawner = generador();
    if (spawner)
        spawner->GeneraVariasBolas();
    SumaPuntos(puntosPowerUp);
    if (spawner)
        spawner->PonNumeroMaximoBolas(kBolasMaximas);
}

}  // namespace volandra
