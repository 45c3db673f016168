#include "game/powerups/PowerUpSegundos.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/TextMesh.h"
#include "game/core/CuentaAtras.h"

namespace volandra {

void PowerUpSegundos::IniciaCaja() {
    textoComponente = gameObject().getComponentInChildren<engine::TextMesh>();
    if (textoComponente) {
        textoComponente->text = "+" + std::to_string(segundosAgregar) + "''";
        log().info("si hay componente texto");
    } else {
        log().info("No hay componente texto");
    }
}

void PowerUpSegundos::AplicaEfecto() {
    SumaPuntos(puntosPowerUp);
    // The clock removes itself when the time is up; a box hit after that adds no seconds.
    if (CuentaAtras* reloj = scene().findObjectOfType<CuentaAtras>())
        reloj->agregaSegundos(segundosAgregar);
}

}  // namespace volandra
