#include "game/menus/MesaGiratoria.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace volandra {

namespace {
constexpr float kPi = 3.14159265f;
}  // namespace

void MesaGiratoria::anadeBarra(engine::Transform& barra, float recorrido) {
    barras_.push_back({&barra, barra.localPosition(), recorrido});
}

engine::Vec3 MesaGiratoria::posicionCamara(float angulo) const {
    const float radianes = angulo * kPi / 180.0f;
    return {centro.x + radio * std::cos(radianes), centro.y + altura,
            centro.z + radio * std::sin(radianes)};
}

float MesaGiratoria::desplazamientoBarra(int indice, float recorrido, float segundos) {
    // Periods of a few seconds that differ from rod to rod, so the rods never move in step.
    const float periodo = 2.6f + 0.7f * static_cast<float>(indice % 4);
    const float fase = 1.3f * static_cast<float>(indice);
    return recorrido * std::sin(2.0f * kPi * segundos / periodo + fase);
}

void MesaGiratoria::update() {
    // The menus run at time scale 1; the unscaled clock keeps the table turning even if a
    // scene left it otherwise.
    segundos_ += static_cast<float>(time().unscaledDeltaTime);
    engine::Transform& camara = transform();
    camara.setPosition(posicionCamara(segundos_ * gradosPorSegundo));
    camara.lookAt(centro);
    for (std::size_t i = 0; i < barras_.size(); ++i) {
        BarraAnimada& barra = barras_[i];
        engine::Vec3 lugar = barra.reposo;
        lugar.z += desplazamientoBarra(static_cast<int>(i), barra.recorrido, segundos_);
        barra.transform->setLocalPosition(lugar);
    }
}

}  // namespace volandra
