/*
 * Puts the event's name among the caller's fields and records them together as one entry.
 */
#include "game/powerups/TrazaPowerUps.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Trace.h"

namespace volandra {

void TrazaPowerUp(engine::Scene& scene, const std::string& evento, nlohmann::json campos) {
    engine::Trace* trace = scene.services().trace;
    if (!trace)
        return;
    // Replaces an "event" field already in campos.
    campos["event"] = evento;
    trace->record("powerup", std::move(campos));
}

nlohmann::json PosicionTraza(const engine::GameObject& objeto) {
    const engine::Vec3 p = objeto.transform().position();
    // nlohmann::json turns a braced list of plain numbers into an array.
    return {p.x, p.y, p.z};
}

}  // namespace volandra
