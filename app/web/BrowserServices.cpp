// The browser's services: preferences in SQLite on the page's persistent storage (IndexedDB),
// the locale, links and quitting through the page, the browser's share sheet and fetch.
#include <filesystem>

#include "app/common/GameProgram.h"
#include "app/common/PlatformServices.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/SqlitePrefsStore.h"
#include "engine/services/web/BrowserOperatingSystem.h"
#include "engine/services/web/BrowserShareSheet.h"
#include "engine/services/web/FetchHttpClient.h"
#include "engine/services/web/IdbfsPrefsStore.h"

namespace volandra::app {

PlatformServices makePlatformServices(const PlatformContext& context) {
    const GameProgramOptions& options = context.options;
    PlatformServices made;
    if (options.desktop) {
        made.prefsPath = engine::IdbfsPrefsStore::defaultPath();
        made.prefs = std::make_unique<engine::IdbfsPrefsStore>(context.log);
    } else {
        // A headless match keeps its preferences off the player's: in the page's memory only.
        made.prefsPath = "/tmp/volandra-headless/prefs.sqlite";
        std::filesystem::create_directories("/tmp/volandra-headless");
        made.prefs = std::make_unique<engine::SqlitePrefsStore>(made.prefsPath, context.log);
    }
    made.os = std::make_unique<engine::BrowserOperatingSystem>(context.log, options.region,
                                                               options.language);
    if (options.desktop) {
        made.share = std::make_unique<engine::BrowserShareSheet>(context.log, &context.trace);
    } else {
        // A headless run in the page (the determinism check) records, as the native runner does.
        made.share = std::make_unique<engine::RecordingShareSheet>(&context.trace);
        made.machine = std::move(made.os);
        made.os =
            std::make_unique<engine::RecordingOperatingSystem>(&context.trace, made.machine.get());
    }
    made.http = std::make_unique<engine::FetchHttpClient>(
        engine::FetchHttpOptions::fromSettings(context.settings), &context.trace);
    return made;
}

}  // namespace volandra::app
