#include "game/scenes/PantallaPausa.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Modal.h"
#include "engine/ui/Text.h"
#include "game/core/Pausa.h"
#include "game/core/ZonaSinEtiquetas.h"
#include "game/scenes/PiezasMenu.h"

namespace volandra {

namespace {

/// Above the match's overlays (the game-over overlay is 10), below the adverts.
constexpr int kOrdenPanel = 20;
/// The button: a square in the top right corner, layout pixels of 1080 x 1920.
constexpr float kLadoBoton = 120.0f;
const engine::Vec2 kSitioBoton{-90.0f, -90.0f};
const engine::Vec4 kColorBoton{0.1f, 0.12f, 0.18f, 0.6f};
const engine::Vec4 kColorBarras{1.0f, 1.0f, 1.0f, 0.95f};
/// The panel: a dark card in the middle, on a veil that dims the table.
const engine::Vec4 kColorVelo{0.02f, 0.02f, 0.05f, 0.6f};
const engine::Vec4 kColorTarjeta{0.08f, 0.1f, 0.16f, 0.96f};
const engine::Vec4 kColorTitulo{1.0f, 0.85f, 0.2f, 1.0f};

void creaBoton(engine::Scene& scene, engine::GameObject& canvas, engine::GameObject*& sale) {
    engine::GameObject& objeto = scene.createObject("BotonPausa", &canvas.transform());
    auto& boton = objeto.addComponent<engine::Button>();
    boton.anchored = true;
    boton.anchor = {1.0f, 1.0f};
    boton.anchorOffset = kSitioBoton;
    boton.size = {kLadoBoton, kLadoBoton};
    boton.color = kColorBoton;
    objeto.addComponent<ZonaSinEtiquetas>();  // the pop-up labels keep clear of it
    // Two bars, the pause sign, as children that move with the button.
    for (float x : {-18.0f, 18.0f}) {
        engine::GameObject& barra = scene.createObject("BarraPausa", &objeto.transform());
        barra.transform().setLocalPosition({x, 0.0f, 0.0f});
        auto& imagen = barra.addComponent<engine::Image>();
        imagen.size = {22.0f, 64.0f};
        imagen.color = kColorBarras;
        imagen.cornerRadius = 4.0f;
    }
    sale = &objeto;
}

engine::GameObject& creaPanel(engine::Scene& scene) {
    engine::GameObject& panel = scene.createObject("PanelPausa");
    auto& capa = panel.addComponent<engine::Canvas>();
    capa.sortingOrder = kOrdenPanel;
    capa.referenceResolution = {1080.0f, 1920.0f};
    panel.addComponent<engine::Modal>();
    engine::Transform& raiz = panel.transform();

    engine::GameObject& velo = scene.createObject("VeloPausa", &raiz);
    auto& fondo = velo.addComponent<engine::Image>();
    fondo.anchored = true;
    fondo.fullScreen = true;
    fondo.size = {8000.0f, 8000.0f};
    fondo.color = kColorVelo;

    engine::GameObject& tarjeta = scene.createObject("TarjetaPausa", &raiz);
    auto& cara = tarjeta.addComponent<engine::Image>();
    cara.anchored = true;
    cara.size = {760.0f, 700.0f};
    cara.color = kColorTarjeta;
    cara.cornerRadius = 36.0f;

    engine::Text& titulo =
        menu::creaTexto(scene, raiz, "TextoPausa", "Paused", {0.5f, 0.5f}, 110.0f, 700.0f);
    titulo.anchorOffset = {0.0f, 210.0f};
    titulo.color = kColorTitulo;
    engine::Button& sigue = menu::creaBoton(scene, raiz, "BotonReanudar", "Resume", {0.5f, 0.5f},
                                            {600.0f, 150.0f}, menu::kVerde);
    sigue.anchorOffset = {0.0f, 10.0f};
    engine::Button& menuPrincipal = menu::creaBoton(scene, raiz, "BotonMenuPrincipal", "Main menu",
                                                    {0.5f, 0.5f}, {600.0f, 150.0f}, menu::kBlanco);
    menuPrincipal.anchorOffset = {0.0f, -190.0f};
    // Shut from the start, so that no frame shows it or counts its labels.
    panel.setActive(false);
    return panel;
}

}  // namespace

Pausa& creaPausa(engine::Scene& scene, engine::GameObject& canvas) {
    engine::GameObject* boton = nullptr;
    creaBoton(scene, canvas, boton);
    // The clock, whose corner the button takes, moves inwards by the button's width and a gap.
    for (engine::Widget* pieza : canvas.getComponentsInChildren<engine::Widget>(true)) {
        const std::string& nombre = pieza->gameObject().name();
        if (nombre == "TextoCuentaAtras" || nombre == "CuentaAtras")
            pieza->anchorOffset.x -= kLadoBoton + 20.0f;
    }
    engine::GameObject& panel = creaPanel(scene);
    auto& pausa = scene.createObject("Pausa").addComponent<Pausa>();
    pausa.panel = &panel;
    pausa.boton = boton;
    return pausa;
}

}  // namespace volandra
