// The difficulty selector "SelectorDificultad": three big buttons, Easy, Medium and Hard, bound
// to the selector's three operations. The back key does nothing here.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "game/core/ClaseEstatica.h"
#include "game/menus/ControladorDificultad.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PiezasMenu.h"

namespace volandra {

void construyeSelectorDificultad(engine::Scene& scene) {
    menu::creaMusica(scene);
    menu::creaCamaraConMesa(scene);
    engine::Transform& canvas = menu::creaCanvas(scene);
    // Under the title and every control, over the table.
    menu::creaFondoPanel(scene, canvas, {0.5f, 0.535f}, {960.0f, 1200.0f});
    menu::creaLevelLoader(scene);

    menu::creaTexto(scene, canvas, "Titulo", "Choose your level", {0.5f, 0.8f}, 110.0f);
    menu::creaTexto(scene, canvas, "Explicacion", "Harder levels, faster defenders", {0.5f, 0.73f},
                    48.0f);

    auto& controlador =
        scene.createObject("ControladorDificultad").addComponent<ControladorDificultad>();
    const engine::Vec2 tamano{680.0f, 210.0f};
    controlador.botonEasy = &menu::creaBoton(
        scene, canvas, "BotonEasy", ClaseEstatica::dificultadBajaString, {0.5f, 0.58f}, tamano,
        menu::kVerde, [&controlador] { controlador.DadoBotonEasy(); });
    controlador.botonMedium = &menu::creaBoton(
        scene, canvas, "BotonMedium", ClaseEstatica::dificultadMediaString, {0.5f, 0.44f}, tamano,
        menu::kAmarillo, [&controlador] { controlador.DadoBotonMedium(); });
    controlador.botonHard = &menu::creaBoton(
        scene, canvas, "BotonHard", ClaseEstatica::dificultadAltaString, {0.5f, 0.30f}, tamano,
        {1.0f, 0.45f, 0.35f, 1.0f}, [&controlador] { controlador.DadoBotonHard(); });
}

}  // namespace volandra
