#pragma once
// The services whose backends depend on where the game runs: the stored preferences, the
// operating system (locale, links, quitting), the share sheet and the HTTP client. The Linux
// desktop's are made in app/common/DesktopServices.cpp, the browser's in app/web/; each build
// links one of the two, and GameProgram asks it for them.

#include <memory>
#include <string>

namespace engine {
class HttpClient;
class Log;
class OperatingSystem;
class PrefsStore;
class Settings;
class ShareSheet;
class Trace;
}  // namespace engine

namespace volandra::app {

struct GameProgramOptions;

struct PlatformServices {
    std::unique_ptr<engine::PrefsStore> prefs;
    /// Where the preferences live (other files of the player's, the analytics', go beside).
    std::string prefsPath;
    /// The system the game talks to, and the one that answers behind it when `os` only records
    /// (a headless run asks the machine's locale but opens nothing).
    std::unique_ptr<engine::OperatingSystem> os;
    std::unique_ptr<engine::OperatingSystem> machine;
    std::unique_ptr<engine::ShareSheet> share;
    std::unique_ptr<engine::HttpClient> http;
};

/// What the platform's services are built from; everything outlives them.
struct PlatformContext {
    const GameProgramOptions& options;
    engine::Log& log;
    engine::Trace& trace;
    const engine::Settings& settings;
};

PlatformServices makePlatformServices(const PlatformContext& context);

}  // namespace volandra::app
