#include "game/core/Puntuacion.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/CopyMap.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/ui/Text.h"
#include "game/core/EtiquetaEmergente.h"

namespace volandra {

namespace {

std::string posicionComoTexto(engine::Vec3 p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return buffer;
}

/// Whether two labels' boxes on screen meet.
bool seTocan(const engine::Text& a, const engine::Text& b) {
    const engine::Vec3 ea = a.transform().lossyScale(), eb = b.transform().lossyScale();
    const engine::Vec2 a0 = a.bottomLeft(), a1 = a0 + a.size * engine::Vec2(ea.x, ea.y);
    const engine::Vec2 b0 = b.bottomLeft(), b1 = b0 + b.size * engine::Vec2(eb.x, eb.y);
    return a0.x < b1.x && b0.x < a1.x && a0.y < b1.y && b0.y < a1.y;
}

/// Moves `nueva` down, a box's height at a time, until it meets none of the pop-up labels still
/// on screen. Each step clears at least one of them, so it ends within their number of steps.
void apilaBajoLasQueSiguen(engine::Scene& scene, engine::GameObject& nueva) {
    const engine::Text* texto = nueva.getComponentInChildren<engine::Text>(true);
    if (!texto)
        return;
    std::vector<const engine::Text*> otras;
    for (const EtiquetaEmergente* otra : scene.findObjectsOfType<EtiquetaEmergente>()) {
        if (const auto* suya = otra->gameObject().getComponentInChildren<engine::Text>(true))
            otras.push_back(suya);
    }
    const float paso = texto->size.y * texto->transform().lossyScale().y;
    for (std::size_t intento = 0; intento < otras.size(); ++intento) {
        const bool toca = std::any_of(otras.begin(), otras.end(), [texto](const engine::Text* o) {
            return seTocan(*texto, *o);
        });
        if (!toca)
            return;
        nueva.transform().setPosition(nueva.transform().position() -
                                      engine::Vec3(0.0f, paso, 0.0f));
    }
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
    apilaBajoLasQueSiguen(scene, copia);
    copia.addComponent<EtiquetaEmergente>();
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
