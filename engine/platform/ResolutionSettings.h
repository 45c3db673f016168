#pragma once
// The `render.scale` setting of a window program: "auto" (the default) lets the frame times pick
// the world's resolution, a number from 0.5 to 1 fixes the fraction of each side it is drawn at
// (engine::ResolutionController). A device's or a site's tuning, not the player's, so a setting
// (the file, or VOLANDRA_RENDER_SCALE) rather than a stored preference.

#include "engine/render/ResolutionController.h"

namespace engine {

class Log;
class Settings;

/// The setting's key.
inline constexpr const char* kRenderScaleKey = "render.scale";

/// The world's resolution that `settings` ask for; a value that is neither "auto" nor a number
/// from 0.5 to 1 is said in `log`, and the resolution is then automatic.
ResolutionSetting resolutionSetting(const Settings& settings, Log& log);

}  // namespace engine
