// The window against the anchor, side by side in one run: each round starts the anchor (a plain
// SDL2 program that opens an OpenGL window and swaps one cleared frame), the two floors (the same
// window drawing its frame with a minimal shader, and with the game's two shader programs), then
// `volandra` showing its first frame of the match, then of the main menu. Each runs to its exit;
// taken are the time from start to the first frame (the line each writes on its ready pipe), from
// start to exit, and the peak resident memory. Reported: medians and the ratios to the anchor
// (goals: start to first frame within 1.5x, memory within 1.3x). All run under SDL's offscreen
// video driver with a preferences file of their own.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "Quantile.h"

namespace {

using benchwindow::median;

struct Series {
    std::vector<double> firstFrame, exit, bytes;
    int failures = 0;
    void add(const benchwindow::ChildResult& r) {
        if (!r.ok || r.firstFrameSeconds < 0.0) {
            ++failures;
            return;
        }
        firstFrame.push_back(r.firstFrameSeconds);
        exit.push_back(r.seconds);
        bytes.push_back(r.peakBytes);
    }
    bool empty() const { return firstFrame.empty(); }
};

/// `name`_ms (to the first frame), `name`_exit_ms, `name`_peak_MB and, against the anchor,
/// `name`_time_ratio, `name`_exit_ratio and `name`_memory_ratio.
void report(benchmark::State& state, const std::string& name, const Series& series,
            const Series& anchor) {
    if (series.empty())
        return;
    const double first = median(series.firstFrame), exit = median(series.exit),
                 bytes = median(series.bytes);
    state.counters[name + "_ms"] = first * 1e3;
    state.counters[name + "_exit_ms"] = exit * 1e3;
    state.counters[name + "_peak_MB"] = bytes / 1e6;
    if (&series == &anchor)
        return;
    state.counters[name + "_time_ratio"] = first / median(anchor.firstFrame);
    state.counters[name + "_exit_ratio"] = exit / median(anchor.exit);
    state.counters[name + "_memory_ratio"] = bytes / median(anchor.bytes);
}

void BM_StartToFirstFrame(benchmark::State& state) {
    const std::string bin = VOLANDRA_BIN_DIR;
    const std::string prefs = "/tmp/bench_window_start_" + std::to_string(getpid()) + ".sqlite";
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen"};
    const std::string ready = std::to_string(benchwindow::kReadyFd);
    auto game = [&](const char* scene) {
        return std::vector<std::string>{bin + "/volandra",
                                        "--scene",
                                        scene,
                                        "--frames",
                                        "1",
                                        "--quiet",
                                        "--ready-fd",
                                        ready,
                                        "--prefs",
                                        prefs,
                                        "--pref",
                                        "gdpr_respuesta=1",
                                        "--pref",
                                        "dificultad_actual=1"};
    };
    Series anchor, floorSimple, floorGame, match, menu;
    for (auto _ : state) {
        anchor.add(benchwindow::runChild({bin + "/bench_window_anchor"}, env));
        floorSimple.add(benchwindow::runChild({bin + "/bench_window_floor", "simple"}, env));
        floorGame.add(benchwindow::runChild({bin + "/bench_window_floor", "game"}, env));
        match.add(benchwindow::runChild(game("Juego"), env));
        menu.add(benchwindow::runChild(game("Inicio"), env));
    }
    std::remove(prefs.c_str());
    if (anchor.empty() || match.empty()) {
        state.SkipWithError(
            "the anchor or the match did not run (build bench_window_anchor and "
            "volandra; is there an OpenGL driver?)");
        return;
    }
    report(state, "anchor", anchor, anchor);
    report(state, "floor_simple", floorSimple, anchor);
    report(state, "floor_game_shaders", floorGame, anchor);
    report(state, "match", match, anchor);
    report(state, "menu", menu, anchor);
    state.counters["menu_failures"] = menu.failures;
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
