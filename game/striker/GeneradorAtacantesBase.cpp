/*
 * Holds the mechanics of a shot, from placing the striker to letting the ball go. ColocaAtacante
 * makes the striker, ball and arrow and must have succeeded before Apunta runs, since that uses
 * cloneAtacante unchecked. Apunta, called once per held frame, stores the reversed aim in
 * posicionDisparo and the charge in tiempoDesdeCreacion; LanzaBola turns both into the ball's
 * velocity, then clears the charge and the hold on the ball.
 */
#include "game/striker/GeneradorAtacantesBase.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/PortableMath.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/SpriteRenderer.h"
#include "game/table/Ball.h"

namespace volandra {

float GeneradorAtacantesBase::GiroPorDeslizamiento(float deslizamiento, float diferenciaMaxima) {
    // Linear and unclamped: a slide of 0 gives −90°, half of diferenciaMaxima −45°, the whole of
    // it 0°, and the same distance the other way −180°. diferenciaMaxima must not be zero.
    return deslizamiento / diferenciaMaxima * 90.0f - 90.0f;
}

float GeneradorAtacantesBase::DeslizamientoPorGiro(float giro, float diferenciaMaxima) {
    // Inverse of GiroPorDeslizamiento: for −45° and a maximum of 0.2 it gives 45 / 90 × 0.2 = 0.1.
    return (giro + 90.0f) / 90.0f * diferenciaMaxima;
}

float GeneradorAtacantesBase::AnguloApuntado(float z, float zClick) const {
    return GiroPorDeslizamiento(z - zClick, diferenciaMaximaZRotacion);
}

engine::Vec3 GeneradorAtacantesBase::DireccionInversa(float giro) {
    // Degrees to radians. A turn of −90° yields about (1, 0, 0), the opposite of the −x shot, so
    // users of this vector negate it.
    const float r = giro * 2.0f * static_cast<float>(M_PI) / 360.0f;
    return {-engine::portable::sin(r), 0.0f, -engine::portable::cos(r)};
}

engine::Vec3 GeneradorAtacantesBase::VectorDisparo() const {
    const float T = tiempoCrecimientoFlecha;
    // Apunta caps the charge at T, so the fraction stays within 0 to 1; a T of zero means full
    // strength at once. With T = 2 and 0.5 s held, a −90° aim gives about (−0.25, 0, 0).
    const float fraccion = T > 0.0f ? tiempoDesdeCreacion / T : 1.0f;
    return -posicionDisparo * fraccion;
}

void GeneradorAtacantesBase::ColocaAtacante(engine::Vec3 posicion) {
    // Checked before anything is created, so a missing template leaves the current clones and
    // flags untouched rather than half a set.
    if (!atacante || !ball || !flecha) {
        log().error("GeneradorAtacantes: faltan las plantillas del atacante, la bola o la flecha");
        return;
    }
    engine::Scene& escena = scene();
    const engine::Quat giro = transform().rotation();
    cloneAtacante = &escena.instantiate(*atacante, posicion, giro, &transform());
    const engine::Vec3 s = cloneAtacante->transform().position();
    cloneBall = &escena.instantiate(*ball, {s.x - kSeparacionBola, posicionInicialYBola, s.z}, giro,
                                    &transform());
    cloneFlecha =
        &escena.instantiate(*flecha, {s.x, posicionInicialYFlecha, s.z}, giro, &transform());
    bolaPegadoCuerpo = true;
    // The arrow starts flat along its own z and grows while the shot charges.
    const engine::Vec3 escala = cloneFlecha->transform().localScale();
    cloneFlecha->transform().setLocalScale({escala.x, escala.y, 0.0f});
    cloneFlecha->setActive(false);
    // Kept so that LanzaBola can make the ball solid again.
    colisionadorBola = cloneBall->getComponent<engine::SphereCollider>();
    if (colisionadorBola)
        colisionadorBola->setTrigger(true);
    // A trigger would fall through the table: the held ball floats until it is shot.
    if (auto* cuerpo = cloneBall->getComponent<engine::Rigidbody>())
        cuerpo->setUseGravity(false);
}

bool GeneradorAtacantesBase::Apunta(float z, float zClick) {
    const float theta = AnguloApuntado(z, zClick);
    cloneAtacante->transform().setEulerAngles({0.0f, theta, 0.0f});

    posicionDisparo = DireccionInversa(theta);
    const engine::Vec3 s = cloneAtacante->transform().position();
    // Negating the reversed aim puts the ball and arrow kDistanciaDelante ahead along the shot, so
    // they circle the striker as it turns.
    const float delanteX = kDistanciaDelante * -posicionDisparo.x;
    const float delanteZ = kDistanciaDelante * -posicionDisparo.z;

    if (cloneFlecha) {
        // The arrow is turned half a turn from the striker, from its yaw as read back from its
        // orientation (in [0°, 360°)).
        const float psi = cloneAtacante->transform().eulerAngles().y;
        // A striker turn of −90° reads back as 270°, which puts the arrow at 90°.
        cloneFlecha->transform().setEulerAngles({0.0f, psi - 180.0f, 0.0f});
        cloneFlecha->transform().setPosition(
            {s.x + delanteX, posicionInicialYFlecha, s.z + delanteZ});
    }
    if (cloneBall)
        cloneBall->transform().setPosition({s.x + delanteX, posicionInicialYBola, s.z + delanteZ});

    const float dt = time().dt();
    const float T = tiempoCrecimientoFlecha;
    tiempoDesdeCreacion += dt;
    // Reached after the aim is updated, so a fully charged shot can still be steered while its
    // strength stays capped.
    if (tiempoDesdeCreacion >= T) {
        tiempoDesdeCreacion = T;
        return true;
    }
    if (cloneFlecha) {
        const engine::Vec3 escala = cloneFlecha->transform().localScale();
        // Growth is summed frame by frame and stops at full charge: with T = 1 the arrow gains
        // nearly 1.75 in z scale, slightly less because the completing frame returns earlier.
        cloneFlecha->transform().setLocalScale({escala.x, escala.y, escala.z + T * 1.75f * dt});
    }
    return false;
}

void GeneradorAtacantesBase::LanzaBola() {
    // The velocity has to be taken before the charge is zeroed below, or the ball would get a zero
    // vector for any positive T.
    if (cloneBall) {
        if (Ball* bola = cloneBall->getComponent<Ball>())
            bola->daleVelocidad(VectorDisparo());
    }
    tiempoDesdeCreacion = 0.0f;
    if (cloneFlecha) {
        scene().destroy(*cloneFlecha);
        // Cleared because Apunta and spriteFlecha test this pointer to tell whether an arrow
        // exists.
        cloneFlecha = nullptr;
    }
    bolaPegadoCuerpo = false;
    if (colisionadorBola)
        colisionadorBola->setTrigger(false);
    // Solid again, the ball feels gravity, which keeps a bounced ball on the table.
    if (cloneBall) {
        if (auto* cuerpo = cloneBall->getComponent<engine::Rigidbody>())
            cuerpo->setUseGravity(true);
    }
    // Stays shut until the derived class reopens it; GeneradorAtacantes does so when its next
    // striker is due.
    puedesHacerClick = false;
}

engine::SpriteRenderer* GeneradorAtacantesBase::spriteFlecha() const {
    return cloneFlecha ? cloneFlecha->getComponentInChildren<engine::SpriteRenderer>(true)
                       : nullptr;
}

}  // namespace volandra
