#pragma once
// What the game programs share at start-up: the log, the trace, the settings, the stored
// preferences, the service backends and the Scene with every scene of the game registered. A
// program builds one GameProgram, picks its input source and runs frames through it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"
#include "engine/core/Trace.h"
#include "engine/platform/GameDescription.h"
#include "engine/platform/Program.h"
#include "engine/services/LastMatchReplay.h"
#include "engine/services/Settings.h"

namespace engine {
class PrefsStore;
class Analytics;
class OperatingSystem;
class ShareSheet;
class AdBackends;
class AdNetwork;
class VideoAds;
class FileAnalytics;
class HttpClient;
}  // namespace engine

namespace volandra::app {

class MatchRecorder;

struct GameProgramOptions {
    std::uint64_t seed = 1;
    /// Preferences file; empty for the user's data directory.
    std::string prefsPath;
    /// `--pref KEY=VALUE` writes, applied before the first scene loads.
    std::vector<std::string> prefWrites;
    /// JSON-lines trace file; empty keeps no trace, unless traceInMemory.
    std::string tracePath;
    /// With no trace file, keep the trace's events in memory (the browser's page reads them).
    bool traceInMemory = false;
    /// Settings file; empty for the one shipped with the game.
    std::string settingsPath;
    int screenWidth = 1080;
    int screenHeight = 1920;
    /// Print log lines on standard error.
    bool echoLog = true;
    /// Serve the game's own adverts (its description's makeAdverts), drawn in the scene over the
    /// game (the window, the page). Otherwise, or when the game has none, the advert calls are
    /// recorded to the trace and every load fills at once, so that a headless run stays the
    /// same from one run to the next.
    bool houseAds = false;
    /// Open addresses with the desktop (xdg-open) and quit for real (the window). Otherwise
    /// opening and quitting are recorded to the trace; the region, language and reachability
    /// are the machine's own either way.
    bool desktop = false;
    /// The region's and the language's English names given outright (--region, --language).
    std::optional<std::string> region;
    std::optional<std::string> language;
};

/// Splits "KEY=VALUE" and writes it to `store`: an integer when VALUE is one, a float when it has
/// a decimal point, a text otherwise. Throws std::invalid_argument on a missing '=' or key.
void writePreference(engine::PrefsStore& store, const std::string& assignment);
/// Throws as writePreference would, writing nothing: command lines are checked whole before any
/// stored value changes.
void checkPreference(const std::string& assignment);

/// Whether `game` has a scene called `name`; checked before a program opens anything, so that a
/// wrong name changes no stored preference (--pref writes happen at start-up).
bool hasScene(const engine::GameDescription& game, const std::string& name);

class GameProgram : public engine::Program {
  public:
    /// `audio` replaces the recording audio device (the window passes its mixer). Throws
    /// std::runtime_error when the trace file cannot be written, the settings file cannot be used
    /// (loadProgramSettings) or a --pref is malformed.
    /// `game` is kept for the program's life.
    GameProgram(const engine::GameDescription& game, const GameProgramOptions& options,
                std::unique_ptr<engine::AudioDevice> audio = nullptr);
    ~GameProgram() override;
    GameProgram(const GameProgram&) = delete;
    GameProgram& operator=(const GameProgram&) = delete;

    engine::Scene& scene() override { return *scene_; }
    /// Ends the run as the program's end does (the scene goes, and its last sounds stop, stamped
    /// in the trace) while the log and the trace stay readable: a page's headless match, whose
    /// trace is read after it, ends as the native runner's does. Only log() and trace() may be
    /// used afterwards.
    void closeScene();
    engine::Log& log() { return log_; }
    engine::Trace& trace() { return *trace_; }
    engine::Settings& settings() { return settings_; }
    engine::Services& services() { return services_; }
    /// The last match's replay, which the game sends with its score.
    engine::LastMatchReplay& replays() { return replays_; }
    /// From now on records every match played (MatchRecorder) around the input's source as it
    /// now is, each frame a whole number of `frameStep` seconds, writing each match's replay
    /// beside the player's preferences as "last-match.vrpl" (none without a preferences file).
    void recordMatches(double frameStep);
    /// The seed the program's scene began with.
    std::uint64_t seed() const { return seed_; }
    /// Where a file of the player's called `name` goes: beside the preferences, or "" when the
    /// program keeps none.
    std::string playerFile(const std::string& name) const;

    /// Asks for `name` to be loaded on the next frame.
    void loadScene(const std::string& name);
    /// Runs one frame of `seconds` and records a "scene" trace event when the frame loaded one.
    void runFrame(double seconds) override;
    /// Whether the game asked to quit (the quit service or the scene).
    bool quitRequested() const override;
    /// Silences the sound while the game is in the background, with a log line each way.
    void backgroundChanged(bool inBackground) override;
    const std::string& activeScene() const { return scene_->sceneManager().activeSceneName(); }

    const engine::GameDescription& game() const { return game_; }

  private:
    engine::GameDescription game_;
    engine::Log log_;
    std::unique_ptr<engine::Trace> trace_;
    engine::Settings settings_;
    engine::Services services_;
    std::unique_ptr<engine::PrefsStore> prefs_;
    std::unique_ptr<engine::AudioDevice> audio_;
    engine::RecordingAudioDevice* recordingAudio_ = nullptr;
    std::unique_ptr<engine::Analytics> analytics_;
    engine::FileAnalytics* fileAnalytics_ = nullptr;
    std::unique_ptr<engine::OperatingSystem> machine_;
    std::unique_ptr<engine::OperatingSystem> os_;
    // The game's own adverts, drawing in the scene (after os_, which they open addresses
    // with); or, without them, the recording backends.
    std::unique_ptr<engine::AdBackends> gameAds_;
    std::unique_ptr<engine::AdNetwork> recordingAds_;
    std::unique_ptr<engine::VideoAds> recordingVideoAds_;
    std::unique_ptr<engine::ShareSheet> share_;
    std::unique_ptr<engine::HttpClient> http_;
    engine::LastMatchReplay replays_;
    std::string prefsPath_;
    std::uint64_t seed_ = 1;
    std::unique_ptr<engine::Scene> scene_;
    std::unique_ptr<MatchRecorder> matchRecorder_;
    std::uint64_t loadsSeen_ = 0;
};

}  // namespace volandra::app
