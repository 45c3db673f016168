/*
 * Paces box production with one looping routine and times each effect with a routine of its own,
 * so a running effect never delays the attempts. CreaCaja checks that nothing is in play, then
 * that some template is allowed, and only then draws a kind and a spot. Boxes call back into this
 * object when they are hit. powerUpJugadoresRotadosActivo joins the two halves: RotaJugadores sets
 * it, sePuedeGenerar reads it and the countdown clears it.
 */
#include "game/powerups/GeneradorPowerUps.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Animator.h"
#include "game/powerups/TrazaPowerUps.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/Ball.h"
#include "game/table/Barra.h"

namespace volandra {

namespace {
const engine::Vec3 kEjeZ{0.0f, 0.0f, 1.0f};
}

void GeneradorPowerUps::start() {
    startRoutine(Start());
}

// The striker spawner needs no mapping, since Start looks it up in the scene before its first
// wait.
void GeneradorPowerUps::onCopied(const engine::CopyMap& map) {
    figurasARotar = map(figurasARotar);
    barra = map(barra);
    controlAnimacion = map(controlAnimacion);
}

engine::Routine GeneradorPowerUps::Start() {
    generadorAtacantesScript = scene().findObjectOfType<GeneradorAtacantes>();
    while (juegoActivo) {
        // Drawn anew for every attempt, and always counted from the end of the last one.
        const float espera = random().range(tiempoCrearCaja - rangoTiempoRandomCaja,
                                            tiempoCrearCaja + rangoTiempoRandomCaja);
        // With a centre of 10 and a spread of 1 the wait falls between 9 and 11 seconds. An
        // attempt that makes nothing is not retried early: it costs a whole new wait.
        co_await engine::seconds(espera);
        CreaCaja();
    }
}

// A null entry in the list is passed over like a barred one, so the draw in CreaCaja can
// dereference whatever this accepts.
bool GeneradorPowerUps::sePuedeGenerar(const engine::Template* plantilla) const {
    return plantilla && !(powerUpJugadoresRotadosActivo && plantilla->root().compareTag(kTagGiro));
}

void GeneradorPowerUps::CreaCaja() {
    // juegoActivo is tested again here because production may be turned off during the wait that
    // led to this attempt.
    if (!juegoActivo || transform().childCount() > 0) {
        log().info(kMensajeYaHayPowerUp);
        return;
    }
    // The redraw below ends only if some template may be drawn: with none, say so and wait
    // for the next attempt rather than draw forever.
    const int cuantas = static_cast<int>(tiposCajasDisponibles.size());
    if (std::none_of(tiposCajasDisponibles.begin(), tiposCajasDisponibles.end(),
                     [this](const engine::Template* p) { return sePuedeGenerar(p); })) {
        log().warning(kMensajeSinPlantilla);
        return;
    }
    // Drawing again after a refusal leaves the odds among the allowed entries as they were: with
    // three entries and one barred, the other two stay as likely as each other. A template listed
    // twice counts as two entries.
    int indice = random().index(cuantas);
    while (!sePuedeGenerar(tiposCajasDisponibles[static_cast<std::size_t>(indice)]))
        indice = random().index(cuantas);
    const engine::Template& plantilla = *tiposCajasDisponibles[static_cast<std::size_t>(indice)];

    // x before z, so that a seed replays the same spots.
    const float x = random().range(xMin, xMax);
    const float z = random().range(zMin, zMax);
    // The last argument makes the box a child of this object, which is what holds back further
    // attempts until it is gone.
    engine::GameObject& caja = scene().instantiate(plantilla, {x, posicionYOriginal, z},
                                                   transform().rotation(), &transform());
    TrazaPowerUp(scene(), "spawn", {{"box", caja.name()}, {"position", PosicionTraza(caja)}});
}

void GeneradorPowerUps::PonNumeroMaximoBolas(int nuevoNumero) {
    // Null before Start has run or when the scene has no striker spawner; the request is then
    // dropped.
    if (generadorAtacantesScript)
        generadorAtacantesScript->PonNumeroMaximoBolas(nuevoNumero);
}

void GeneradorPowerUps::RotaJugadores() {
    if (!figurasARotar) {
        log().error("GeneradorPowerUps: no hay figurasARotar que girar");
        return;
    }
    // Both are looked up at each call and kept in the members, because the countdown needs them
    // again to undo the freeze.
    controlAnimacion = figurasARotar->getComponent<engine::Animator>();
    barra = figurasARotar->getComponent<Barra>();
    // Switched off before the turn, so that neither the animation nor the rod's own script works
    // against the turned pose.
    if (controlAnimacion)
        controlAnimacion->setEnabled(false);
    if (barra)
        barra->setEnabled(false);
    figurasARotar->transform().rotateAround(kEjeZ, 90.0f);
    powerUpJugadoresRotadosActivo = true;
    TrazaPowerUp(scene(), "rotate",
                 {{"object", figurasARotar->name()}, {"seconds", tiempoVidaPowerUp}});
    startRoutine(CuentaAtrasJugadoresRotados());
}

engine::Routine GeneradorPowerUps::CuentaAtrasJugadoresRotados() {
    co_await engine::seconds(tiempoVidaPowerUp);
    // The exact opposite of the turn in RotaJugadores: a rod that stood at 10° goes to 100° and
    // comes back to 10°. Its components are switched on only once it is back.
    figurasARotar->transform().rotateAround(kEjeZ, -90.0f);
    if (controlAnimacion)
        controlAnimacion->setEnabled(true);
    if (barra)
        barra->setEnabled(true);
    powerUpJugadoresRotadosActivo = false;
    TrazaPowerUp(scene(), "unrotate", {{"object", figurasARotar->name()}});
}

// For example (0.3, 0.4) has length 0.5 and gives (0.6, 0, 0.8). The length test keeps a draw near
// (0, 0) from being divided by almost nothing.
engine::Vec3 GeneradorPowerUps::DireccionBola(float a, float b) {
    const engine::Vec3 direccion{a, 0.0f, b};
    const float longitud = glm::length(direccion);
    return longitud > kLongitudMinimaDireccion ? direccion / longitud : engine::Vec3{0.0f};
}

// Needs bola to be set; GeneraVariasBolas checks it before calling.
engine::GameObject* GeneradorPowerUps::GeneraBola(engine::SphereCollider*& colisionador) {
    engine::GameObject& copia = scene().instantiate(*bola, &transform());
    copia.transform().setPosition(posicionCentroCampo);
    colisionador = copia.getComponent<engine::SphereCollider>();
    // All three balls start at the same point. As triggers they can overlap there without pushing
    // each other away, until CuentaAtrasPowerUp2x makes them solid.
    if (colisionador)
        colisionador->setTrigger(true);
    // Drawn in two statements because C++ leaves the evaluation order of function arguments open;
    // this way a seed replays the same directions.
    const float a = random().range(-1.0f, 1.0f);
    const float b = random().range(-1.0f, 1.0f);
    if (Ball* pelota = copia.getComponent<Ball>())
        pelota->daleVelocidad(DireccionBola(a, b) * kFraccionVelocidadBolas);
    return &copia;
}

void GeneradorPowerUps::GeneraVariasBolas() {
    if (!bola) {
        log().error("GeneradorPowerUps: no hay plantilla de bola para las bolas extra");
        return;
    }
    bola1 = GeneraBola(collider1);
    bola2 = GeneraBola(collider2);
    bola3 = GeneraBola(collider3);
    TrazaPowerUp(
        scene(), "extra_balls",
        {{"position", {posicionCentroCampo.x, posicionCentroCampo.y, posicionCentroCampo.z}}});
    startRoutine(CuentaAtrasPowerUp2x());
}

engine::Routine GeneradorPowerUps::CuentaAtrasPowerUp2x() {
    // The three balls live far longer than this (a ball's lifetime is seconds, and a trigger
    // can neither score nor hit a box), so the colliders are still there.
    co_await engine::seconds(kSegundosBolasFantasma);
    // An entry is null when the ball was made without a SphereCollider.
    for (engine::SphereCollider* colisionador : {collider1, collider2, collider3}) {
        if (colisionador)
            colisionador->setTrigger(false);
    }
}

}  // namespace volandra
