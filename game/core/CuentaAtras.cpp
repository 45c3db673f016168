#include "game/core/CuentaAtras.h"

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
}  // namespace

void CuentaAtras::start() {
    contadorTexto = gameObject().getComponentInChildren<engine::Text>(true);
    muestra();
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
