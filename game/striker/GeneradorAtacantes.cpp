/*
 * Plays a match shot by shot: it places a striker, turns press, slide and release into a shot, and
 * brings the next striker from a routine. While the button is held, update casts the pointer onto
 * the table and passes its z to the inherited Apunta, which stores the aim and charge that Dispara
 * later hands to the ball. Touches count only once nivelComenzado is set, and puedesHacerClick
 * shuts them out between a shot and the next striker.
 */
#include "game/striker/GeneradorAtacantes.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"

namespace volandra {

void GeneradorAtacantes::start() {
    // Saved before play so that RestableceNumeroDeBolas can return to it after
    // PonNumeroMaximoBolas has overwritten bolasMaximas.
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
    // A touch already down is ignored until it is lifted and pressed again.
    haHechoClickPrimero = false;
    ColocaAtacante(posicion);
}

engine::Vec3 GeneradorAtacantes::TrazaRayo() {
    engine::Scene& escena = scene();
    const engine::Camera* camara = engine::Camera::main(escena);
    if (!camara)
        return {0.0f, 0.0f, 0.0f};
    const engine::Vec2 puntero = escena.system<engine::Input>().mousePosition();
    const auto impacto = engine::Physics::raycast(escena, camara->screenPointToRay(puntero));
    if (!impacto)
        return {0.0f, 0.0f, 0.0f};
    // Press and held points are clamped alike, so the slide between two hits never exceeds
    // limiteZsuperior - limiteZinferior, however far the pointer travels.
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
    if (entrada.getMouseButton(0) && haHechoClickPrimero && bolaPegadoCuerpo && cloneAtacante) {
        // The slide is measured from the press point, so on the press frame it is 0 and the
        // striker still faces −x.
        if (Apunta(TrazaRayo().z, posicionZclick)) {
            if (engine::SpriteRenderer* sprite = spriteFlecha())
                sprite->color = kColorCargaCompleta;
        }
    }

    // The pointer is not traced again for the shot, which takes the aim left by the last Apunta. A
    // button neither held nor just released means the press was lost, so the aim is called off
    // instead of fired.
    if (entrada.getMouseButtonUp(0) && haHechoClickPrimero && bolaPegadoCuerpo)
        Dispara();
    else if (haHechoClickPrimero && bolaPegadoCuerpo && !entrada.getMouseButton(0) &&
             !entrada.getMouseButtonUp(0))
        AnulaApuntado();
}

void GeneradorAtacantes::AnulaApuntado() {
    haHechoClickPrimero = false;
    tiempoDesdeCreacion = 0.0f;
    if (!cloneAtacante)
        return;
    // Back as the striker was placed: facing along −x, the ball at its feet, the arrow flat,
    // hidden and in its own colour.
    cloneAtacante->transform().setRotation(transform().rotation());
    const engine::Vec3 s = cloneAtacante->transform().position();
    if (cloneBall)
        cloneBall->transform().setPosition({s.x - kSeparacionBola, posicionInicialYBola, s.z});
    if (cloneFlecha) {
        cloneFlecha->transform().setRotation(transform().rotation());
        cloneFlecha->transform().setPosition({s.x, posicionInicialYFlecha, s.z});
        const engine::Vec3 escala = cloneFlecha->transform().localScale();
        // Apunta adds to the present length instead of deriving it from the charge, so a length
        // left here would carry over into the next aim.
        cloneFlecha->transform().setLocalScale({escala.x, escala.y, 0.0f});
        engine::SpriteRenderer* sprite = spriteFlecha();
        const engine::SpriteRenderer* original =
            flecha ? flecha->root().getComponentInChildren<engine::SpriteRenderer>(true) : nullptr;
        if (sprite && original)
            sprite->color = original->color;
        cloneFlecha->setActive(false);
    }
}

void GeneradorAtacantes::Dispara() {
    // Must come first: it reads the charge before emptying it, and it shuts puedesHacerClick,
    // which keeps update off the striker about to be destroyed.
    LanzaBola();
    ++disparos;
    if (cloneAtacante) {
        if (auto* animador = cloneAtacante->getComponent<engine::Animator>())
            animador->setBool(kParametroDesaparece, true);
        scene().destroy(*cloneAtacante, kSegundosQuitarAtacante);
    }
    startRoutine(EsperaYCreaJugador());
}

engine::Routine GeneradorAtacantes::EsperaYCreaJugador() {
    co_await engine::seconds(kSegundosNuevoAtacante);
    // Reopened in the same step that places the new striker; SituaJugador clears the old press, so
    // a finger already down cannot aim it.
    puedesHacerClick = true;
    SituaJugador(DamePosicionArbitraria());
}

}  // namespace volandra
