#include "game/core/CuentaAtras.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Text.h"
#include "game/core/EfectoSonido.h"
#include "game/core/MotorJuegos.h"
#include "game/core/Puntuacion.h"

namespace volandra {

namespace {
const engine::Vec4 kRojo{1.0f, 0.0f, 0.0f, 1.0f};
const engine::Vec4 kBlanco{1.0f, 1.0f, 1.0f, 1.0f};
/// How much larger the label beats at each of the last five ticks, as a share of its size.
constexpr float kLatido = 0.35f;
/// The beat's sizes go in steps of this many pixels, so that its few sizes are laid out once
/// each rather than every frame.
constexpr float kPasoLatido = 6.0f;
}  // namespace

void CuentaAtras::start() {
    contadorTexto = gameObject().getComponentInChildren<engine::Text>(true);
    if (contadorTexto && tamanoTexto <= 0.0f)
        tamanoTexto = contadorTexto->fontSize;
    muestra();
}

void CuentaAtras::latido() {
    if (!contadorTexto || tamanoTexto <= 0.0f)
        return;
    float tamano = tamanoTexto;
    // Each of the last five seconds beats: large at its tick, back to size within the second.
    if (nivelComenzado && !nivelAcabado && segundosRestantes >= 1 && segundosRestantes <= 5) {
        const float resto = std::max(0.0f, 1.0f - unSegundo);
        tamano =
            std::round(tamanoTexto * (1.0f + kLatido * resto * resto) / kPasoLatido) * kPasoLatido;
    }
    contadorTexto->fontSize = tamano;
}

void CuentaAtras::onCopied(const engine::CopyMap& map) {
    contadorTexto = map(contadorTexto);
}

void CuentaAtras::muestra() {
    if (contadorTexto)
        contadorTexto->text = std::to_string(segundosRestantes);
}

void CuentaAtras::PonSegundosInicio(int segundos) {
    segundosRestantes = segundos;
    muestra();
}

void CuentaAtras::agregaSegundos(int segundos) {
    // The match is over (the clock goes with its frame): a late goal adds no time.
    if (nivelAcabado)
        return;
    segundosRestantes += segundos;
    if (!segundosPantalla)
        return;
    CreaEtiquetaEmergente(scene(), segundosPantalla, kDesplazamientoSegundos, segundos, false);
}

void CuentaAtras::update() {
    if (!nivelComenzado)
        return;
    if (!nivelAcabado) {
        unSegundo += time().dt();
        // A tick needs at least one whole second gathered; what passes beyond it is dropped,
        // so each shown second lasts one second plus the rest of the frame that completes it.
        if (std::floor(std::fmod(unSegundo, 60.0f)) >= 1.0f) {
            const int antes = segundosRestantes;
            segundosRestantes = antes - 1;
            unSegundo = 0.0f;
            const bool avisa = antes >= 2 && antes <= 6;
            if (avisa)
                ReproduceEfecto(scene(), sonidoTiempoAcabando);
            if (contadorTexto)
                contadorTexto->color = avisa ? kRojo : kBlanco;
        }
        muestra();
        latido();
    }
    if (segundosRestantes <= 0 && !nivelAcabado) {
        ReproduceEfecto(scene(), sonidoGameOver);
        nivelAcabado = true;
        if (auto* motor = scene().findObjectOfType<MotorJuegos>())
            motor->FinPartida();
        else
            log().warning("time is up but the scene has no match controller");
        scene().destroy(gameObject());
    }
}

}  // namespace volandra
