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
#include "game/core/ZonaSinEtiquetas.h"

namespace volandra {

namespace {

std::string posicionComoTexto(engine::Vec3 p) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.1f, %.1f, %.1f)", p.x, p.y, p.z);
    return buffer;
}

/// The gap a label keeps below a control it must keep clear of, in the overlay's layout pixels.
constexpr float kHolguraZona = 16.0f;

/// A widget's box on screen, pixels: its lower left and upper right corners.
struct Caja {
    engine::Vec2 min, max;
};
Caja cajaDe(const engine::Widget& w) {
    const engine::Vec3 escala = w.transform().lossyScale();
    const engine::Vec2 esquina = w.bottomLeft();
    return {esquina, esquina + w.size * engine::Vec2(escala.x, escala.y)};
}
bool seTocan(const Caja& a, const Caja& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

/// Whether two labels' boxes on screen meet.
bool seTocan(const engine::Text& a, const engine::Text& b) {
    return seTocan(cajaDe(a), cajaDe(b));
}

/// Moves `nueva` down below every control marked ZonaSinEtiquetas that it would meet, with a
/// gap of kHolguraZona. Each move puts it below one more control (they stay where they are),
/// so it ends within their number of moves.
void apartaDeLasZonas(engine::Scene& scene, engine::GameObject& nueva, const engine::Text& texto) {
    std::vector<Caja> zonas;
    const float holgura = kHolguraZona * texto.transform().lossyScale().y;
    for (const ZonaSinEtiquetas* zona : scene.findObjectsOfType<ZonaSinEtiquetas>()) {
        if (const auto* control = zona->gameObject().getComponent<engine::Widget>()) {
            Caja caja = cajaDe(*control);
            caja.min -= engine::Vec2(holgura);
            caja.max += engine::Vec2(holgura);
            zonas.push_back(caja);
        }
    }
    for (std::size_t intento = 0; intento < zonas.size(); ++intento) {
        const Caja etiqueta = cajaDe(texto);
        const auto tocada = std::find_if(zonas.begin(), zonas.end(),
                                         [&](const Caja& z) { return seTocan(etiqueta, z); });
        if (tocada == zonas.end())
            return;
        nueva.transform().setPosition(nueva.transform().position() -
                                      engine::Vec3(0.0f, etiqueta.max.y - tocada->min.y, 0.0f));
    }
}

/// Moves `nueva` down, a box's height at a time, until it meets none of the pop-up labels still
/// on screen. Each step clears at least one of them, so it ends within their number of steps.
void apilaBajoLasQueSiguen(engine::Scene& scene, engine::GameObject& nueva,
                           const engine::Text* texto) {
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
    // Clear of the corners' controls first, then of the other labels, which are all clear of
    // them already: stacking only moves it further down.
    if (const engine::Text* texto = copia.getComponentInChildren<engine::Text>(true)) {
        apartaDeLasZonas(scene, copia, *texto);
        apilaBajoLasQueSiguen(scene, copia, texto);
    }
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
