/*
 * Freezes a match and sets it going again through three plain methods, which start() also wires to
 * the buttons and the panel's back key. They share the paused flag, the saved time scale and the
 * held audio device. Pausar fills these in, Reanudar gives back both scale and sound, and
 * VuelveAlMenu gives back only the sound before handing over to the match controller.
 */
#include "game/core/Pausa.h"

#include "engine/audio/AudioDevice.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/ui/Button.h"
#include "engine/ui/Modal.h"
#include "game/core/MotorJuegos.h"

namespace volandra {

namespace {

engine::Button* botonLlamado(engine::GameObject* raiz, const char* nombre) {
    if (!raiz)
        return nullptr;
    for (engine::Button* boton : raiz->getComponentsInChildren<engine::Button>(true)) {
        if (boton->gameObject().name() == nombre)
            return boton;
    }
    return nullptr;
}

}  // namespace

Pausa::~Pausa() {
    sueltaSonido();
}

void Pausa::start() {
    if (engine::Button* abre = boton ? boton->getComponent<engine::Button>() : nullptr)
        abre->addListener([this] { Pausar(); });
    if (engine::Button* sigue = botonLlamado(panel, "BotonReanudar"))
        sigue->addListener([this] { Reanudar(); });
    if (engine::Button* menu = botonLlamado(panel, "BotonMenuPrincipal"))
        menu->addListener([this] { VuelveAlMenu(); });
    if (panel) {
        // The back key keeps its rule while paused: it leaves the match at once.
        if (auto* modal = panel->getComponent<engine::Modal>())
            modal->addBackListener([this] { VuelveAlMenu(); });
        panel->setActive(false);
    }
}

void Pausa::update() {
    // The cheap activeSelf test comes first, so the search of the scene stops once the button is
    // hidden.
    if (boton && boton->activeSelf() && partidaAcabada())
        boton->setActive(false);
}

bool Pausa::partidaAcabada() const {
    const MotorJuegos* motor = scene().findObjectOfType<MotorJuegos>();
    // A scene with no controller counts as a match still running, so Pausar works there too.
    return motor && motor->nivelAcabado;
}

void Pausa::Pausar() {
    // A second call while paused would save the frozen scale 0, and Reanudar would then leave the
    // game stopped. With the guard, a match at 0.8 goes 0.8, 0, 0.8.
    if (enPausa_ || partidaAcabada())
        return;
    enPausa_ = true;
    escalaAntes_ = time().timeScale;
    time().timeScale = 0.0;
    if (engine::AudioDevice* sonido = services().audio) {
        sonido->hold(engine::AudioDevice::Hold::GamePause, true);
        sonidoRetenido_ = sonido;
    }
    if (panel)
        panel->setActive(true);
    if (boton)
        boton->setActive(false);
    log().info("Partida en pausa");
}

void Pausa::Reanudar() {
    if (!enPausa_)
        return;
    enPausa_ = false;
    time().timeScale = escalaAntes_;
    sueltaSonido();
    if (panel)
        panel->setActive(false);
    if (boton)
        boton->setActive(true);
    log().info("Partida reanudada");
}

void Pausa::VuelveAlMenu() {
    // The menu's time scale is LoadMainMenu's to set; the sound is this pause's to give back.
    enPausa_ = false;
    sueltaSonido();
    if (auto* motor = scene().findObjectOfType<MotorJuegos>())
        motor->VuelveAlMenu();
    else
        log().warning("pause: the scene has no match controller");
}

void Pausa::sueltaSonido() {
    if (sonidoRetenido_)
        sonidoRetenido_->hold(engine::AudioDevice::Hold::GamePause, false);
    // Forgetting the device makes a repeated call harmless: the destructor also runs this after
    // Reanudar or VuelveAlMenu has already let go.
    sonidoRetenido_ = nullptr;
}

}  // namespace volandra
