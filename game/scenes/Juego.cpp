// The match scene "Juego": the table with its rods, goal, templates and striker spawner, the
// power-up spawner with its boxes, and around it the background music, the main camera with its
// end-of-match move, the screen overlay with the score and clock and their pop-up labels, the
// pause button and its panel, the game-over overlay, the scene loader, the adverts and the match
// controller.

#include <cmath>
#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Animator.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/Anuncios.h"
#include "game/core/MotorJuegos.h"
#include "game/menus/LevelLoader.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Mesa.h"
#include "game/scenes/PantallaPausa.h"
#include "game/scenes/PiezasPartida.h"
#include "game/scenes/PowerUpsJuego.h"

namespace volandra {

namespace {

/// Seconds on the clock at kick-off, and added by a goal. Tuned with the built-in player and
/// the boxes in play: about 35 shots a match; a goal buys a shot's worth of time, not more, so
/// a good run does not keep an easy match going past three minutes.
constexpr int kSegundosPartida = 105;
constexpr int kSegundosPorGol = 3;

/// The overlay shown when the time is up, above the match's own overlay: a dark band across
/// the screen edged in the title's red, and "GAME OVER" slammed onto it, large, settling to its
/// size in a fifth of a second.
constexpr float kTamanoFin = 150.0f;
constexpr float kSegundosGolpeFin = 0.2f;
const engine::Vec4 kRojoFin{1.0f, 0.25f, 0.2f, 1.0f};

void creaPantallaFin(engine::Scene& scene) {
    engine::GameObject& overlay = scene.createObject("GameOverOverlay");
    overlay.setTag("gameover");
    auto& capa = overlay.addComponent<engine::Canvas>();
    capa.sortingOrder = 10;
    capa.referenceResolution = {1080.0f, 1920.0f};
    // The band and its two edges, wider than any screen at the canvas's scale.
    struct Franja {
        const char* nombre;
        float y, alto;
        engine::Vec4 color;
    };
    const Franja franjas[] = {
        {"BandaFin", 0.0f, 300.0f, {0.04f, 0.04f, 0.07f, 0.8f}},
        {"FiloSuperiorFin", 150.0f, 10.0f, kRojoFin},
        {"FiloInferiorFin", -150.0f, 10.0f, kRojoFin},
    };
    for (const Franja& franja : franjas) {
        engine::GameObject& objeto = scene.createObject(franja.nombre, &overlay.transform());
        auto& imagen = objeto.addComponent<engine::Image>();
        imagen.anchored = true;
        imagen.anchorOffset = {0.0f, franja.y};
        imagen.size = {4000.0f, franja.alto};
        imagen.color = franja.color;
    }
    engine::GameObject& titulo = scene.createObject("TextoFin", &overlay.transform());
    auto& texto = titulo.addComponent<engine::Text>();
    texto.text = "GAME OVER";
    texto.fontSize = kTamanoFin;
    texto.bold = true;
    texto.color = kRojoFin;
    texto.size = {1060.0f, 240.0f};
    texto.anchored = true;
    auto controlador = std::make_shared<engine::AnimatorController>();
    engine::AnimationClip golpe;
    golpe.length = kSegundosGolpeFin;
    golpe.pose = [](engine::GameObject& objeto, float t) {
        // From half again its size down to it, in steps of 10 pixels (each laid out once).
        const float resto = 1.0f - t;
        if (auto* etiqueta = objeto.getComponent<engine::Text>())
            etiqueta->fontSize =
                std::round(kTamanoFin * (1.0f + 0.5f * resto * resto) / 10.0f) * 10.0f;
    };
    controlador->states = {{"Golpe", golpe}};
    titulo.addComponent<engine::Animator>().controller = controlador;
}

}  // namespace

void construyeJuego(engine::Scene& scene) {
    // Music first: the match controller starts every music player when it is created.
    creaMusica(scene);
    const Mesa mesa = construyeMesa(scene);
    construyePowerUps(scene, mesa);
    creaCamara(scene, mesa);
    const Marcadores marcadores = creaPantalla(scene);
    creaPausa(scene, *marcadores.canvas);
    creaPantallaFin(scene);
    scene.createObject("LevelLoader").addComponent<LevelLoader>();
    scene.createObject("Anuncios").addComponent<Anuncios>();

    creaMotorJuegos(scene, marcadores, kSegundosPartida).segundosSumarGolFavor = kSegundosPorGol;
}

}  // namespace volandra
