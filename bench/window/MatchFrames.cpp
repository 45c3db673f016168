// CPU time of the match's frames in the window, on the main thread's CPU clock: the game's frame
// (Scene::runFrame) and the GL renderer's frame (render: walking the scene, laying out and
// rasterising text, batching and issuing draws). Mesa's llvmpipe rasterises on threads of its own
// but shades vertices in the draw calls on this thread: the renderer times its draw, clear and
// upload calls (FrameStats::driverSeconds), and "outside the driver" is the frame less that.
// The built-in bot plays, and the clock is topped up so the match never ends (a scene load is
// not a match frame).

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Quantile.h"
#include "app/common/GameProgram.h"
#include "engine/input/Input.h"
#include "engine/render/DriverClock.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/GlWindow.h"
#include "engine/ui/UiOverlay.h"
#include "engine/ui/UiSystem.h"
#include "game/VolandraGame.h"
#include "game/core/CuentaAtras.h"
#include "game/striker/BotJugador.h"

namespace {

using benchwindow::quantile;
using engine::DriverClock;

void BM_MatchFrameCpu(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    engine::GlWindowOptions windowOptions;
    windowOptions.hidden = true;
    windowOptions.vsync = false;
    std::string error;
    auto window = engine::GlWindow::open(windowOptions, error);
    if (!window) {
        state.SkipWithError(("no OpenGL window: " + error).c_str());
        return;
    }
    const std::string prefs = "/tmp/bench_window_prefs_" + std::to_string(getpid()) + ".sqlite";
    volandra::app::GameProgramOptions options;
    options.prefsPath = prefs;
    options.echoLog = false;
    options.prefWrites = {"dificultad_actual=1", "gdpr_respuesta=1"};
    int width = 0, height = 0;
    window->drawableSize(width, height);
    options.screenWidth = width;
    options.screenHeight = height;
    {
        volandra::app::GameProgram program(volandra::describeGame(), options);
        engine::Scene& scene = program.scene();
        scene.system<engine::Input>().setSource(std::make_shared<volandra::BotJugador>(7));
        scene.system<engine::UiSystem>();
        engine::GlRenderer renderer(window->gles(), std::make_unique<engine::UiOverlay>());
        program.loadScene("Juego");
        std::vector<double> game, draw, total, outside, drawOutside, quietDrawOutside;
        long long framesWithNewLabels = 0;
        std::vector<double> sparkFrames, calmFrames;
        game.reserve(state.max_iterations);
        draw.reserve(state.max_iterations);
        total.reserve(state.max_iterations);
        long long drawCalls = 0;
        auto step = [&](bool timed) {
            if (auto* clock = scene.findObjectOfType<volandra::CuentaAtras>())
                clock->segundosRestantes = std::max(clock->segundosRestantes, 20);
            const double t0 = DriverClock::threadSeconds();
            program.runFrame(1.0 / 60.0);
            const double t1 = DriverClock::threadSeconds();
            renderer.render(scene);
            const double t2 = DriverClock::threadSeconds();
            window->swap();
            if (timed) {
                game.push_back(t1 - t0);
                draw.push_back(t2 - t1);
                total.push_back(t2 - t0);
                outside.push_back(t2 - t0 - renderer.lastFrame().driverSeconds);
                drawOutside.push_back(t2 - t1 - renderer.lastFrame().driverSeconds);
                (renderer.lastFrame().particles > 0 ? sparkFrames : calmFrames)
                    .push_back(drawOutside.back());
                if (renderer.lastFrame().labelUploads > 0)
                    ++framesWithNewLabels;
                else
                    quietDrawOutside.push_back(drawOutside.back());
                drawCalls += renderer.lastFrame().drawCalls;
            }
        };
        for (int i = 0; i < 120; ++i)
            step(false);  // the whistle, the first striker, fonts opened
        for (auto _ : state)
            step(true);
        const std::string scene_name = program.activeScene();
        if (scene_name != "Juego")
            state.SkipWithError(("the match left for " + scene_name).c_str());
        const double n = static_cast<double>(total.size());
        state.counters["outside_driver_median_us"] = quantile(outside, 0.5) * 1e6;
        state.counters["outside_driver_p99_us"] = quantile(outside, 0.99) * 1e6;
        state.counters["outside_p99_over_median"] =
            quantile(outside, 0.99) / quantile(outside, 0.5);
        state.counters["frame_cpu_median_us"] = quantile(total, 0.5) * 1e6;
        state.counters["frame_cpu_p99_us"] = quantile(total, 0.99) * 1e6;
        state.counters["game_median_us"] = quantile(game, 0.5) * 1e6;
        state.counters["game_p99_us"] = quantile(game, 0.99) * 1e6;
        state.counters["render_outside_median_us"] = quantile(drawOutside, 0.5) * 1e6;
        state.counters["render_outside_p99_us"] = quantile(drawOutside, 0.99) * 1e6;
        // Frames that set no label afresh: what the rasterising of changed text costs shows as
        // the difference from render_outside_p99_us.
        state.counters["render_outside_p99_no_new_label_us"] =
            quantile(quietDrawOutside, 0.99) * 1e6;
        state.counters["frames_with_new_labels"] = static_cast<double>(framesWithNewLabels);
        state.counters["frames_with_particles"] = static_cast<double>(sparkFrames.size());
        state.counters["render_outside_median_with_particles_us"] =
            quantile(sparkFrames, 0.5) * 1e6;
        state.counters["render_outside_p99_without_particles_us"] =
            quantile(calmFrames, 0.99) * 1e6;
        state.counters["render_median_us"] = quantile(draw, 0.5) * 1e6;
        state.counters["render_p99_us"] = quantile(draw, 0.99) * 1e6;
        state.counters["draw_calls_per_frame"] = n > 0 ? static_cast<double>(drawCalls) / n : 0;
    }
    std::remove(prefs.c_str());
}
BENCHMARK(BM_MatchFrameCpu)->Iterations(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
