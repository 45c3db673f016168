/*
 * Runs a ball from its launch to its removal. daleVelocidad sets the body moving and starts a
 * timed chain, CuentaYDestruye then UnSegundoParaMorir, that ends by destroying the object.
 * Meanwhile update turns the ball to match its motion, and collisions choose a sound or, on the
 * goal layer, call Gol, which rewards the player and destroys the ball early.
 */
#include "game/table/Ball.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "game/core/EfectoSonido.h"
#include "game/core/MotorJuegos.h"

namespace volandra {

void Ball::awake() {
    solidoRigido = getComponent<engine::Rigidbody>();
}

void Ball::start() {
    solidoRigido = getComponent<engine::Rigidbody>();
}

void Ball::update() {
    if (!solidoRigido)
        return;
    const engine::Vec3 v = solidoRigido->velocity();
    const float s = glm::length(v);
    velocidadActual = s;
    // Stops here at zero speed, since the direction is found by dividing by s.
    if (!(s > 0.0f))
        return;
    // The spin's rate does not depend on the speed: only the direction of motion sets its axis.
    const float dt = time().dt();
    // The axis is horizontal and at right angles to the motion. Moving along −x with a frame of
    // 0.02 s gives 400 × 0.02 = 8 degrees about z.
    const engine::Vec3 paso{v.z / s * velocidadAngular * dt, 0.0f,
                            -v.x / s * velocidadAngular * dt};
    solidoRigido->moveRotation(solidoRigido->rotation() * engine::eulerToRotation(paso));
}

void Ball::onCollisionEnter(const engine::Collision& collision) {
    // A ball at rest, or one moving exactly along z, makes no sound and scores nothing.
    if (!solidoRigido || solidoRigido->velocity().x == 0.0f)
        return;
    const std::string& capa = collision.layerName;
    // Layers not named here cause neither sound nor score.
    if (capa == "GolFavor") {
        Gol();
    } else if (capa == "Mesa" || capa == "ReboteMesa") {
        ReproduceEfectoAleatorio(scene(), sonidosMesa);
    } else if (capa == "Barras") {
        ReproduceEfectoAleatorio(scene(), sonidosFiguras);
    }
}

// Without a MotorJuegos no seconds or points are added, but the fireworks, the sound and the
// removal still happen.
void Ball::Gol() {
    engine::Scene& escena = scene();
    if (MotorJuegos* motor = escena.findObjectOfType<MotorJuegos>())
        motor->SumaSegundos();
    if (MotorJuegos* motor = escena.findObjectOfType<MotorJuegos>())
        motor->SumaPuntuacionGol();
    if (fuegoArtificial) {
        const engine::Vec3 p = transform().position();
        engine::GameObject& fuego = escena.instantiate(
            *fuegoArtificial, {p.x, kAlturaFuegoArtificial, p.z}, transform().rotation());
        escena.destroy(fuego, kSegundosFuegoArtificial);
    }
    ReproduceEfectoAleatorio(escena, sonidosGol);
    escena.destroy(gameObject());
}

// The length of direccion carries the shot's strength, so it is not normalised: (−0.5, 0, 0) with
// ballSpeed 1 rolls at half a unit per second.
void Ball::daleVelocidad(engine::Vec3 direccion) {
    if (solidoRigido)
        solidoRigido->setVelocity(engine::Vec3{direccion.x, 0.0f, direccion.z} * ballSpeed);
    startRoutine(CuentaYDestruye());
}

// Removal comes one second after tiempoVidaBola, 9 s after the launch with the default of 8,
// leaving that second for the vanishing animation.
engine::Routine Ball::CuentaYDestruye() {
    co_await engine::seconds(tiempoVidaBola);
    if (engine::Animator* animador = getComponent<engine::Animator>())
        animador->setBool(kParametroDesaparece, true);
    startRoutine(UnSegundoParaMorir());
}

engine::Routine Ball::UnSegundoParaMorir() {
    co_await engine::seconds(1.0);
    ReproduceEfecto(scene(), sonidoDestruyeBola);
    scene().destroy(gameObject());
}

}  // namespace volandra
