/*
 * Hands the pad's rectangle and height to PuntoBajoPuntero and moves there.
 */
#include "game/table/PadSigueMouse.h"

#include "engine/core/GameObject.h"

namespace volandra {

void PadSigueMouse::update() {
    if (const auto punto = PuntoBajoPuntero(scene(), zona()))
        transform().setPosition(*punto);
}

}  // namespace volandra
