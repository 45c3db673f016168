#include "game/striker/BotJugador.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "game/scenes/Mesa.h"
#include "game/striker/GeneradorAtacantes.h"
#include "game/table/Ball.h"

namespace volandra {

namespace {

constexpr float kGradosPorRadian = 57.29577951308232f;

/// Screen point over the table point (x, table top, z), or nothing when it is off screen.
std::optional<engine::Vec2> puntoPantalla(engine::Scene& scene, float x, float z) {
    const engine::Camera* camara = engine::Camera::main(scene);
    if (!camara)
        return std::nullopt;
    const engine::Vec2 pantalla{static_cast<float>(scene.screen().width),
                                static_cast<float>(scene.screen().height)};
    const engine::Vec3 p = camara->worldToScreenPoint({x, Mesa::kAlturaMesa, z}, pantalla);
    if (p.z <= 0.0f || p.x < 0.0f || p.y < 0.0f || p.x > pantalla.x || p.y > pantalla.y)
        return std::nullopt;
    return engine::Vec2{p.x, p.y};
}

}  // namespace

BotJugador::BotJugador(std::uint64_t semilla) : semilla_(semilla) {}

void BotJugador::poll(engine::Input& input, engine::Scene& scene) {
    const std::uint64_t cargas = scene.sceneManager().loadCount();
    if (cargas != escenaCargada_) {
        // A new scene: nothing of the old one may be compared or touched any more.
        escenaCargada_ = cargas;
        fase_ = Fase::Esperando;
        atacante_ = nullptr;
        fuegosVistos_.clear();
        input.releasePointer();
    }
    cuentaGoles(scene);

    GeneradorAtacantes* generador = scene.findObjectOfType<GeneradorAtacantes>();
    if (!generador) {
        fase_ = Fase::Esperando;
        return;
    }

    switch (fase_) {
        case Fase::Esperando:
            if (generador->nivelComenzado && generador->puedesHacerClick &&
                generador->bolaPegadoCuerpo && generador->cloneAtacante &&
                generador->cloneAtacante != atacante_)
                empiezaTiro(input, scene, *generador);
            break;
        case Fase::Apuntando:
            // The press frame has run: slide to the aim.
            input.movePointer(puntoFinal_);
            fase_ = Fase::Cargando;
            break;
        case Fase::Cargando:
            if (generador->cloneAtacante != atacante_ || !generador->bolaPegadoCuerpo) {
                // The striker went without our shot (a scene change of plans): start over.
                input.releasePointer();
                fase_ = Fase::Esperando;
                break;
            }
            if (generador->tiempoDesdeCreacion >= generador->tiempoCrecimientoFlecha ||
                scene.time().time >= liberarEn_) {
                input.releasePointer();
                ++disparos_;
                fase_ = Fase::Esperando;
            }
            break;
    }
}

void BotJugador::cuentaGoles(engine::Scene& scene) {
    // A goal leaves fireworks on the table for a while: each new copy is one goal.
    const GeneradorAtacantes* generador = scene.findObjectOfType<GeneradorAtacantes>();
    if (!generador || !generador->ball)
        return;
    const Ball* plantillaBola = generador->ball->root().getComponent<Ball>();
    if (!plantillaBola || !plantillaBola->fuegoArtificial)
        return;
    const std::string& nombre = plantillaBola->fuegoArtificial->root().name();
    std::set<const engine::GameObject*> presentes;
    for (engine::GameObject* objeto : scene.objects()) {
        if (objeto->name() != nombre || objeto->inTemplate())
            continue;
        presentes.insert(objeto);
        if (!fuegosVistos_.count(objeto))
            ++goles_;
    }
    fuegosVistos_ = std::move(presentes);
}

void BotJugador::empiezaTiro(engine::Input& input, engine::Scene& scene,
                             GeneradorAtacantes& generador) {
    const engine::Vec3 atacante = generador.cloneAtacante->transform().position();
    // Aim at the middle of the goal: the shot goes along (sin θ, 0, cos θ).
    const float dx = Mesa::kXPorteria - atacante.x;
    const float dz = 0.0f - atacante.z;
    const float theta = std::atan2(dx, dz) * kGradosPorRadian;
    const float deslizamiento = (theta + 90.0f) / 90.0f * generador.diferenciaMaximaZRotacion;
    // Press and slide symmetrically about the middle so that both points stay inside the
    // player's area, where the spawner clamps the touch.
    const float zInicio = -deslizamiento / 2.0f;
    const float zFin = deslizamiento / 2.0f;
    const float x = generador.limiteXsuperior;
    const auto inicio = puntoPantalla(scene, x, zInicio);
    const auto fin = puntoPantalla(scene, x, zFin);
    if (!inicio || !fin)
        return;
    atacante_ = generador.cloneAtacante;
    puntoFinal_ = *fin;
    input.pressPointer(*inicio);
    // Full charge, with a frame's slack; the charge itself tells when it is full.
    liberarEn_ = scene.time().time + generador.tiempoCrecimientoFlecha + 0.5;
    fase_ = Fase::Apuntando;
}

}  // namespace volandra
