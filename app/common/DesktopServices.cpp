// The Linux desktop's services: preferences in SQLite in the user's data directory, the locale
// and links through the machine (recorded, not opened, unless the program is the window), the
// desktop's share sheet in the window, and libcurl.
#include "app/common/GameProgram.h"
#include "app/common/PlatformServices.h"
#include "engine/platform/DesktopShareSheet.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/LinuxOperatingSystem.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/SqlitePrefsStore.h"

namespace volandra::app {

PlatformServices makePlatformServices(const PlatformContext& context) {
    const GameProgramOptions& options = context.options;
    PlatformServices made;
    made.prefsPath =
        options.prefsPath.empty() ? engine::SqlitePrefsStore::defaultPath() : options.prefsPath;
    made.prefs = std::make_unique<engine::SqlitePrefsStore>(made.prefsPath, context.log);

    engine::LinuxSystemOptions machine;
    machine.region = options.region;
    machine.language = options.language;
    auto system = std::make_unique<engine::LinuxOperatingSystem>(context.log, std::move(machine));
    if (options.desktop) {
        made.os = std::move(system);
    } else {
        made.os = std::make_unique<engine::RecordingOperatingSystem>(&context.trace, system.get());
        made.machine = std::move(system);
    }
    // The window shares through the desktop (clipboard and mail composer), the runner records.
    if (options.desktop)
        made.share = std::make_unique<engine::DesktopShareSheet>(context.log, &context.trace);
    else
        made.share = std::make_unique<engine::RecordingShareSheet>(&context.trace);
    // The network for real in both programs: with no score server set, every request fails at
    // once (its address is not http), so a run without one stays repeatable.
    made.http = std::make_unique<engine::CurlHttpClient>(
        engine::CurlHttpOptions::fromSettings(context.settings), &context.trace);
    return made;
}

}  // namespace volandra::app
