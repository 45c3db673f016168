// volandra-web: the game in a browser page (WebAssembly, WebGL 2). The page (page/page.js)
// turns its address's query into the flags below ("?scene=Juego&seed=7&bot" is
// "--scene Juego --seed 7 --bot"), mounts nothing itself and waits for the first frame.
//
// A frame is the window's own step (engine::WindowFrame) driven by the page's frame callback;
// with --headless the page instead runs a built-in player's match at exact frame times, drawing
// nothing, and reports its result line, the same line volandra-headless prints.

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/common/GameProgram.h"
#include "app/common/ProgramFlags.h"
#include "app/common/WindowOptions.h"
#include "app/web/TracedAudioDevice.h"
#include "cli/FlagTable.h"
#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/input/Input.h"
#include "engine/input/Replay.h"
#include "engine/input/SdlInputSource.h"
#include "engine/platform/ResolutionSettings.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/platform/WindowFrame.h"
#include "engine/platform/web/BrowserPage.h"
#include "engine/render/GlRenderer.h"
#include "engine/services/web/IdbfsPrefsStore.h"
#include "engine/ui/LabelTrace.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widget.h"
#include "game/VolandraGame.h"

namespace {

struct WebOptions {
    volandra::app::GameProgramOptions program;
    std::string scene;
    bool bot = false;
    bool headless = false;
    double dt = 1.0 / 60.0;
    /// --render-scale: the world's resolution, over the render.scale setting.
    std::optional<engine::ResolutionSetting> renderScale;
};

/// Everything the page's loop uses, alive until the page goes.
struct Page {
    engine::GameDescription game;
    WebOptions options;
    std::unique_ptr<engine::SdlPlatform> platform;
    std::unique_ptr<volandra::app::GameProgram> program;
    engine::BuiltInPlayer bot;
    std::unique_ptr<engine::WindowFrame> frame;
    /// The headless match's replay, as volandra-headless --record-replay writes it, for the
    /// page's tests to play again natively.
    std::string headlessReplay;
};

Page* page = nullptr;

/// Stops the page's game with `message` on the console and the page's error line.
void fail(const std::string& message) {
    std::fprintf(stderr, "volandra: %s\n", message.c_str());
    EM_ASM(
        {
            if (Module.volandraEvent)
                Module.volandraEvent("error", UTF8ToString($0));
        },
        message.c_str());
}

/// A whole match of the built-in player at exact frame times, as volandra-headless --bot runs
/// it (an hour of game time at most); its result line goes to the console and the page.
void runHeadlessMatch() {
    const WebOptions& options = page->options;
    // Kept in the page, so that its trace (with --trace) can be read after the match.
    page->program = std::make_unique<volandra::app::GameProgram>(page->game, options.program);
    volandra::app::GameProgram& program = *page->program;
    engine::Scene& scene = program.scene();
    auto& input = scene.system<engine::Input>();
    scene.system<engine::UiSystem>();
    scene.system<engine::LabelTrace>();
    engine::BuiltInPlayer bot = page->game.makePlayer(options.program.seed);
    // Recorded as the native runner records it (no log line, so the traces stay the same).
    engine::Replay header;
    header.simulationVersion = page->game.simulationVersion;
    header.seed = options.program.seed;
    header.difficulty = page->game.difficulty();
    header.frameSeconds = options.dt;
    header.setFirstScreen(engine::ReplayScreen::of(scene.screen()));
    auto recorder = std::make_shared<engine::ReplayRecorder>(bot.input, std::move(header));
    input.setSource(recorder);
    program.loadScene(options.scene.empty() ? page->game.playerScene : options.scene);
    const long long frames = static_cast<long long>(3600.0 / options.dt);
    long long ran = 0;
    bool matchOverSeen = false;
    while (ran < frames) {
        program.runFrame(options.dt);
        ++ran;
        if (program.quitRequested() || matchOverSeen)
            break;
        matchOverSeen = page->game.matchOver(scene);
    }
    page->headlessReplay = engine::encode(recorder->replay());
    char line[512];
    std::snprintf(line, sizeof line, "%s frames %lld game_seconds %.2f", bot.result().c_str(), ran,
                  scene.time().time);
    // As volandra-headless ends: the scene goes and its last sounds stop in the trace.
    program.closeScene();
    std::printf("%s\n", line);
    EM_ASM(
        {
            if (Module.volandraEvent)
                Module.volandraEvent("result", UTF8ToString($0));
        },
        line);
}

void startGame() {
    const WebOptions& options = page->options;
    if (options.headless) {
        runHeadlessMatch();
        return;
    }
    engine::GlWindowOptions window;
    window.preferGles = true;  // WebGL 2 is OpenGL ES 3.0; a desktop context is never there
    window.resizable = true;   // the page sizes the canvas; SDL follows its CSS size
    // A screen of two device pixels to the CSS pixel or more hides the stair-steps that
    // multisampling smooths, and would pay four samples for each of its many pixels.
    if (emscripten_get_device_pixel_ratio() >= 2.0)
        window.samples = 0;
    std::string error;
    page->platform = engine::SdlPlatform::open(window, error);
    if (!page->platform) {
        fail(error);
        return;
    }
    engine::Log audioLog;
    audioLog.attach(engine::Log::consoleSink());
    std::unique_ptr<engine::AudioDevice> audio = page->platform->openAudio(audioLog);
    volandra::app::TracedAudioDevice* traced = nullptr;
    if (audio && options.program.traceInMemory) {
        auto wrapped = std::make_unique<volandra::app::TracedAudioDevice>(std::move(audio));
        traced = wrapped.get();
        audio = std::move(wrapped);
    }

    page->program =
        std::make_unique<volandra::app::GameProgram>(page->game, options.program, std::move(audio));
    if (traced)
        traced->setTrace(&page->program->trace());
    engine::Scene& scene = page->program->scene();
    auto& input = scene.system<engine::Input>();
    if (options.bot) {
        page->bot = page->game.makePlayer(options.program.seed);
        input.setSource(page->bot.input);
    } else {
        input.setSource(page->platform->input());
    }
    scene.system<engine::UiSystem>();
    if (options.program.traceInMemory)
        scene.system<engine::LabelTrace>();  // what labels show, for the page's tests
    // Every match's replay, kept for the game to send and beside the preferences.
    page->program->recordMatches(engine::WindowFrame::kFrameStep);
    page->program->log().info("volandra: " + page->platform->window().description());
    page->program->loadScene(options.scene.empty()
                                 ? (options.bot ? page->game.playerScene : page->game.firstScene)
                                 : options.scene);

    engine::WindowFrame::Hooks hooks;
    hooks.shown = [](long long frame) {
        if (frame == 1)
            engine::BrowserPage::firstFrameShown();
        return true;
    };
    page->frame = std::make_unique<engine::WindowFrame>(*page->platform, *page->program, false,
                                                        std::move(hooks));
    page->frame->setResolution(
        options.renderScale
            ? *options.renderScale
            : engine::resolutionSetting(page->program->settings(), page->program->log()));
    engine::BrowserPage::run(*page->frame, *page->platform, scene);
}

}  // namespace

// The headless match's replay as hexadecimal digits ("" before the match is over).
extern "C" EMSCRIPTEN_KEEPALIVE char* volandra_headless_replay() {
    static std::string digits;
    digits.clear();
    if (page) {
        static const char kHex[] = "0123456789abcdef";
        for (const unsigned char byte : page->headlessReplay) {
            digits.push_back(kHex[byte >> 4]);
            digits.push_back(kHex[byte & 15]);
        }
    }
    return digits.data();
}

// The page reads the trace (kept in memory with --trace) as JSON lines from event `from` on.
extern "C" EMSCRIPTEN_KEEPALIVE char* volandra_trace_since(int from) {
    static std::string lines;
    lines.clear();
    if (page && page->program) {
        const auto& events = page->program->trace().events();
        for (std::size_t i = static_cast<std::size_t>(from < 0 ? 0 : from); i < events.size(); ++i)
            lines += events[i].dump() + "\n";
    }
    return lines.data();
}

// Where the active control called `name` (a button, a field, anything that takes taps) is, for
// a test's taps: "x y" in CSS pixels from the page's top left, or "" when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE char* volandra_control_at(const char* name) {
    static std::string answer;
    answer.clear();
    if (!page || !page->program || !page->platform)
        return answer.data();
    engine::Scene& scene = page->program->scene();
    int cssWidth = 0, cssHeight = 0;
    SDL_GetWindowSize(page->platform->window().handle(), &cssWidth, &cssHeight);
    const float pixelsPerCss =
        cssWidth > 0 ? static_cast<float>(scene.screen().width) / static_cast<float>(cssWidth)
                     : 1.0f;
    for (engine::Widget* control : scene.findObjectsOfType<engine::Widget>()) {
        if (!control->raycastTarget || control->gameObject().name() != name ||
            !control->gameObject().activeInHierarchy())
            continue;
        // The widget's position is its centre in screen pixels, y up from the bottom.
        const engine::Vec3 centre = control->transform().position();
        answer =
            std::to_string(centre.x / pixelsPerCss) + " " +
            std::to_string((static_cast<float>(scene.screen().height) - centre.y) / pixelsPerCss);
        break;
    }
    return answer.data();
}

// The rectangle of the active widget called `name` (a label as well as a control): "left top
// width height" in CSS pixels from the page's top left, or "" when there is none; for a test's
// checks of the layout (the safe area).
extern "C" EMSCRIPTEN_KEEPALIVE char* volandra_widget_rect(const char* name) {
    static std::string answer;
    answer.clear();
    if (!page || !page->program || !page->platform)
        return answer.data();
    engine::Scene& scene = page->program->scene();
    int cssWidth = 0, cssHeight = 0;
    SDL_GetWindowSize(page->platform->window().handle(), &cssWidth, &cssHeight);
    if (cssWidth <= 0)
        return answer.data();
    const float pixelsPerCss =
        static_cast<float>(scene.screen().width) / static_cast<float>(cssWidth);
    for (engine::Widget* widget : scene.findObjectsOfType<engine::Widget>()) {
        if (widget->gameObject().name() != name || !widget->gameObject().activeInHierarchy())
            continue;
        const engine::Vec3 scale = widget->transform().lossyScale();
        const engine::Vec2 corner = widget->bottomLeft();
        const engine::Vec2 extent = widget->size * engine::Vec2(scale.x, scale.y);
        const float top = static_cast<float>(scene.screen().height) - (corner.y + extent.y);
        answer = std::to_string(corner.x / pixelsPerCss) + " " +
                 std::to_string(top / pixelsPerCss) + " " +
                 std::to_string(extent.x / pixelsPerCss) + " " +
                 std::to_string(extent.y / pixelsPerCss);
        break;
    }
    return answer.data();
}

int main(int argc, char** argv) {
    page = new Page;
    page->game = volandra::describeGame();
    WebOptions& options = page->options;
    options.program.screenWidth = 1080;
    options.program.screenHeight = 1920;
    try {
        volandra::cli::FlagTable table;
        volandra::app::addProgramFlags(table, options.program);
        table.option("--scene", "NAME", "scene to open (default: the main menu)",
                     [&](const std::string& value) { options.scene = value; });
        table.toggle("--bot", "the built-in player plays", [&] { options.bot = true; });
        table.toggle("--headless", "play the built-in player's match without drawing",
                     [&] { options.headless = true; });
        table.option("--dt", "SECONDS", "frame time of a headless match",
                     [&](const std::string& v) {
                         options.dt = std::stod(v);
                         if (!(options.dt > 0.0 && options.dt <= 1.0))
                             throw volandra::cli::UsageError("--dt must be above 0 and at most 1");
                     });
        table.option("--render-scale", "auto|F",
                     "draw the world at F (0.5 to 1) of each side, or let the frame time choose",
                     [&](const std::string& value) {
                         options.renderScale = volandra::app::renderScaleFlag(value);
                     });
        table.toggle("--trace", "keep the trace in the page (tests read it)",
                     [&] { options.program.traceInMemory = true; });
        table.parse(argc, argv);
        if (!options.scene.empty() && !volandra::app::hasScene(page->game, options.scene))
            throw std::runtime_error("no scene called \"" + options.scene + "\"");
    } catch (const std::exception& e) {
        fail(e.what());
        return 0;
    }
    // The page is the window program: real links, share sheet and house adverts; a headless
    // match records them instead, as the native runner does.
    options.program.desktop = !options.headless;
    options.program.houseAds = !options.headless;
    if (page->game.preloadAssets)
        page->game.preloadAssets();
    engine::BrowserPage::mountStorage(engine::IdbfsPrefsStore::kFolder, startGame);
    return 0;
}
