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
#include "game/scenes/GameScenes.h"
#include "game/scenes/PiezasMenu.h"

namespace volandra {

void construyeSettings(engine::Scene& scene) {
    menu::creaMusica(scene);
    menu::creaCamara(scene);
    engine::Transform& canvas = menu::creaCanvas(scene);
    menu::creaLevelLoader(scene);

    menu::creaTexto(scene, canvas, "Titulo", "Settings", {0.5f, 0.87f}, 120.0f);

    auto& opciones = scene.createObject("OptionsController").addComponent<OptionsController>();
    menu::creaTexto(scene, canvas, "EtiquetaMusica", "Music", {0.5f, 0.77f}, 60.0f);
    opciones.volumeMusicSlider =
        &menu::creaSlider(scene, canvas, "SliderMusica", {0.5f, 0.72f}, 0.0f, 1.0f);
    menu::creaTexto(scene, canvas, "EtiquetaEfectos", "Effects", {0.5f, 0.65f}, 60.0f);
    opciones.fxMusicSlider =
        &menu::creaSlider(scene, canvas, "SliderEfectos", {0.5f, 0.60f}, 0.0f, 1.0f);
    menu::creaTexto(scene, canvas, "EtiquetaDificultad", "Difficulty", {0.5f, 0.53f}, 60.0f);
    opciones.difficultySlider =
        &menu::creaSlider(scene, canvas, "SliderDificultad", {0.5f, 0.48f}, 0.0f, 2.0f, true);
    engine::Text& nombre =
        menu::creaTexto(scene, canvas, "TextoDificultad", "", {0.5f, 0.43f}, 72.0f);
    nombre.richText = true;
    nombre.color = menu::kAmarillo;
    opciones.textoDificultad = &nombre;

    const engine::Vec2 tamano{640.0f, 160.0f};
    menu::creaBoton(scene, canvas, "BotonGuardar", "Save and exit", {0.5f, 0.33f}, tamano,
                    menu::kAmarillo, [&opciones] { opciones.SaveAndExit(); });
    menu::creaBoton(scene, canvas, "BotonDefaults", "Defaults", {0.5f, 0.235f}, tamano,
                    menu::kBlanco, [&opciones] { opciones.SetDefaults(); });
    // The lesson again, whether or not it was skipped for good (that choice stays stored).
    menu::creaBoton(scene, canvas, "BotonComoJugar", "How to play", {0.5f, 0.14f}, tamano,
                    menu::kBlanco, [&scene] {
                        if (auto* loader = scene.findObjectOfType<LevelLoader>())
                            loader->LoadHelp();
                    });
    menu::creaBoton(scene, canvas, "BotonPrivacidad", "Ad privacy", {0.5f, 0.055f}, tamano,
                    menu::kBlanco, [&scene] {
                        if (auto* loader = scene.findObjectOfType<LevelLoader>())
                            loader->LoadGDPR();
                    });
}

}  // namespace volandra
