/*
 * Turns the demo's two flags into a phase each frame, then the phase and the time spent in it into
 * the mark's size and opacity. The table point is refreshed only while pressed, so the fade stays
 * where the slide ended; it is projected to the screen last. When both flags are set, noHagasNada
 * wins.
 */
#include "game/striker/MarcaDedo.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/striker/DemoGeneradorAtacantes.h"
#include "game/table/GeometriaMesa.h"

namespace volandra {

void MarcaDedo::start() {
    imagen = getComponent<engine::Image>();
    ultimoPunto_ = DemoGeneradorAtacantes::kPosicionAtacante + desplazamiento;
}

engine::Vec3 MarcaDedo::puntoToque(const DemoGeneradorAtacantes& demo) const {
    // The touch moves along z as the script slides it; only the slide counts, not where the
    // script's point lies.
    const engine::Vec3 base = DemoGeneradorAtacantes::kPosicionAtacante + desplazamiento;
    // A press at z 0.10 now at 0.15 shifts the mark 0.05 from its resting place.
    return {base.x, GeometriaMesa::kAlturaMesa, base.z + demo.vectorClick.z - demo.posicionZclick};
}

void MarcaDedo::update() {
    if (!imagen)
        return;
    const auto* demo = scene().findObjectOfType<DemoGeneradorAtacantes>();
    Fase ahora = Fase::Oculta;
    if (demo && demo->noHagasNada)
        ahora = Fase::Levantada;
    else if (demo && demo->empezamosMovimiento)
        ahora = Fase::Pulsada;
    // The clock restarts at zero on a change, so a press is first drawn at scale 1.5.
    if (ahora != fase_) {
        fase_ = ahora;
        enFase_ = 0.0f;
    } else {
        enFase_ += static_cast<float>(time().dt());
    }

    float escala = 1.0f, opacidad = 0.0f;
    if (fase_ == Fase::Pulsada) {
        // demo cannot be null here: Pulsada is only chosen above when it was found this frame.
        ultimoPunto_ = puntoToque(*demo);
        // Pressed in: from a wider ring down to the fingertip's size.
        escala = 1.0f + 0.5f * std::max(0.0f, 1.0f - enFase_ / kSegundosPulsar);
        opacidad = 0.8f;
    } else if (fase_ == Fase::Levantada) {
        // At 0.25 s parte is 0.5, giving scale 1.5 and opacity 0.4; capped at 1, the mark then
        // stays invisible.
        const float parte = std::min(1.0f, enFase_ / kSegundosLevantar);
        escala = 1.0f + parte;
        opacidad = 0.8f * (1.0f - parte);
    }
    imagen->color.w = opacidad;
    imagen->size = {diametro * escala, diametro * escala};
    imagen->cornerRadius = diametro * escala / 2.0f;
    if (engine::Camera* camara = engine::Camera::main(scene())) {
        const engine::Screen& pantalla = scene().screen();
        const engine::Vec3 p = camara->worldToScreenPoint(
            ultimoPunto_,
            {static_cast<float>(pantalla.width), static_cast<float>(pantalla.height)});
        transform().setPosition({p.x, p.y, 0.0f});
    }
}

}  // namespace volandra
