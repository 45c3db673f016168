/*
 * Opens the tapped link in three steps, each of which can stop the rest: the label finds the link
 * under the pointer, its address is checked, and the operating system service, if present, opens
 * it.
 */
#include "game/menus/OpenHyperLinks.h"

#include <cctype>
#include <string>

#include "engine//core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/services/OperatingSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"

namespace volandra {

bool esDireccionWeb(const std::string& address) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed and be
    // refused as control characters.
    for (const char c : address)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;  // a control character has no place in an address
    std::string inicio;
    for (const char c : address.substr(0, 8))
        inicio += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const std::string esquema : {"http://", "https://"})
        if (inicio.starts_with(esquema) && address.size() > esquema.size())
            return true;
    return false;
}

void OpenHyperLinks::start() {
    textoComponente = getComponent<engine::Text>();
    canvas = nullptr;
    // Starts at this object itself and stops at the nearest canvas on the way up.
    for (engine::Transform* t = &transform(); t && !canvas; t = t->parent())
        canvas = t->gameObject().getComponent<engine::Canvas>();
    camera = nullptr;  // every canvas draws as a screen overlay
}

void OpenHyperLinks::onPointerClick(engine::Vec2) {
    if (!textoComponente)
        return;
    const engine::Vec2 pointer = scene().system<engine::Input>().mousePosition();
    const int indice = textoComponente->linkAt(pointer);
    if (indice < 0)
        return;
    const std::string direccion = textoComponente->linkId(indice);
    if (!esDireccionWeb(direccion)) {
        log().warning("link not opened, not a web address: " + direccion);
        return;
    }
    if (engine::OperatingSystem* os = services().os)
        os->openUrl(direccion);
}

}  // namespace volandra
