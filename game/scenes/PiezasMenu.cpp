/*
 * Builds the objects shared by the menu scenes: camera, backdrop table, overlay canvas, panels,
 * labels, buttons, sliders, links, music and level loader. A scene takes the transform from
 * creaCanvas and hands it to the control builders, which parent their objects to it and place them
 * by screen fractions. The builders keep no state between calls; what they make belongs to the
 * scene, and the references returned let a caller adjust a piece afterwards. The table backdrop
 * reuses the match's own table builder and then switches off its physics and rod drivers, leaving
 * one component to move both camera and rods.
 */
#include "game/scenes/PiezasMenu.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/assets/SoundBank.h"
#include "game/assets/TextureBank.h"
#include "game/menus/LevelLoader.h"
#include "game/menus/MesaGiratoria.h"
#include "game/menus/MusicPlayer.h"
#include "game/menus/OpenHyperLinks.h"
#include "game/menus/PanelMenu.h"
#include "game/scenes/AspectoMesa.h"
#include "game/scenes/Mesa.h"
#include "game/table/Barra.h"
#include "game/table/GeometriaMesa.h"

namespace volandra::menu {

void creaCamara(engine::Scene& scene) {
    // No position or aim is set here: creaCamaraConMesa leaves that to MesaGiratoria, and any
    // other caller gets the camera at its default transform.
    engine::GameObject& objeto = scene.createObject("Main Camera");
    objeto.setTag("MainCamera");
    // The room round the table, as in the match: the floor fades into it at the pool of light's
    // edge, so on a screen of any shape, wherever the camera turns, every edge shows the floor
    // or the room's dark, never the floor's end under a sky.
    objeto.addComponent<engine::Camera>().background = engine::Vec4(assets::kColorSala, 1.0f);
}

void creaCamaraConMesa(engine::Scene& scene) {
    // The camera has to exist first, because the tag lookup further down uses its result without a
    // null test.
    creaCamara(scene);
    // Dressed by the table's builder, as in the match.
    const Mesa mesa = construyeMesaSinGenerador(scene);
    // Only the drawing is wanted: with its colliders and bodies off the physics world holds
    // nothing, and with the rods' drivers off only MesaGiratoria moves them.
    for (engine::Collider* colisionador : scene.findObjectsOfType<engine::Collider>(true))
        colisionador->setEnabled(false);
    // Like the collider sweep before it, this covers the whole scene and not just the table, so
    // objects that need physics must be added after this function has run.
    for (engine::Rigidbody* cuerpo : scene.findObjectsOfType<engine::Rigidbody>(true))
        cuerpo->setEnabled(false);
    for (engine::GameObject* barra : mesa.barras) {
        if (auto* conductor = barra->getComponent<Barra>())
            conductor->setEnabled(false);
        // Driver and animator are looked up separately, so a rod carrying just one of them is
        // still stilled.
        if (auto* animador = barra->getComponent<engine::Animator>())
            animador->setEnabled(false);
    }

    engine::GameObject* camara = scene.findWithTag("MainCamera");
    auto& giro = camara->addComponent<MesaGiratoria>();
    // The middle of the field's length, halfway between the goal line and the far end, at the
    // height of the table top and on its long axis.
    giro.centro = {(GeometriaMesa::kXPorteria + GeometriaMesa::kXFondo) * 0.5f,
                   GeometriaMesa::kAlturaMesa, 0.0f};
    for (engine::GameObject* barra : mesa.barras)
        giro.anadeBarra(barra->transform(), recorridoBarra(*barra, GeometriaMesa::kMitadAncho));
    // This call must follow the centre and the rods, since it works from both.
    giro.update();  // in place before the first frame is drawn
}

engine::Image& creaFondoPanel(engine::Scene& scene, engine::Transform& canvas, engine::Vec2 anchor,
                              engine::Vec2 size) {
    auto& panel = scene.createObject("FondoPanel", &canvas).addComponent<engine::Image>();
    panel.anchored = true;
    panel.anchor = anchor;
    panel.size = size;
    panel.cornerRadius = 48.0f;
    panel.color = kColorPanel;
    // On a screen taller than 9:16 the controls spread over the height: the panel follows.
    const auto* capa = canvas.gameObject().getComponent<engine::Canvas>();
    // Zero stands for a parent without a Canvas: the panel then keeps its fixed size, and the
    // division below is never made with a zero height. With the 1920 layout, a panel 960 high gets
    // a share of 0.5.
    const float altoLayout = capa ? capa->referenceResolution.y : 0.0f;
    if (altoLayout > 0.0f)
        panel.gameObject().addComponent<PanelMenu>().fraccionAlto = size.y / altoLayout;
    return panel;
}

engine::Transform& creaCanvas(engine::Scene& scene) {
    engine::GameObject& canvas = scene.createObject("Canvas");
    canvas.setTag("canvas");
    // creaFondoPanel reads this height back to work out a panel's share, so panel sizes are given
    // in these same layout pixels.
    canvas.addComponent<engine::Canvas>().referenceResolution = {1080.0f, 1920.0f};
    return canvas.transform();
}

void creaMusica(engine::Scene& scene) {
    engine::GameObject& objeto = scene.createObject("MusicPlayer");
    auto& fuente = objeto.addComponent<engine::AudioSource>();
    fuente.clip = assets::clip(assets::Sonido::Musica);
    fuente.loop = true;
    objeto.addComponent<MusicPlayer>();
}

void creaLevelLoader(engine::Scene& scene) {
    scene.createObject("LevelLoader").addComponent<LevelLoader>();
}

engine::Text& creaTexto(engine::Scene& scene, engine::Transform& canvas, const std::string& nombre,
                        const std::string& texto, engine::Vec2 anchor, float fontSize,
                        float width) {
    engine::GameObject& objeto = scene.createObject(nombre, &canvas);
    auto& etiqueta = objeto.addComponent<engine::Text>();
    etiqueta.text = texto;
    etiqueta.fontSize = fontSize;
    etiqueta.bold = true;
    // The box is one line high with some air: a font size of 110 gives 154. The height does not
    // grow when a long text wraps.
    etiqueta.size = {width, fontSize * 1.4f};
    etiqueta.anchored = true;
    etiqueta.anchor = anchor;
    return etiqueta;
}

engine::Button& creaBoton(engine::Scene& scene, engine::Transform& canvas,
                          const std::string& nombre, const std::string& caption,
                          engine::Vec2 anchor, engine::Vec2 size, engine::Vec4 color,
                          std::function<void()> onClick, float captionSize) {
    engine::GameObject& objeto = scene.createObject(nombre, &canvas);
    auto& boton = objeto.addComponent<engine::Button>();
    boton.size = size;
    boton.anchored = true;
    boton.anchor = anchor;
    boton.color = color;
    // An empty function tests false, so a button made without an action gets no listener and the
    // caller can attach one later through the returned reference.
    if (onClick)
        boton.addListener(std::move(onClick));
    // The caption is a child without an anchor of its own, so it follows the button when a caller
    // shifts anchorOffset. Its name derives from the button's: "BotonReanudar" gets
    // "TextoBotonReanudar".
    engine::GameObject& rotulo = scene.createObject("Texto" + nombre, &objeto.transform());
    auto& texto = rotulo.addComponent<engine::Text>();
    texto.text = caption;
    // Zero or a negative size selects the proportional caption: a button 150 high gets letters of
    // 60.
    texto.fontSize = captionSize > 0.0f ? captionSize : size.y * 0.4f;
    texto.bold = true;
    texto.color = kTinta;
    texto.size = size;
    return boton;
}

engine::Slider& creaSlider(engine::Scene& scene, engine::Transform& canvas,
                           const std::string& nombre, engine::Vec2 anchor, float min, float max,
                           bool wholeNumbers) {
    engine::GameObject& objeto = scene.createObject(nombre, &canvas);
    auto& slider = objeto.addComponent<engine::Slider>();
    slider.size = {760.0f, 90.0f};
    slider.anchored = true;
    slider.anchor = anchor;
    // Only the range is set here; the starting value is left to the caller.
    slider.minValue = min;
    slider.maxValue = max;
    slider.wholeNumbers = wholeNumbers;
    slider.color = kAmarillo;
    return slider;
}

engine::Text& creaEnlace(engine::Scene& scene, engine::Transform& canvas, const std::string& nombre,
                         const std::string& richText, engine::Vec2 anchor, float fontSize) {
    // The label comes with creaTexto's default width of 960 and in bold, which is undone next so
    // that links read as plain text.
    engine::Text& etiqueta = creaTexto(scene, canvas, nombre, richText, anchor, fontSize);
    etiqueta.bold = false;
    etiqueta.richText = true;
    etiqueta.raycastTarget = true;  // taps reach OpenHyperLinks
    etiqueta.gameObject().addComponent<OpenHyperLinks>();
    return etiqueta;
}

}  // namespace volandra::menu
