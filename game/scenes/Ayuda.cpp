// The help scene "Ayuda": the match's table, camera, music, score and clock, with the guided
// demo in place of the striker spawner, a caption label between the counters and the table, the
// scripted finger's mark (MarcaDedo) and the skip button under the table. The demo puts the match
// controller and the score keeper into demo mode: the ball is a real ball, but a goal adds no
// points (it still adds seconds to the clock). The rods stand still, placed clear of the scripted
// shot, which therefore scores.

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/menus/DontShowHelpScript.h"
#include "game/menus/LevelLoader.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Mesa.h"
#include "game/scenes/PiezasPartida.h"
#include "game/striker/DemoGeneradorAtacantes.h"
#include "game/striker/MarcaDedo.h"
#include "game/table/Barra.h"

namespace volandra {

namespace {

/// Seconds on the clock at the start. The clock starts at the whistle, 2 s after the load, and
/// takes at least a second a tick, so it cannot reach zero before 17 s of game time, and the
/// load of the game-over screen would come 3 s after that: the lesson reloads the scene on the
/// first frame after 15 s, whatever the frame times. The last five seconds still turn red and
/// sound under the closing caption, which is about the clock.
constexpr int kSegundosAyuda = 15;

/// Keeps the caption and the skip button off the table on any screen shape: on a portrait
/// screen the caption sits between the counters and the far end of the table and the button
/// under the table; on a landscape one, where the table fills the middle from top to bottom,
/// both go to the sides.
class DisposicionAyuda : public engine::Component {
  public:
    engine::Text* texto = nullptr;
    /// The dark plate under the caption, which keeps it legible where it meets the far end of the
    /// table (the goal's white net on a tall screen, where the camera gives the table the
    /// height); shown upright while the caption has words. On its side the caption stands on the
    /// dark floor beside the table and needs none.
    engine::Image* placa = nullptr;
    engine::Button* boton = nullptr;

    void start() override { aplica(); }
    void update() override { aplica(); }

  private:
    void aplica() {
        const engine::Screen& pantalla = scene().screen();
        const bool apaisado = pantalla.width > pantalla.height;
        if (texto) {
            texto->anchor = apaisado ? engine::Vec2(0.0f, 0.62f) : engine::Vec2(0.5f, 1.0f);
            texto->anchorOffset =
                apaisado ? engine::Vec2(380.0f, 0.0f) : engine::Vec2(0.0f, -330.0f);
            texto->size = apaisado ? engine::Vec2(680.0f, 600.0f) : engine::Vec2(960.0f, 180.0f);
            if (placa) {
                placa->anchor = texto->anchor;
                placa->anchorOffset = texto->anchorOffset;
                placa->size = texto->size + engine::Vec2(40.0f, 20.0f);
                const bool visible = !apaisado && !texto->text.empty();
                if (placa->gameObject().activeSelf() != visible)
                    placa->gameObject().setActive(visible);
            }
        }
        if (boton) {
            boton->anchor = apaisado ? engine::Vec2(1.0f, 0.0f) : engine::Vec2(0.5f, 0.0f);
            boton->anchorOffset =
                apaisado ? engine::Vec2(-330.0f, 160.0f) : engine::Vec2(0.0f, 120.0f);
        }
    }
};

engine::Image& creaPlacaAyuda(engine::Scene& scene, engine::GameObject& canvas) {
    auto& placa =
        scene.createObject("PlacaAyuda", &canvas.transform()).addComponent<engine::Image>();
    placa.anchored = true;
    placa.color = kColorPlaca;
    placa.cornerRadius = 40.0f;
    return placa;
}

engine::Text& creaTextoAyuda(engine::Scene& scene, engine::GameObject& canvas) {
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
    return texto;
}

engine::Button& creaBotonSaltar(engine::Scene& scene, engine::GameObject& canvas) {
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
    return boton;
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

/// The lesson's rods stand still, each slid along z so that the line of the scripted shot runs
/// through the widest gap of its figures (or past its outermost one), the rod's end stops still
/// inside the walls: the shot the lesson teaches is a goal every time, at any frame rate.
void colocaBarrasLeccion(const Mesa& mesa) {
    constexpr float kMitadFigura = 0.02f;  // half a figure's width along z
    constexpr float kHuecoPared = kMitadFigura + 2.0f * GeometriaMesa::kRadioBola + 0.02f;
    // Beside an outermost figure the ball passes this far from the figure's centre.
    constexpr float kPasoFuera = kMitadFigura + GeometriaMesa::kRadioBola + 0.03f;
    const engine::Vec3 origen = DemoGeneradorAtacantes::kPosicionAtacante;
    const engine::Vec3 direccion = DemoGeneradorAtacantes::kDireccionTiro;
    for (engine::GameObject* barra : mesa.barras) {
        if (auto* movimiento = barra->getComponent<Barra>())
            movimiento->velocidadBarra = 0.0f;
        std::vector<float> zs;
        for (engine::Transform* hijo : barra->transform().children())
            if (hijo->gameObject().name() == "Figura")
                zs.push_back(hijo->localPosition().z);
        if (zs.empty())
            continue;
        std::sort(zs.begin(), zs.end());
        const float x = barra->transform().position().x;
        const float zLinea = origen.z + (x - origen.x) * direccion.z / direccion.x;
        // The rod's slide that keeps its outermost figures kHuecoPared from the walls.
        const float minimo = -GeometriaMesa::kMitadAncho + kHuecoPared - zs.front();
        const float maximo = GeometriaMesa::kMitadAncho - kHuecoPared - zs.back();
        // Candidates: the line through the middle of each gap, and just outside each end;
        // the one with most room that the rod can take.
        struct Candidato {
            float desplazamiento;
            float holgura;
        };
        std::vector<Candidato> candidatos;
        for (std::size_t i = 0; i + 1 < zs.size(); ++i)
            candidatos.push_back(
                {zLinea - (zs[i] + zs[i + 1]) / 2.0f, (zs[i + 1] - zs[i]) / 2.0f - kMitadFigura});
        candidatos.push_back({zLinea - (zs.front() - kPasoFuera), kPasoFuera - kMitadFigura});
        candidatos.push_back({zLinea - (zs.back() + kPasoFuera), kPasoFuera - kMitadFigura});
        const Candidato* mejor = nullptr;
        for (const Candidato& c : candidatos) {
            if (c.desplazamiento < minimo || c.desplazamiento > maximo)
                continue;
            if (!mejor || c.holgura > mejor->holgura)
                mejor = &c;
        }
        if (!mejor)
            continue;
        engine::Vec3 posicion = barra->transform().position();
        posicion.z += mejor->desplazamiento;
        barra->transform().setPosition(posicion);
    }
}

}  // namespace

void construyeAyuda(engine::Scene& scene) {
    // Music first: the match controller starts every music player when it is created.
    creaMusica(scene);
    const Mesa mesa = construyeMesaSinGenerador(scene);
    creaCamara(scene, mesa);
    const Marcadores marcadores = creaPantalla(scene);
    auto& disposicion = scene.createObject("DisposicionAyuda").addComponent<DisposicionAyuda>();
    // The plate first, so that it draws under the caption.
    disposicion.placa = &creaPlacaAyuda(scene, *marcadores.canvas);
    disposicion.texto = &creaTextoAyuda(scene, *marcadores.canvas);
    disposicion.boton = &creaBotonSaltar(scene, *marcadores.canvas);
    // The scripted finger, over the table and under the captions.
    engine::GameObject& dedo = scene.createObject("MarcaDedo", &marcadores.canvas->transform());
    dedo.addComponent<engine::Image>().color = {1.0f, 1.0f, 1.0f, 0.0f};
    dedo.addComponent<MarcaDedo>();
    scene.createObject("LevelLoader").addComponent<LevelLoader>();
    creaMotorJuegos(scene, marcadores, kSegundosAyuda);

    bajaFiguraAtacante(*mesa.atacante);
    colocaBarrasLeccion(mesa);
    engine::GameObject& objetoDemo = scene.createObject("DemoGeneradorAtacantes");
    objetoDemo.transform().setEulerAngles({0.0f, mesa.giroGenerador, 0.0f});
    auto& demo = objetoDemo.addComponent<DemoGeneradorAtacantes>();
    demo.atacante = mesa.atacante;
    demo.ball = mesa.bola;
    demo.flecha = mesa.flecha;
}

}  // namespace volandra
