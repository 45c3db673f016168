/*
 * Turns the primary button's press, hold and release into the life of one pad at a time, with
 * newPad and contadorTiempo carrying the state between the three steps. The template is checked
 * before any of them runs, so they can use it without testing it again.
 */
#include "game/table/GeneradorPads.h"

#include <cmath>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/input/Input.h"
#include "engine/render/Animator.h"
#include "game/table/PadMouseClickCrece.h"
#include "game/table/PuntoBajoPuntero.h"
#include "game/table/TouchPad.h"

namespace volandra {

namespace {

/// A float as the log writes it: up to seven significant digits ("0.01666667", "1").
std::string texto(float valor) {
    // The longest finite result, such as "-1.234567e-38", takes 13 characters plus the terminator.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(valor));
    return buffer;
}

}  // namespace

bool GeneradorPads::plantillaValida() {
    const char* falta = nullptr;
    if (!pad)
        falta = "has no pad template";
    else if (!pad->root().getComponent<PadMouseClickCrece>())
        falta = "has a pad template without a PadMouseClickCrece";
    // Only the message is limited to once; the check itself runs every frame, so a template
    // assigned later starts working.
    if (falta && !avisado_) {
        avisado_ = true;
        log().error("GeneradorPads on '" + gameObject().name() + "' " + falta +
                    ": it makes no pads");
    }
    return falta == nullptr;
}

void GeneradorPads::update() {
    if (!plantillaValida())
        return;
    const engine::Input& entrada = scene().system<engine::Input>();
    if (entrada.getMouseButtonDown(0))
        Pulsa();
    if (entrada.getMouseButton(0))
        Mantiene();
    if (entrada.getMouseButtonUp(0))
        Suelta();
}

void GeneradorPads::Pulsa() {
    // The braces fill RectanguloMesa by position: both x bounds, both z bounds, then the height.
    // Swapped floats would still compile.
    const auto punto = PuntoBajoPuntero(scene(), {limiteXinferior, limiteXsuperior, limiteZinferior,
                                                  limiteZsuperior, posicionInicialY});
    if (!punto)
        return;
    if (transform().childCount() > 0) {
        // Any child makes childCount positive, so newPad needs its own null test. The pointer to
        // the destroyed pad is replaced below, before this method returns.
        if (newPad)
            scene().destroy(newPad->gameObject());
        contadorTiempo = 0.0f;
    }
    engine::GameObject& hecho =
        scene().instantiate(*pad, *punto, transform().rotation(), &transform());
    newPad = hecho.getComponent<PadMouseClickCrece>();
    if (auto* animador = hecho.getComponent<engine::Animator>())
        animador->setBool(PadMouseClickCrece::kParametroCreciendo, true);
}

void GeneradorPads::Mantiene() {
    const auto maximo = static_cast<float>(tiempoMaximoCrecimiento);
    if (contadorTiempo >= maximo) {
        contadorTiempo = maximo;
        return;
    }
    contadorTiempo += time().dt();
    log().info(texto(contadorTiempo));
    // Caps within the frame that crosses the limit, after the value was logged: with a cap of 1,
    // 0.99 plus a step of 0.02 logs 1.01 and then stores 1.
    if (std::floor(std::fmod(contadorTiempo, 60.0f)) >= maximo)
        contadorTiempo = maximo;
}

void GeneradorPads::Suelta() {
    // newPad outlives the release, so releasing after a press that met nothing comes through here
    // again with the old pad.
    if (!newPad)
        return;
    if (auto* animador = newPad->getComponent<engine::Animator>())
        animador->setEnabled(false);
    contadorTiempo = 0.0f;
}

void GeneradorPads::onCollisionEnter(const engine::Collision& collision) {
    EmpujaBola(*this, collision, aumentoVelocidadX * static_cast<float>(tiempoMaximoCrecimiento));
}

}  // namespace volandra
