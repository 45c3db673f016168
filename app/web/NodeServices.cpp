// The services of the headless runner built for WebAssembly and run by Node (scripts/web
// headless): the native runner's, as far as a page's build has them. Node's file system is the
// machine's own (NODERAWFS), so the preferences are SQLite in the file given or the same default
// place as natively; the locale is the machine's, read from its environment as natively
// (node-environment.js hands Node's environment over), and opened addresses, shares and quitting
// are recorded, not done. Requests go through fetch as in the page: with no score server set,
// every one fails at once (its address is not http), in the same words as the native runner's.
#include "app/common/GameProgram.h"
#include "app/common/PlatformServices.h"
#include "engine/services/LinuxOperatingSystem.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/Settings.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/SqlitePrefsStore.h"
#include "engine/services/XdgOpen.h"
#include "engine/services/web/FetchHttpClient.h"

namespace engine {

// The machine's system is asked for its locale only: the runner records addresses, never opens
// them, and Node's WebAssembly cannot start a program anyway.
bool openWithDesktop(const std::string& address, std::string& error) {
    error = "the headless runner under Node opens no address (" + address + ")";
    return false;
}

}  // namespace engine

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
    made.machine = std::make_unique<engine::LinuxOperatingSystem>(context.log, std::move(machine));
    made.os =
        std::make_unique<engine::RecordingOperatingSystem>(&context.trace, made.machine.get());
    made.share = std::make_unique<engine::RecordingShareSheet>(&context.trace);
    made.http = std::make_unique<engine::FetchHttpClient>(
        engine::FetchHttpOptions::fromSettings(context.settings), &context.trace);
    return made;
}

}  // namespace volandra::app
