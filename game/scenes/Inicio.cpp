// The main menu "Inicio": the title, the best score and the last result, the play button (hidden
// until the run counter shows it), settings and quit (where the platform can quit), the consent
// gate, the run counter, the music and a line with a link to the game's page (the setting
// links.game_page).

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/ads/ComprobarGDPR.h"
#include "game/menus/BotonPlay.h"
#include "game/menus/ComprobadorEjecuciones.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/ResumenInicio.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PiezasMenu.h"

namespace volandra {

namespace {

std::string ajuste(const engine::Scene& scene, const char* clave) {
    const engine::Settings* settings = scene.services().settings;
    return settings ? settings->get(clave) : std::string();
}

/// "More at <link=ADDRESS>the game's page</link>", or the words alone without an address.
std::string lineaEnlace(const std::string& antes, const std::string& direccion,
                        const std::string& palabras) {
    if (direccion.empty())
        return antes + palabras;
    return antes + "<link=\"" + direccion + "\"><color=" + menu::kColorEnlace + ">" + palabras +
           "</color></link>";
}

}  // namespace

void construyeInicio(engine::Scene& scene) {
    // The music first: the run counter starts every music object when it is created.
    menu::creaMusica(scene);
    menu::creaCamaraConMesa(scene);
    engine::Transform& canvas = menu::creaCanvas(scene);
    menu::creaLevelLoader(scene);
    // From over the title to under the last button.
    menu::creaFondoPanel(scene, canvas, {0.5f, 0.54f}, {960.0f, 1240.0f});

    // The title leaves a margin of about a tenth of the layout's width on each side: at 190
    // pixels it ran from edge to edge on a narrow screen.
    menu::creaTexto(scene, canvas, "Titulo", "VOLANDRA", {0.5f, 0.8f}, 150.0f).color =
        menu::kAmarillo;
    menu::creaTexto(scene, canvas, "Subtitulo", "Arcade table football", {0.5f, 0.73f}, 64.0f);
    // For a returning player: the best score and the last match of this run.
    engine::Text& resumen =
        menu::creaTexto(scene, canvas, "TextoResumen", "", {0.5f, 0.665f}, 50.0f);
    resumen.color = menu::kTextoSecundario;
    resumen.gameObject().addComponent<ResumenInicio>();

    // The play button waits, hidden, for the run counter (its gameButton) to show it.
    engine::Button& jugar = menu::creaBoton(scene, canvas, "BotonPlay", "PLAY", {0.5f, 0.54f},
                                            {700.0f, 230.0f}, menu::kAmarillo);
    jugar.gameObject().addComponent<BotonPlay>();
    jugar.gameObject().setActive(false);

    menu::creaBoton(scene, canvas, "BotonSettings", "Settings", {0.5f, 0.39f}, {620.0f, 170.0f},
                    menu::kBlanco, [&scene] {
                        if (auto* loader = scene.findObjectOfType<LevelLoader>())
                            loader->LoadOptionsScreen();
                    });
    // Where the application cannot end itself (a browser's tab), a quit button would only
    // stop the game: there is none.
    const engine::OperatingSystem* sistema = scene.services().os;
    if (!sistema || sistema->canQuit())
        menu::creaBoton(scene, canvas, "BotonSalir", "Quit", {0.5f, 0.28f}, {620.0f, 170.0f},
                        menu::kBlanco, [&scene] {
                            if (auto* loader = scene.findObjectOfType<LevelLoader>())
                                loader->QuitGame();
                        });

    menu::creaEnlace(
        scene, canvas, "EnlacePagina",
        lineaEnlace("News and updates on ", ajuste(scene, "links.game_page"), "the game's page"),
        {0.5f, 0.1f}, 46.0f);

    engine::GameObject& contador = scene.createObject("ComprobadorEjecuciones");
    contador.addComponent<ComprobadorEjecuciones>(&jugar.gameObject());
    scene.createObject("ComprobarGDPR").addComponent<ComprobarGDPR>();
}

}  // namespace volandra
