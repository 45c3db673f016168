/*
 * Turns the render.scale text into a ResolutionSetting: text that parses is returned as parsed,
 * and anything else logs one warning, with the text escaped, and yields the default-constructed
 * setting, so callers handle no error.
 */
#include "engine/platform/ResolutionSettings.h"

#include "engine/core/Log.h"
#include "engine/core/OutsideText.h"
#include "engine/services/Settings.h"

namespace engine {

ResolutionSetting resolutionSetting(const Settings& settings, Log& log) {
    const std::string text = settings.get(kRenderScaleKey, "auto");
    if (const std::optional<ResolutionSetting> setting = ResolutionSetting::parse(text))
        return *setting;
    log.warning(std::string(kRenderScaleKey) + " is neither auto nor a number from 0.5 to 1: " +
                escapedForLog(text) + "; the resolution follows the frame time");
    return ResolutionSetting{};
}

}  // namespace engine
