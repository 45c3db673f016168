// The match scene "Juego": the table with its rods, goal, templates and striker spawner, the
// power-up spawner with its boxes, and around it the background music, the main camera with its
// end-of-match move, the screen overlay with the score and clock and their pop-up labels, the
// game-over overlay, the scene loader, the adverts and the match controller.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/ads/Anuncios.h"
#include "game/menus/LevelLoader.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/Mesa.h"
#include "game/scenes/PiezasPartida.h"
#include "game/scenes/PowerUpsJuego.h"

namespace volandra {

namespace {

/// Seconds on the clock at kick-off: long enough for a few shots before the first goal.
constexpr int kSegundosPartida = 30;

/// The overlay shown when the time is up, above the match's own overlay.
void creaPantallaFin(engine::Scene& scene) {
    engine::GameObject& overlay = scene.createObject("GameOverOverlay");
    overlay.setTag("gameover");
    auto& capa = overlay.addComponent<engine::Canvas>();
    capa.sortingOrder = 10;
    capa.referenceResolution = {1080.0f, 1920.0f};
    engine::GameObject& titulo = scene.createObject("TextoFin", &overlay.transform());
    auto& texto = titulo.addComponent<engine::Text>();
    texto.text = "GAME OVER";
    texto.fontSize = 140.0f;
    texto.bold = true;
    texto.color = {1.0f, 0.25f, 0.2f, 1.0f};
    texto.size = {1000.0f, 200.0f};
}

}  // namespace

void construyeJuego(engine::Scene& scene) {
    // Music first: the match controller starts every music player when it is created.
    creaMusica(scene);
    const Mesa mesa = construyeMesa(scene);
    construyePowerUps(scene, mesa);
    creaCamara(scene, mesa);
    const Marcadores marcadores = creaPantalla(scene);
    creaPantallaFin(scene);
    scene.createObject("LevelLoader").addComponent<LevelLoader>();
    scene.createObject("Anuncios").addComponent<Anuncios>();

    creaMotorJuegos(scene, marcadores, kSegundosPartida);
}

}  // namespace volandra
