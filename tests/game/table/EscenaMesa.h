#pragma once
// A scene fixture for the table and the striker: the match's test services, the table built by
// construyeMesa, a main camera at the table's framing, and a pointer driven by a function of the
// frame. It holds no match controller: cases that need one add it.

#include <functional>
#include <memory>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/core/EscenaPrueba.h"
#include "game/scenes/Mesa.h"

namespace volandra::prueba {

struct EscenaMesa {
    EscenaPrueba e;
    Mesa mesa;
    engine::Camera* camara = nullptr;
    /// Called before every frame to press, move or release the pointer.
    std::function<void(engine::Input&, engine::Scene&)> entrada;

    /// `dificultad` is stored before the table is built (the rods read it on their first frame).
    explicit EscenaMesa(int dificultad = 2) {
        e.prefs.setInt("dificultad_actual", dificultad);
        engine::Scene& s = e.s();
        mesa = construyeMesa(s);
        engine::GameObject& objeto = s.createObject("Main Camera");
        objeto.setTag("MainCamera");
        objeto.transform().setPosition(mesa.posicionCamara);
        objeto.transform().lookAt(mesa.puntoMiraCamara);
        camara = &objeto.addComponent<engine::Camera>();
        camara->fieldOfView = mesa.campoVisionCamara;
        s.system<engine::Input>().setSource(
            std::make_shared<EntradaFuncion>([this](engine::Input& input, engine::Scene& scene) {
                if (entrada)
                    entrada(input, scene);
            }));
    }

    engine::Scene& s() { return e.s(); }
    void frames(int n, double dt) { e.frames(n, dt); }

    /// The screen point (pixels from the bottom left) over the table-top point (x, z).
    engine::Vec2 pantalla(float x, float z) const {
        const engine::Vec2 tamano{static_cast<float>(e.scene->screen().width),
                                  static_cast<float>(e.scene->screen().height)};
        const engine::Vec3 p =
            camara->worldToScreenPoint({x, GeometriaMesa::kAlturaMesa, z}, tamano);
        return {p.x, p.y};
    }

    /// Takes every rod off the table, so that shots meet no figure by chance.
    void quitaBarras() {
        for (engine::GameObject* barra : mesa.barras)
            barra->setActive(false);
    }
};

}  // namespace volandra::prueba
