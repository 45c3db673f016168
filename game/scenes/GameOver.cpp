// The game-over scene "GameOver", in its first form: the score of the match just played and a
// button that starts another match. The music object of the match carries on.

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/core/ClaseEstatica.h"
#include "game/menus/LevelLoader.h"
#include "game/scenes/GameScenes.h"

namespace volandra {

namespace {

/// Shows the last match's score in its label and starts a new match from its button.
class PantallaFinPartida : public engine::Component {
  public:
    engine::Text* textoPuntuacion = nullptr;
    engine::Button* botonJugar = nullptr;

    void start() override {
        if (textoPuntuacion)
            textoPuntuacion->text = std::to_string(ClaseEstatica::Puntuacion());
        if (botonJugar)
            botonJugar->addListener([this] {
                // Looked up at the click: the scene's single loader.
                if (auto* loader = scene().findObjectOfType<LevelLoader>())
                    loader->LoadGame();
            });
    }
    void onCopied(const engine::CopyMap& map) override {
        textoPuntuacion = map(textoPuntuacion);
        botonJugar = map(botonJugar);
    }
};

engine::Text& creaTexto(engine::Scene& scene, engine::Transform& padre, const char* nombre,
                        const std::string& texto, engine::Vec2 ancla, float tamano) {
    engine::GameObject& objeto = scene.createObject(nombre, &padre);
    auto& etiqueta = objeto.addComponent<engine::Text>();
    etiqueta.text = texto;
    etiqueta.fontSize = tamano;
    etiqueta.bold = true;
    etiqueta.size = {900.0f, tamano * 1.4f};
    etiqueta.anchored = true;
    etiqueta.anchor = ancla;
    return etiqueta;
}

}  // namespace

void construyeGameOver(engine::Scene& scene) {
    engine::GameObject& canvas = scene.createObject("Canvas");
    canvas.setTag("canvas");
    // Laid out for the phone's 1080 x 1920; in a smaller window the screen scales down whole.
    canvas.addComponent<engine::Canvas>().referenceResolution = {1080.0f, 1920.0f};
    engine::Transform& raiz = canvas.transform();

    creaTexto(scene, raiz, "Titulo", "GAME OVER", {0.5f, 0.78f}, 130.0f);
    creaTexto(scene, raiz, "EtiquetaPuntuacion", "Score", {0.5f, 0.62f}, 64.0f);
    engine::Text& puntuacion =
        creaTexto(scene, raiz, "TextoPuntuacionFinal", "", {0.5f, 0.54f}, 120.0f);

    engine::GameObject& boton = scene.createObject("BotonJugar", &raiz);
    auto& botonJugar = boton.addComponent<engine::Button>();
    botonJugar.size = {600.0f, 180.0f};
    botonJugar.anchored = true;
    botonJugar.anchor = {0.5f, 0.3f};
    engine::GameObject& rotulo = scene.createObject("TextoBotonJugar", &boton.transform());
    auto& textoBoton = rotulo.addComponent<engine::Text>();
    textoBoton.text = "Play again";
    textoBoton.fontSize = 72.0f;
    textoBoton.color = {0.1f, 0.1f, 0.1f, 1.0f};
    textoBoton.size = botonJugar.size;

    scene.createObject("LevelLoader").addComponent<LevelLoader>();
    auto& pantalla = scene.createObject("PantallaFinPartida").addComponent<PantallaFinPartida>();
    pantalla.textoPuntuacion = &puntuacion;
    pantalla.botonJugar = &botonJugar;
}

}  // namespace volandra
