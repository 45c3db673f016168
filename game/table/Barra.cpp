#include "game/table/Barra.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collision.h"
#include "game/core/PerfilDificultad.h"

namespace volandra {

void Barra::start() {
    // Only active objects are found: with several rods on easy, the first to start removes the
    // tagged figures and the others find none.
    const std::vector<engine::GameObject*> figuras =
        scene().findGameObjectsWithTag(kTagDesaparecer);
    const PerfilDificultad& perfil = perfilDificultadActual();
    if (perfil.figurasQuitables != FigurasQuitables::ComoEstan) {
        for (engine::GameObject* figura : figuras)
            figura->setActive(perfil.figurasQuitables == FigurasQuitables::Puestas);
    }
    velocidadBarra /= perfil.divisorVelocidad;
    velocidadInicialBarra = std::fabs(velocidadBarra);
}

void Barra::update() {
    const float dt = time().dt();
    transform().translate({0.0f, 0.0f, velocidadBarra * dt});
    contadorSegundos += dt;
    if (contadorSegundos >= static_cast<float>(segundosParaAumentarVelocidad)) {
        // Once the cap test fails it never passes again (only the sign changes from then on),
        // so the counter is left to run.
        if (std::fabs(velocidadBarra) <= multiplicadorMaximo * velocidadInicialBarra) {
            contadorSegundos = 0.0f;
            velocidadBarra *= multiplicadorBarraCadaXs;
        }
    }
}

void Barra::onCollisionEnter(const engine::Collision& collision) {
    if (collision.layerName == "ReboteMesa")
        velocidadBarra = -velocidadBarra;
}

}  // namespace volandra
