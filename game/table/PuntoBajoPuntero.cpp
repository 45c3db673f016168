#include "game/table/PuntoBajoPuntero.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"

namespace volandra {

std::optional<engine::Vec3> PuntoBajoPuntero(engine::Scene& scene, const RectanguloMesa& zona) {
    const engine::Camera* camara = engine::Camera::main(scene);
    if (!camara)
        return std::nullopt;
    const engine::Vec2 puntero = scene.system<engine::Input>().mousePosition();
    const auto impacto = engine::Physics::raycast(scene, camara->screenPointToRay(puntero));
    if (!impacto)
        return std::nullopt;
    // std::clamp on bounds the wrong way round is undefined; a rectangle set backwards keeps
    // to its lower bound instead.
    const auto limita = [](float valor, float inferior, float superior) {
        return std::max(inferior, std::min(valor, superior));
    };
    return engine::Vec3{limita(impacto->point.x, zona.limiteXinferior, zona.limiteXsuperior),
                        zona.altura,
                        limita(impacto->point.z, zona.limiteZinferior, zona.limiteZsuperior)};
}

}  // namespace volandra
