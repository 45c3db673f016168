#pragma once
// The table behind the menus, alive: the camera circles the table slowly, looking at its middle,
// and each rod slides to and fro across the field, each at its own pace, as if someone were
// playing. It moves transforms only (the menu's table has no physics), so it changes nothing a
// match plays with.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {
class Transform;
}

namespace volandra {

class MesaGiratoria : public engine::Component {
  public:
    /// What the camera circles and looks at, world units.
    engine::Vec3 centro{0.0f};
    /// The camera's distance from the centre across the floor and its height above it.
    float radio = 1.6f;
    float altura = 1.2f;
    /// The turn, degrees a second.
    float gradosPorSegundo = 6.0f;

    /// Adds a rod that slides `recorrido` world units to either side of where it stands now,
    /// along its own line (z).
    void anadeBarra(engine::Transform& barra, float recorrido);

    void update() override;

    /// The camera's place at `angulo` degrees around the centre.
    engine::Vec3 posicionCamara(float angulo) const;
    /// The offset along its line of rod number `indice`, `recorrido` units of reach, `segundos`
    /// after the menu opened: a slow sine with a pace and phase of its own for each rod.
    static float desplazamientoBarra(int indice, float recorrido, float segundos);

  private:
    struct BarraAnimada {
        engine::Transform* transform = nullptr;
        engine::Vec3 reposo{0.0f};
        float recorrido = 0.0f;
    };
    std::vector<BarraAnimada> barras_;
    float segundos_ = 0.0f;
};

}  // namespace volandra
