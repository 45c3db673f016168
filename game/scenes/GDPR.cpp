// The consent screen "GDPR": what the choice means in plain words, two answers of equal size and
// look (neither chosen beforehand), a link to the privacy policy (the setting
// links.privacy_policy) and the region check. The back key does nothing: the question wants an
// answer. Like the other menus it stands over the turning table, its texts and answers on one
// translucent panel.

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/services/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/ContestacionGDPR.h"
#include "game/ads/GDPRScript.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/PiezasMenu.h"

namespace volandra {

void construyeGDPR(engine::Scene& scene) {
    menu::creaMusica(scene);
    menu::creaCamaraConMesa(scene);
    engine::Transform& canvas = menu::creaCanvas(scene);
    // From over the title's two lines to under the privacy link.
    menu::creaFondoPanel(scene, canvas, {0.5f, 0.53f}, {1000.0f, 1540.0f}).color =
        menu::kColorPanelDenso;
    menu::creaLevelLoader(scene);

    menu::creaTexto(scene, canvas, "Titulo", "Adverts and your privacy", {0.5f, 0.85f}, 84.0f);
    engine::Text& cuerpo = menu::creaTexto(
        scene, canvas, "Explicacion",
        "Volandra is free to play and shows adverts. Personalised adverts are chosen using an "
        "identifier of this device and how you use apps. Non-personalised adverts use neither; "
        "you see as many adverts either way.\n\nYou can change your answer at any time in "
        "Settings, Ad privacy.",
        {0.5f, 0.64f}, 50.0f, 920.0f);
    cuerpo.bold = false;
    cuerpo.size.y = 560.0f;

    auto& contestacion = scene.createObject("ContestacionGDPR").addComponent<ContestacionGDPR>();
    // The two answers look and weigh the same: same size, same colour, one above the other.
    const engine::Vec2 tamano{860.0f, 170.0f};
    menu::creaBoton(
        scene, canvas, "BotonPersonalizados", "Personalised adverts", {0.5f, 0.40f}, tamano,
        menu::kBlanco, [&contestacion] { contestacion.SeleccionaAnunciosPersonalizados(); }, 58.0f);
    menu::creaBoton(
        scene, canvas, "BotonNoPersonalizados", "Non-personalised adverts", {0.5f, 0.29f}, tamano,
        menu::kBlanco, [&contestacion] { contestacion.SeleccionaAnunciosNOPersonalizados(); },
        58.0f);

    const engine::Settings* settings = scene.services().settings;
    const std::string politica = settings ? settings->get("links.privacy_policy") : "";
    if (!politica.empty()) {
        menu::creaEnlace(scene, canvas, "EnlacePrivacidad",
                         "Read our <link=\"" + politica + "\"><color=" + menu::kColorEnlace +
                             ">privacy policy</color></link>",
                         {0.5f, 0.17f}, 48.0f);
    }

    scene.createObject("GDPRScript").addComponent<GDPRScript>();
}

}  // namespace volandra
