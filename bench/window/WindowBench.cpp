// The window against the anchor, side by side in one run: each round starts the anchor (a plain
// SDL2 program that opens an OpenGL window and swaps one cleared frame), then `volandra` showing
// its first frame of the match, then of the main menu, each to its exit, and takes the start to
// exit time and the peak resident memory of each. Reported: medians and the ratios to the anchor
// (goals: time within 1.5x, memory within 1.3x). All run under SDL's offscreen video driver with
// a preferences file of their own.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ChildRun.h"

namespace {

double median(std::vector<double> values) {
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Series {
    std::vector<double> seconds, bytes;
    int failures = 0;
    void add(const benchwindow::ChildResult& r) {
        if (!r.ok) {
            ++failures;
            return;
        }
        seconds.push_back(r.seconds);
        bytes.push_back(r.peakBytes);
    }
};

void BM_StartToFirstFrame(benchmark::State& state) {
    const std::string bin = VOLANDRA_BIN_DIR;
    const std::string prefs = "/tmp/bench_window_start_" + std::to_string(getpid()) + ".sqlite";
    const std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen"};
    auto game = [&](const char* scene) {
        return std::vector<std::string>{bin + "/volandra",  "--scene", scene,
                                        "--frames",         "1",       "--quiet",
                                        "--prefs",          prefs,     "--pref",
                                        "gdpr_respuesta=1", "--pref",  "dificultad_actual=1"};
    };
    Series anchor, match, menu;
    for (auto _ : state) {
        anchor.add(benchwindow::runChild({bin + "/bench_window_anchor"}, env));
        match.add(benchwindow::runChild(game("Juego"), env));
        menu.add(benchwindow::runChild(game("Inicio"), env));
    }
    std::remove(prefs.c_str());
    if (anchor.seconds.empty() || match.seconds.empty()) {
        state.SkipWithError(
            "the anchor or the match did not run (build bench_window_anchor and "
            "volandra; is there an OpenGL driver?)");
        return;
    }
    const double a = median(anchor.seconds), am = median(anchor.bytes);
    state.counters["anchor_ms"] = a * 1e3;
    state.counters["anchor_peak_MB"] = am / 1e6;
    state.counters["match_ms"] = median(match.seconds) * 1e3;
    state.counters["match_peak_MB"] = median(match.bytes) / 1e6;
    state.counters["match_time_ratio"] = median(match.seconds) / a;
    state.counters["match_memory_ratio"] = median(match.bytes) / am;
    if (!menu.seconds.empty()) {
        state.counters["menu_ms"] = median(menu.seconds) * 1e3;
        state.counters["menu_peak_MB"] = median(menu.bytes) / 1e6;
        state.counters["menu_time_ratio"] = median(menu.seconds) / a;
        state.counters["menu_memory_ratio"] = median(menu.bytes) / am;
    }
    state.counters["menu_failures"] = menu.failures;
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
