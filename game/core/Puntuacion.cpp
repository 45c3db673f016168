#include "game/core/Puntuacion.h"

#include <cstdio>
#include <string>

#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/ui/Text.h"

namespace volandra {

namespace {

std::string posicionComoTexto(engine::Vec3 p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return buffer;
}

}  // namespace

engine::GameObject* CreaEtiquetaEmergente(engine::Scene& scene, const engine::Template* plantilla,
                                          DesplazamientoEtiqueta desplaza, int numero,
                                          bool registraPosicion) {
    engine::GameObject* canvas = scene.findWithTag("canvas");
    if (!plantilla || !canvas) {
        scene.log().warning(!plantilla ? "pop-up label skipped: no label template"
                                       : "pop-up label skipped: no object tagged canvas");
        return nullptr;
    }
    // The copy keeps its template's local pose under the overlay: a template placed at the
    // overlay's centre starts at the screen's centre.
    engine::GameObject& copia = scene.instantiate(*plantilla, &canvas->transform());
    const engine::Vec3 p = copia.transform().position();
    // Half the screen in whole pixels, as the offsets are fractions of it.
    const int w = scene.screen().width / 2;
    const int h = scene.screen().height / 2;
    const engine::Vec3 desplazamiento{static_cast<float>(w) * desplaza.x,
                                      static_cast<float>(h) * desplaza.y, 0.0f};
    copia.transform().setPosition(p + desplazamiento);
    if (registraPosicion)
        scene.log().info("posicion puntos" + posicionComoTexto(copia.transform().position()));
    if (auto* texto = copia.getComponentInChildren<engine::Text>(true))
        texto->text = "+" + std::to_string(numero);
    scene.destroy(copia, kVidaEtiqueta);
    return &copia;
}

void Puntuacion::start() {
    puntuacionTexto = gameObject().getComponentInChildren<engine::Text>(true);
    if (puntuacionTexto)
        puntuacionTexto->text = std::to_string(puntuacion);
}

void Puntuacion::onCopied(const engine::CopyMap& map) {
    puntuacionTexto = map(puntuacionTexto);
}

void Puntuacion::SumaPuntuacion(int puntos, bool seMuestra) {
    if (modeDemo || cerrada)
        return;
    puntuacion += puntos;
    // A keeper without a label still counts: the score reaches the end of the match all the same.
    if (puntuacionTexto)
        puntuacionTexto->text = std::to_string(puntuacion);
    if (seMuestra)
        CreaEtiquetaEmergente(scene(), puntuacionPantalla, kDesplazamientoPuntos, puntos, true);
}

}  // namespace volandra
