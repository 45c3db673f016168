// The help scene "Ayuda": the match's table, camera, music, score and clock, with the guided
// demo in place of the striker spawner, a caption label between the counters and the table, and
// the skip button under the table. The demo puts the match controller and the score keeper into
// demo mode: the rods move and the ball is a real ball, but a goal adds no points (it still adds
// seconds to the clock).

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/menus/DontShowHelpScript.h"
#include "game/menus/LevelLoader.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Mesa.h"
#include "game/scenes/PiezasPartida.h"
#include "game/striker/DemoGeneradorAtacantes.h"

namespace volandra {

namespace {

/// Seconds on the clock at the start. The clock starts at the whistle, 2 s after the load, and
/// takes at least a second a tick, so it cannot reach zero before 17 s of game time, and the
/// load of the game-over screen would come 3 s after that: the lesson reloads the scene on the
/// first frame after 15 s, whatever the frame times. The last five seconds still turn red and
/// sound under the closing caption, which is about the clock.
constexpr int kSegundosAyuda = 15;

void creaTextoAyuda(engine::Scene& scene, engine::GameObject& canvas) {
    engine::GameObject& objeto = scene.createObject("TextoAyuda", &canvas.transform());
    objeto.setTag("textoHelp");
    auto& texto = objeto.addComponent<engine::Text>();
    texto.fontSize = 64.0f;
    texto.bold = true;
    // Two lines fit between the counters and the far end of the table, in the phone's layout.
    texto.size = {960.0f, 180.0f};
    texto.anchored = true;
    texto.anchor = {0.5f, 1.0f};
    texto.anchorOffset = {0.0f, -330.0f};
}

void creaBotonSaltar(engine::Scene& scene, engine::GameObject& canvas) {
    engine::GameObject& objeto = scene.createObject("BotonSkip", &canvas.transform());
    auto& boton = objeto.addComponent<engine::Button>();
    boton.size = {420.0f, 140.0f};
    boton.anchored = true;
    boton.anchor = {0.5f, 0.0f};
    boton.anchorOffset = {0.0f, 120.0f};
    engine::GameObject& rotulo = scene.createObject("TextoBotonSkip", &objeto.transform());
    auto& texto = rotulo.addComponent<engine::Text>();
    texto.text = "Skip";
    texto.fontSize = 72.0f;
    texto.bold = true;
    texto.color = {0.1f, 0.1f, 0.1f, 1.0f};
    texto.size = boton.size;
    objeto.addComponent<DontShowHelpScript>();
}

/// The lesson places its striker higher than the match does (kPosicionAtacante's y is above the
/// match's striker height); the figure is lowered inside the template so that its feet stand on
/// the table top. The lesson's striker has no disappearing animation to keep in step.
void bajaFiguraAtacante(engine::Template& atacante) {
    engine::GameObject* figura = atacante.root().findChild("Dibujo");
    if (!figura)
        return;
    const float alturaSobreMesa =
        DemoGeneradorAtacantes::kPosicionAtacante.y - GeometriaMesa::kAlturaMesa;
    engine::Vec3 posicion = figura->transform().localPosition();
    posicion.y -= alturaSobreMesa;
    figura->transform().setLocalPosition(posicion);
}

}  // namespace

void construyeAyuda(engine::Scene& scene) {
    // Music first: the match controller starts every music player when it is created.
    creaMusica(scene);
    const Mesa mesa = construyeMesaSinGenerador(scene);
    creaCamara(scene, mesa);
    const Marcadores marcadores = creaPantalla(scene);
    creaTextoAyuda(scene, *marcadores.canvas);
    creaBotonSaltar(scene, *marcadores.canvas);
    scene.createObject("LevelLoader").addComponent<LevelLoader>();
    creaMotorJuegos(scene, marcadores, kSegundosAyuda);

    bajaFiguraAtacante(*mesa.atacante);
    engine::GameObject& objetoDemo = scene.createObject("DemoGeneradorAtacantes");
    objetoDemo.transform().setEulerAngles({0.0f, mesa.giroGenerador, 0.0f});
    auto& demo = objetoDemo.addComponent<DemoGeneradorAtacantes>();
    demo.atacante = mesa.atacante;
    demo.ball = mesa.bola;
    demo.flecha = mesa.flecha;
}

}  // namespace volandra
