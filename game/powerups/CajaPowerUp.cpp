/*
 * Ends a box in one of two ways: the routine begun in start runs out, or a ball's contact cancels
 * that routine and takes over. The contact path is the same for all kinds of box, which supply
 * only their own start, reward and reported values through the virtual methods.
 */
#include "game/powerups/CajaPowerUp.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Collision.h"
#include "game/core/EfectoSonido.h"
#include "game/core/Puntuacion.h"
#include "game/powerups/GeneradorPowerUps.h"
#include "game/powerups/TrazaPowerUps.h"

namespace volandra {

void CajaPowerUp::start() {
    IniciaCaja();
    startRoutine(EsperaParaMorir());
}

engine::Routine CajaPowerUp::EsperaParaMorir() {
    co_await engine::seconds(tiempoVidaCajaPantalla);
    log().info(kMensajeMuere);
    TrazaPowerUp(scene(), "expire", {{"box", gameObject().name()}});
    scene().destroy(gameObject());
}

void CajaPowerUp::onCollisionEnter(const engine::Collision& collision) {
    if (golpeada_ || !collision.gameObject || collision.layerName != kCapaBola)
        return;
    // Set before anything else, so that another contact returns at the guard above and the reward
    // is given once.
    golpeada_ = true;
    // The lifetime ends here: a hit box never expires, even when its lifetime would run out
    // later in this frame.
    stopAllRoutines();
    engine::Scene& escena = scene();
    engine::GameObject& bola = *collision.gameObject;
    const engine::Transform* padreBola = bola.transform().parent();
    // Recorded ahead of the effect, so the "hit" line precedes any "rotate" or "extra_balls" line
    // the effect writes.
    TrazaPowerUp(escena, "hit",
                 {{"box", gameObject().name()},
                  {"ball", bola.name()},
                  {"ball_parent", padreBola ? padreBola->gameObject().name() : ""},
                  {"points", PuntosQueDa()},
                  {"seconds", SegundosQueDa()},
                  {"position", PosicionTraza(gameObject())}});

    AplicaEfecto();
    ReproduceEfecto(escena, sonido);
    if (explosion) {
        engine::GameObject& copia =
            escena.instantiate(*explosion, transform().position(), transform().rotation());
        escena.destroy(copia, kSegundosExplosion);
    }
    // Destroyed last, because the steps above still use the box's transform and the ball's name.
    escena.destroy(gameObject());
    escena.destroy(bola);
}

GeneradorPowerUps* CajaPowerUp::generador() const {
    return scene().findObjectOfType<GeneradorPowerUps>();
}

void CajaPowerUp::SumaPuntos(int puntos) const {
    if (Puntuacion* marcador = scene().findObjectOfType<Puntuacion>())
        marcador->SumaPuntuacion(puntos, true);
}

}  // namespace volandra
