/*
 * Each update formats the slider's value into the label's text, and a copy passes both pointers
 * through the map.
 */
#include "game/menus/ValorSlider.h"

#include <cmath>

#include "engine/core/CopyMap.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace volandra {

void ValorSlider::update() {
    if (slider && etiqueta)
        etiqueta->text = Texto(nombre, slider->value());
}

void ValorSlider::onCopied(const engine::CopyMap& map) {
    slider = map(slider);
    etiqueta = map(etiqueta);
}

std::string ValorSlider::Texto(const std::string& nombre, float valor) {
    // NaN or infinity shows as 0%, because lround has no specified result for them; 0.746 gives
    // 75.
    const long porcentaje = std::lround(std::isfinite(valor) ? valor * 100.0f : 0.0f);
    return nombre + " " + std::to_string(porcentaje) + "%";
}

}  // namespace volandra
