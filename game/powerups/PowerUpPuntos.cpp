/*
 * Settles the box's worth in its own start, before the lifetime begins, so that the label, the
 * trace and the score all use one number.
 */
#include "game/powerups/PowerUpPuntos.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/TextMesh.h"

namespace volandra {

void PowerUpPuntos::IniciaCaja() {
    const int tamano = static_cast<int>(puntosPowerUp.size());
    // An empty list has no index to draw, so it is handled apart and the label reads "+0".
    if (tamano == 0) {
        puntosAgregar = 0;
        log().warning("PowerUpPuntos: la lista puntosPowerUp esta vacia; la caja vale 0");
    } else {
        const int indice = random().index(tamano);
        log().info("indiice " + std::to_string(indice) + "  y tamano es" + std::to_string(tamano));
        puntosAgregar = puntosPowerUp[static_cast<std::size_t>(indice)];
    }
    textoComponente = gameObject().getComponentInChildren<engine::TextMesh>();
    if (textoComponente)
        textoComponente->text = "+" + std::to_string(puntosAgregar);
}

void PowerUpPuntos::AplicaEfecto() {
    SumaPuntos(puntosAgregar);
}

}  // namespace volandra
