/*
 * Recomputes the panel's height from the current screen, turning usable pixels into layout units
 * with the canvas's scale.
 */
#include "game/menus/PanelMenu.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Widget.h"

namespace volandra {

void PanelMenu::ajusta() {
    auto* panel = gameObject().getComponent<engine::Widget>();
    const auto* canvas = gameObject().getComponentInParent<engine::Canvas>();
    if (!panel || !canvas || canvas->referenceResolution.y <= 0.0f)
        return;
    const engine::Screen& pantalla = scene().screen();
    float alto = static_cast<float>(pantalla.height);
    // The anchors are fractions of the safe area, so the panel is too.
    const float recorte = pantalla.safeArea.top + pantalla.safeArea.bottom;
    // Margins as tall as the screen are ignored, so the subtraction never leaves zero or less.
    if (recorte < alto)
        alto -= recorte;
    const float escala = canvas->scaleFactor();
    const float minimo = fraccionAlto * canvas->referenceResolution.y;
    // At 0.5, reference height 1920 and scale 1, 2400 usable pixels give 1200; 1600 would give
    // 800, so the 960 minimum wins.
    panel->size.y = std::max(minimo, fraccionAlto * alto / escala);
}

}  // namespace volandra
