// The settings screen "Settings": music and effects volume, the difficulty with its name, save
// and exit, defaults, "How to play" to watch the lesson again and "Ad privacy" to answer the
// consent question again. The back key goes
// back to the main menu without storing.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/OptionsController.h"
#include "game/menus/ValorSlider.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PiezasMenu.h"

namespace volandra {

void construyeSettings(engine::Scene& scene) {
    menu::creaMusica(scene);
    menu::creaCamaraConMesa(scene);
    engine::Transform& canvas = menu::creaCanvas(scene);
    // Under the title and every control, over the table.
    menu::creaFondoPanel(scene, canvas, {0.5f, 0.485f}, {1040.0f, 1660.0f});
    menu::creaLevelLoader(scene);

    menu::creaTexto(scene, canvas, "Titulo", "Settings", {0.5f, 0.87f}, 120.0f);

    auto& opciones = scene.createObject("OptionsController").addComponent<OptionsController>();
    // The volumes' names carry their values, following the sliders as they move.
    const auto volumen = [&](const char* etiqueta, const char* nombre, const char* slider,
                             float y) -> engine::Slider& {
        engine::Text& texto = menu::creaTexto(scene, canvas, etiqueta, nombre, {0.5f, y}, 60.0f);
        engine::Slider& s = menu::creaSlider(scene, canvas, slider, {0.5f, y - 0.05f}, 0.0f, 1.0f);
        auto& valor = texto.gameObject().addComponent<ValorSlider>();
        valor.slider = &s;
        valor.etiqueta = &texto;
        valor.nombre = nombre;
        return s;
    };
    opciones.volumeMusicSlider = &volumen("EtiquetaMusica", "Music", "SliderMusica", 0.77f);
    opciones.fxMusicSlider = &volumen("EtiquetaEfectos", "Effects", "SliderEfectos", 0.65f);
    menu::creaTexto(scene, canvas, "EtiquetaDificultad", "Difficulty", {0.5f, 0.53f}, 60.0f);
    opciones.difficultySlider =
        &menu::creaSlider(scene, canvas, "SliderDificultad", {0.5f, 0.48f}, 0.0f, 2.0f, true);
    // The slider's three steps named under its ends and its middle (760 pixels wide).
    const char* pasos[] = {"Easy", "Medium", "Hard"};
    for (int paso = 0; paso < 3; ++paso) {
        engine::Text& t = menu::creaTexto(scene, canvas, std::string("Paso") + pasos[paso],
                                          pasos[paso], {0.5f, 0.44f}, 40.0f, 300.0f);
        t.anchorOffset = {(paso - 1) * 380.0f, 0.0f};
        t.bold = false;
        t.color = menu::kTextoSecundario;
    }
    engine::Text& nombre =
        menu::creaTexto(scene, canvas, "TextoDificultad", "", {0.5f, 0.40f}, 72.0f);
    nombre.richText = true;
    nombre.color = menu::kAmarillo;
    opciones.textoDificultad = &nombre;

    const engine::Vec2 tamano{640.0f, 136.0f};
    menu::creaBoton(scene, canvas, "BotonGuardar", "Save and exit", {0.5f, 0.335f}, tamano,
                    menu::kAmarillo, [&opciones] { opciones.SaveAndExit(); });
    menu::creaBoton(scene, canvas, "BotonDefaults", "Defaults", {0.5f, 0.255f}, tamano,
                    menu::kBlanco, [&opciones] { opciones.SetDefaults(); });
    // The lesson again, whether or not it was skipped for good (that choice stays stored).
    menu::creaBoton(scene, canvas, "BotonComoJugar", "How to play", {0.5f, 0.175f}, tamano,
                    menu::kBlanco, [&scene] {
                        if (auto* loader = scene.findObjectOfType<LevelLoader>())
                            loader->LoadHelp();
                    });
    menu::creaBoton(scene, canvas, "BotonPrivacidad", "Ad privacy", {0.5f, 0.095f}, tamano,
                    menu::kBlanco, [&scene] {
                        if (auto* loader = scene.findObjectOfType<LevelLoader>())
                            loader->LoadGDPR();
                    });
}

}  // namespace volandra
