#include "game/scenes/CamaraLibre.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneSystem.h"
#include "engine/render/Camera.h"
#include "game/table/FreeflightCamera.h"

namespace volandra {

namespace {

/// Puts a free-flight camera on the main camera when it has none. A system, so that it
/// outlives scene loads; made after the input, so that it runs once the frame's input is in.
class SistemaCamaraLibre : public engine::SceneSystem {
  public:
    explicit SistemaCamaraLibre(engine::Scene& scene) : scene_(&scene) {}
    void readInput() override {
        if (engine::Camera* camara = engine::Camera::main(*scene_))
            AnadeCamaraLibre(camara->gameObject());
    }

  private:
    engine::Scene* scene_;
};

}  // namespace

FreeflightCamera& AnadeCamaraLibre(engine::GameObject& camara) {
    if (auto* existente = camara.getComponent<FreeflightCamera>())
        return *existente;
    auto& libre = camara.addComponent<FreeflightCamera>();
    libre.speedNormal = kVelocidadCamaraLibre;
    libre.speedFast = kVelocidadRapidaCamaraLibre;
    return libre;
}

void ActivaCamaraLibre(engine::Scene& scene) {
    scene.system<SistemaCamaraLibre>();
}

}  // namespace volandra
