/*
 * Turns `--pref` assignments into typed stored values, and assembles the log, trace, settings,
 * service backends and scene of a run. The constructor fills `services_` with raw pointers to
 * objects that the program's members own, then builds the scene on that table, so the order of
 * both the steps and the member declarations matters. Each frame steps the scene, polls the
 * preferences and traces scene loads, with the match recorder called first and last. The trace and
 * the analytics file borrow the scene's clock, which closeScene takes back.
 */
#include "app/common/GameProgram.h"

#include <filesystem>
#include <stdexcept>

#include "app/common/MatchRecorder.h"
#include "app/common/PlatformServices.h"
#include "app/common/ProgramSettings.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/services/AdNetwork.h"
#include "engine/services/Analytics.h"
#include "engine/services/FileAnalytics.h"
#include "engine/services/HttpClient.h"
#include "engine/services/OperatingSystem.h"
#include "engine/services/PrefsStore.h"
#include "engine/services/ShareSheet.h"
#include "engine/services/VideoAds.h"

namespace volandra::app {

namespace {

/// The analytics file of the user's data directory, with each event also in the run's trace.
class TracedFileAnalytics : public engine::Analytics {
  public:
    TracedFileAnalytics(std::unique_ptr<engine::FileAnalytics> file, engine::Trace* trace)
        : file_(std::move(file)), traced_(trace) {}
    bool customEvent(const std::string& name, const Values& values) override {
        // The trace gets the event whatever the file does with it; only the file's result goes
        // back to the caller.
        traced_.customEvent(name, values);
        return file_->customEvent(name, values);
    }

  private:
    std::unique_ptr<engine::FileAnalytics> file_;
    engine::RecordingAnalytics traced_;
};

/// Optional sign, then one or more digits.
std::size_t digitsAt(const std::string& text, std::size_t at) {
    // The count is 0 when no digit stands at `at`, so callers must check for an empty run; signs
    // are left to afterSign.
    std::size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9')
        ++end;
    return end - at;
}

std::size_t afterSign(const std::string& text, std::size_t at) {
    // Skips one sign at most: in "+-5" the digits would have to start at the '-', so the value
    // ends up stored as text.
    return at < text.size() && (text[at] == '+' || text[at] == '-') ? at + 1 : at;
}

/// [+-]?[0-9]+
bool looksLikeInteger(const std::string& text) {
    const std::size_t start = afterSign(text, 0);
    const std::size_t digits = digitsAt(text, start);
    // The digits must reach the end of the text: "12a" has 2 digits but a size of 3, so it is no
    // integer.
    return digits > 0 && start + digits == text.size();
}

/// [+-]?([0-9]+.[0-9]* | .[0-9]+)([eE][+-]?[0-9]+)?  — a decimal point is what makes a float.
bool looksLikeDecimal(const std::string& text) {
    std::size_t at = afterSign(text, 0);
    const std::size_t whole = digitsAt(text, at);
    at += whole;
    // Without a point this is no float, so "1e5" is neither kind of number and is stored as text.
    if (at >= text.size() || text[at] != '.')
        return false;
    ++at;
    const std::size_t fraction = digitsAt(text, at);
    at += fraction;
    // "5." and ".5" pass, while a lone "." or "-." has no digit on either side and stays text.
    if (whole == 0 && fraction == 0)
        return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        at = afterSign(text, at + 1);
        const std::size_t exponent = digitsAt(text, at);
        // An exponent mark needs digits after it: "1.5e" and "1.5e+" stay text.
        if (exponent == 0)
            return false;
        at += exponent;
    }
    return at == text.size();
}

}  // namespace

void writePreference(engine::PrefsStore& store, const std::string& assignment) {
    // The first '=' splits, so "a=b=c" writes "b=c" under "a"; "a=" is allowed and writes an empty
    // text.
    const auto equals = assignment.find('=');
    if (equals == std::string::npos || equals == 0) {
        throw std::invalid_argument("--pref needs KEY=VALUE, got \"" + assignment + "\"");
    }
    const std::string key = assignment.substr(0, equals);
    const std::string value = assignment.substr(equals + 1);
    if (looksLikeInteger(value)) {
        try {
            const long long parsed = std::stoll(value);
            if (parsed >= INT32_MIN && parsed <= INT32_MAX) {
                store.setInt(key, static_cast<std::int32_t>(parsed));
                return;
            }
        } catch (const std::out_of_range&) {
        }
        // Reached both by values that parse but exceed 32 bits, such as 3000000000, and by those
        // too long for stoll, whose exception is swallowed above. A number that does not fit is
        // refused, not stored as text.
        throw std::invalid_argument("--pref " + key + ": " + value +
                                    " does not fit a 32-bit integer");
    }
    if (looksLikeDecimal(value)) {
        float parsed = 0.0f;
        try {
            parsed = std::stof(value);
        } catch (const std::out_of_range&) {
            throw std::invalid_argument("--pref " + key + ": " + value +
                                        " does not fit a 32-bit float");
        }
        store.setFloat(key, parsed);
        return;
    }
    store.setString(key, value);
}

void checkPreference(const std::string& assignment) {
    // Runs the real write against a throwaway store, so the check cannot drift from what
    // writePreference accepts.
    engine::MemoryPrefsStore scratch;
    writePreference(scratch, assignment);
}

bool hasScene(const engine::GameDescription& game, const std::string& name) {
    engine::Log quiet;
    engine::SceneManager scenes(quiet);
    // Uses the same registration as the constructor, on a throwaway manager, so no scene has to be
    // loaded to answer.
    game.registerScenes(scenes);
    return scenes.isRegistered(name);
}

GameProgram::GameProgram(const engine::GameDescription& game, const GameProgramOptions& options,
                         std::unique_ptr<engine::AudioDevice> audio)
    : game_(game) {
    trace_ =
        options.tracePath.empty()
            ? std::make_unique<engine::Trace>(options.traceInMemory ? engine::Trace::Keep::InMemory
                                                                    : engine::Trace::Keep::Nothing)
            : std::make_unique<engine::Trace>(options.tracePath);
    // The log's sink borrows this pointer. `trace_` is declared ahead of the service members, so
    // it is destroyed after them and they can still log while they go.
    engine::Trace* trace = trace_.get();
    log_.attach([trace](const engine::LogLine& line) {
        trace->record("log", {{"level", engine::logLevelName(line.level)}, {"text", line.text}});
    });
    if (options.echoLog)
        log_.attach(engine::Log::consoleSink());

    // The sinks are attached by now, so what loading the settings logs reaches the trace too.
    loadProgramSettings(options, settings_, log_);
    services_.settings = &settings_;
    services_.trace = trace;

    PlatformServices platform = makePlatformServices({options, log_, *trace, settings_});
    const std::string prefsPath = platform.prefsPath;
    prefsPath_ = prefsPath;
    seed_ = options.seed;
    prefs_ = std::move(platform.prefs);
    services_.prefs = prefs_.get();
    if (game_.useStore)
        game_.useStore(prefs_.get());
    for (const std::string& assignment : options.prefWrites) {
        try {
            writePreference(*prefs_, assignment);
        } catch (const std::invalid_argument& e) {
            // std::invalid_argument is not a std::runtime_error, so it is rethrown as the type the
            // constructor promises.
            throw std::runtime_error(e.what());
        }
    }

    if (audio) {
        audio_ = std::move(audio);
    } else {
        auto recording = std::make_unique<engine::RecordingAudioDevice>(trace);
        // Kept beside the owning pointer because runFrame must advance this device; it stays null
        // when the caller passed its own audio.
        recordingAudio_ = recording.get();
        audio_ = std::move(recording);
    }
    services_.audio = audio_.get();
    auto fileAnalytics = std::make_unique<engine::FileAnalytics>(
        engine::FileAnalyticsOptions::fromSettings(
            settings_, log_, engine::FileAnalyticsOptions::pathBeside(prefsPath)),
        log_);
    // Ownership moves into the tracing wrapper on the next line, but the clock must still be set
    // and cleared on the file itself.
    fileAnalytics_ = fileAnalytics.get();
    analytics_ = std::make_unique<TracedFileAnalytics>(std::move(fileAnalytics), trace);
    services_.analytics = analytics_.get();
    // Null in the window. In a headless run `os_` holds a pointer to this object, and being
    // declared after `machine_` it is destroyed first.
    machine_ = std::move(platform.machine);
    os_ = std::move(platform.os);
    services_.os = os_.get();
    if (options.houseAds && game_.makeAdverts)
        gameAds_ = game_.makeAdverts(settings_, log_, trace, os_.get());
    // Tests the object, not the option, since the game may have no makeAdverts or get nothing from
    // it.
    if (gameAds_) {
        services_.ads = &gameAds_->network();
        services_.videoAds = &gameAds_->videoAds();
    } else {
        recordingAds_ = std::make_unique<engine::RecordingAdNetwork>(trace);
        auto video = std::make_unique<engine::RecordingVideoAds>(trace);
        video->ready = true;
        recordingVideoAds_ = std::move(video);
        services_.ads = recordingAds_.get();
        services_.videoAds = recordingVideoAds_.get();
    }
    share_ = std::move(platform.share);
    services_.share = share_.get();
    http_ = std::move(platform.http);
    services_.http = http_.get();
    services_.replays = &replays_;

    // Built only once every backend above is in `services_`; the clocks below can be set only now,
    // as the scene owns the time they read.
    scene_ = std::make_unique<engine::Scene>(log_, services_, options.seed);
    scene_->screen().width = options.screenWidth;
    scene_->screen().height = options.screenHeight;
    trace->setClock(&scene_->time());
    fileAnalytics_->setClock(&scene_->time());
    if (gameAds_)
        gameAds_->drawIn(scene_.get());
    // Input first: systems made later read the frame's input after it has been filled.
    scene_->system<engine::Input>();
    game_.registerScenes(scene_->sceneManager());
}

GameProgram::~GameProgram() {
    // The recorder reaches the scene through this program, so it goes while the scene still
    // exists.
    matchRecorder_.reset();
    closeScene();
    // Runs before the members are destroyed, so the game lets go of the store while `prefs_` is
    // still alive, yet has it throughout the scene's teardown.
    if (game_.useStore)
        game_.useStore(nullptr);
}

void GameProgram::closeScene() {
    // The destructor calls this again after a program has already closed the scene itself.
    if (!scene_)
        return;
    // The game's adverts stop drawing (and their loads end) before the scene they draw in goes.
    if (gameAds_)
        gameAds_->drawIn(nullptr);
    scene_.reset();
    // The trace and the analytics file stamp lines with the scene's clock (the scene's last
    // sounds stop with it stamped): they let go of it once it is gone, as the members destroyed
    // after the scene may still log.
    trace_->setClock(nullptr);
    fileAnalytics_->setClock(nullptr);
}

void GameProgram::loadScene(const std::string& name) {
    scene_->sceneManager().loadScene(name);
}

void GameProgram::recordMatches(double frameStep) {
    matchRecorder_ =
        std::make_unique<MatchRecorder>(*this, frameStep, playerFile("last-match.vrpl"));
}

std::string GameProgram::playerFile(const std::string& name) const {
    if (prefsPath_.empty())
        return "";
    // With preferences at "/data/v/prefs.db", "last-match.vrpl" becomes "/data/v/last-match.vrpl".
    return (std::filesystem::path(prefsPath_).parent_path() / name).string();
}

void GameProgram::runFrame(double seconds) {
    // Must come before the scene's frame: the recorder looks for a load that is still pending, and
    // that frame carries it out.
    if (matchRecorder_)
        matchRecorder_->beforeFrame();
    scene_->runFrame(seconds);
    prefs_->poll();
    // The recording device moves by the frame's own seconds, not by real time; a device passed in
    // by the caller is not advanced here.
    if (recordingAudio_)
        recordingAudio_->advance(seconds);
    const std::string& active = scene_->sceneManager().activeSceneName();
    const std::uint64_t loads = scene_->sceneManager().loadCount();
    // Compares the load count, not the name, so that reloading the same scene, as a restart does,
    // is traced too. Several loads in one frame give one event, naming the scene left active.
    if (loads != loadsSeen_) {
        loadsSeen_ = loads;
        trace_->record("scene", {{"name", active}});
    }
    // Comes last because the recorder judges by the scene that is active after the frame whether
    // the match was left.
    if (matchRecorder_)
        matchRecorder_->afterFrame();
}

void GameProgram::backgroundChanged(bool inBackground) {
    log_.info(inBackground ? "volandra: in the background, paused" : "volandra: back, resumed");
    // Holds only the sound; stopping the frames is up to the caller of runFrame, which has no
    // check for the background.
    audio_->hold(engine::AudioDevice::Hold::Background, inBackground);
}

bool GameProgram::quitRequested() const {
    return scene_->quitRequested() || os_->quitRequested();
}

}  // namespace volandra::app
