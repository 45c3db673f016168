/*
 * On start, compares the device's region name with the member list by exact, case-sensitive match
 * and keeps the result in paisMiembro, which EsMiembroUE() returns.
 */
#include "game/ads/GDPRScript.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/services/OperatingSystem.h"

namespace volandra {

void GDPRScript::start() {
    // The service pointer may be null, so each use of it below is guarded.
    const engine::OperatingSystem* os = services().os;
    const std::string region = os ? os->regionEnglishName() : "";
    log().info("Pais encontrado " + region);
    log().info("This system is in " + (os ? os->systemLanguage() : std::string()));
    // A region of "Spain" logs one match and 27 lines of "otro pais".
    for (const std::string& miembro : euMemberCountries) {
        if (region == miembro) {
            paisMiembro = true;
            log().info("miembro de la union europea");
        } else {
            log().info("otro pais");
        }
    }
    log().info(region);
    log().info(os && os->internetReachable() ? "Network available!" : "Network unavailable!");
}

}  // namespace volandra
