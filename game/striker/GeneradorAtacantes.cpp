#include "game/striker/GeneradorAtacantes.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "game/table/Ball.h"

namespace volandra {

void GeneradorAtacantes::start() {
    numeroBolasOriginales = bolasMaximas;
    SituaJugador(DamePosicionArbitraria());
}

void GeneradorAtacantes::IniciaJuego() {
    nivelComenzado = true;
}

void GeneradorAtacantes::PonNumeroMaximoBolas(int nuevoNumero) {
    bolasMaximas = nuevoNumero;
}

void GeneradorAtacantes::RestableceNumeroDeBolas() {
    bolasMaximas = numeroBolasOriginales;
}

engine::Vec3 GeneradorAtacantes::DamePosicionArbitraria() {
    // x is drawn before z, so a seed replays the same spots.
    const float x = random().range(limiteXinferior, limiteXsuperior);
    const float z = random().range(limiteZinferior, limiteZsuperior);
    return {x, posicionInicialYJugador, z};
}

void GeneradorAtacantes::SituaJugador(engine::Vec3 posicion) {
    haHechoClickPrimero = false;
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
    // The attached ball passes through everything until it is shot.
    colisionadorBola = cloneBall->getComponent<engine::SphereCollider>();
    if (colisionadorBola)
        colisionadorBola->setTrigger(true);
}

engine::Vec3 GeneradorAtacantes::TrazaRayo() {
    engine::Scene& escena = scene();
    const engine::Camera* camara = engine::Camera::main(escena);
    if (!camara)
        return {0.0f, 0.0f, 0.0f};
    const engine::Vec2 puntero = escena.system<engine::Input>().mousePosition();
    const auto impacto = engine::Physics::raycastFromScreen(escena, *camara, puntero);
    if (!impacto)
        return {0.0f, 0.0f, 0.0f};
    return {std::clamp(impacto->point.x, limiteXinferior, limiteXsuperior), posicionInicialYJugador,
            std::clamp(impacto->point.z, limiteZinferior, limiteZsuperior)};
}

void GeneradorAtacantes::update() {
    if (!nivelComenzado || !puedesHacerClick)
        return;
    const engine::Input& entrada = scene().system<engine::Input>();

    if (entrada.getMouseButtonDown(0)) {
        if (cloneFlecha)
            cloneFlecha->setActive(true);
        const engine::Vec3 p = TrazaRayo();
        posicionZclick = p.z;
        posicionXclick = p.x;
        haHechoClickPrimero = true;
    }

    // The press frame is itself a held frame, so a release on the next frame carries one
    // frame of charge.
    if (entrada.getMouseButton(0) && haHechoClickPrimero && bolaPegadoCuerpo && cloneAtacante)
        Apunta();

    if (entrada.getMouseButtonUp(0) && haHechoClickPrimero && bolaPegadoCuerpo)
        Dispara();
}

void GeneradorAtacantes::Apunta() {
    const float z = TrazaRayo().z;
    // Not limited: a slide longer than diferenciaMaximaZRotacion turns past a quarter turn.
    const float theta = (z - posicionZclick) / diferenciaMaximaZRotacion * 90.0f - 90.0f;
    cloneAtacante->transform().setEulerAngles({0.0f, theta, 0.0f});

    const float r = theta * 2.0f * static_cast<float>(M_PI) / 360.0f;
    const engine::Vec3 s = cloneAtacante->transform().position();
    const float delanteX = kDistanciaDelante * std::sin(r);
    const float delanteZ = kDistanciaDelante * std::cos(r);
    posicionDisparo = {-std::sin(r), 0.0f, -std::cos(r)};

    if (cloneFlecha) {
        const float psi = cloneAtacante->transform().eulerAngles().y;
        cloneFlecha->transform().setEulerAngles({0.0f, psi - 180.0f, 0.0f});
        cloneFlecha->transform().setPosition(
            {s.x + delanteX, posicionInicialYFlecha, s.z + delanteZ});
    }
    if (cloneBall)
        cloneBall->transform().setPosition({s.x + delanteX, posicionInicialYBola, s.z + delanteZ});

    const float dt = time().dt();
    const float T = tiempoCrecimientoFlecha;
    tiempoDesdeCreacion += dt;
    if (tiempoDesdeCreacion >= T) {
        tiempoDesdeCreacion = T;
        if (cloneFlecha) {
            if (auto* sprite = cloneFlecha->getComponentInChildren<engine::SpriteRenderer>(true))
                sprite->color = kColorCargaCompleta;
        }
    } else if (cloneFlecha) {
        // The arrow grows along its own z to about 1.75 × T² at full charge; it does not grow
        // on the frame that reaches full charge.
        const engine::Vec3 escala = cloneFlecha->transform().localScale();
        cloneFlecha->transform().setLocalScale({escala.x, escala.y, escala.z + T * 1.75f * dt});
    }
}

void GeneradorAtacantes::Dispara() {
    engine::Scene& escena = scene();
    const float T = tiempoCrecimientoFlecha;
    // A charge time of zero or less counts every shot as fully charged rather than dividing
    // by it.
    const float fraccion = T > 0.0f ? tiempoDesdeCreacion / T : 1.0f;
    if (cloneBall) {
        if (Ball* bola = cloneBall->getComponent<Ball>())
            bola->daleVelocidad(-posicionDisparo * fraccion);
    }
    tiempoDesdeCreacion = 0.0f;
    if (cloneFlecha) {
        escena.destroy(*cloneFlecha);
        cloneFlecha = nullptr;
    }
    bolaPegadoCuerpo = false;
    if (colisionadorBola)
        colisionadorBola->setTrigger(false);
    puedesHacerClick = false;
    if (cloneAtacante) {
        if (auto* animador = cloneAtacante->getComponent<engine::Animator>())
            animador->setBool(kParametroDesaparece, true);
        escena.destroy(*cloneAtacante, kSegundosQuitarAtacante);
    }
    startRoutine(EsperaYCreaJugador());
}

engine::Routine GeneradorAtacantes::EsperaYCreaJugador() {
    co_await engine::seconds(kSegundosNuevoAtacante);
    puedesHacerClick = true;
    SituaJugador(DamePosicionArbitraria());
}

}  // namespace volandra
