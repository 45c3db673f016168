// The game's start against its peer, side by side in one run. Each round starts, one after the
// other: the anchor (a plain SDL2 program that opens an OpenGL window and swaps one cleared
// frame), the two floors (the same window drawing its frame with a minimal shader, and with the
// game's two shader programs), the peer (Irrlicht drawing a lit table like the match's), then
// `volandra` showing its first frame of the main menu and of the match. Every round runs twice:
// with Mesa's shader cache as it is (warm after the first round) and without it
// (MESA_SHADER_CACHE_DISABLE=true: every program is compiled, as on a first launch). Each
// program runs to its exit; taken are the time from start to the first frame (the line each
// writes on its ready pipe), from start to exit, and the peak resident memory.
//
// All rows draw on one X display (DISPLAY, or an Xvfb of the benchmark's own), the SDL programs
// through SDL's x11 driver, so that each pays the same window-system costs. Reported: medians,
// and each row's ratios to the peer. Goals: the match's first frame no later than the peer's
// warm (<= 1.0x) and cold (<= 1.2x), its peak memory no more than the peer's, the menu's first
// frame within 0.8x of the peer's. The table is written on standard error; standard output holds
// only the benchmark library's report (valid JSON with --benchmark_format=json). Pin it to a few
// cores (taskset -c 4-7).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "ChildRun.h"
#include "Quantile.h"
#include "VirtualDisplay.h"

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

struct Row {
    std::string name;
    std::vector<std::string> argv;
    /// One series per cache state: [0] warm, [1] cold.
    Series series[2];
};

constexpr const char* kCacheNames[2] = {"warm", "cold"};

/// The row's medians as counters (`warm_match_ms`, `cold_match_peak_MB`, ...) and, against the
/// peer, `warm_match_time_to_peer` and `warm_match_memory_to_peer`.
void report(benchmark::State& state, const Row& row, const Row* peer) {
    for (int cache = 0; cache < 2; ++cache) {
        const Series& s = row.series[cache];
        const std::string name = std::string(kCacheNames[cache]) + "_" + row.name;
        state.counters[name + "_failures"] = s.failures;
        if (s.empty())
            continue;
        state.counters[name + "_ms"] = median(s.firstFrame) * 1e3;
        state.counters[name + "_exit_ms"] = median(s.exit) * 1e3;
        state.counters[name + "_peak_MB"] = median(s.bytes) / 1e6;
        if (!peer || peer == &row || peer->series[cache].empty())
            continue;
        const Series& p = peer->series[cache];
        state.counters[name + "_time_to_peer"] = median(s.firstFrame) / median(p.firstFrame);
        state.counters[name + "_memory_to_peer"] = median(s.bytes) / median(p.bytes);
    }
}

/// The same figures as one table for a person to read, on standard error: standard output is
/// the benchmark library's report, which must stay valid JSON under --benchmark_format=json.
void printTable(const std::vector<Row>& rows, const Row* peer, const std::string& display) {
    std::fprintf(stderr,
                 "\nbench_window on %s, medians of each row (first frame ms / exit ms / peak MB; "
                 "x peer: first frame and memory against the peer's in the same cache state)\n",
                 display.c_str());
    std::fprintf(stderr, "%-20s | %-37s | %-37s\n", "", "warm shader cache",
                 "cold (no shader cache)");
    std::fprintf(stderr, "%-20s | %8s %8s %7s %5s %5s | %8s %8s %7s %5s %5s\n", "row", "first",
                 "exit", "MB", "xT", "xM", "first", "exit", "MB", "xT", "xM");
    for (const Row& row : rows) {
        std::fprintf(stderr, "%-20s", row.name.c_str());
        for (int cache = 0; cache < 2; ++cache) {
            const Series& s = row.series[cache];
            if (s.empty()) {
                std::fprintf(stderr, " | %37s", "did not run");
                continue;
            }
            std::fprintf(stderr, " | %8.1f %8.1f %7.1f", median(s.firstFrame) * 1e3,
                         median(s.exit) * 1e3, median(s.bytes) / 1e6);
            if (peer && !peer->series[cache].empty())
                std::fprintf(stderr, " %5.2f %5.2f",
                             median(s.firstFrame) / median(peer->series[cache].firstFrame),
                             median(s.bytes) / median(peer->series[cache].bytes));
            else
                std::fprintf(stderr, " %5s %5s", "-", "-");
        }
        if (row.series[0].failures + row.series[1].failures > 0)
            std::fprintf(stderr, "  (%d failed)", row.series[0].failures + row.series[1].failures);
        std::fprintf(stderr, "\n");
    }
    std::fflush(stderr);
}

void BM_StartToFirstFrame(benchmark::State& state) {
    std::string error;
    const benchwindow::VirtualDisplay display(error);
    if (display.name().empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string bin = VOLANDRA_BIN_DIR;
    const std::string prefs = "/tmp/bench_window_start_" + std::to_string(getpid()) + ".sqlite";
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
    std::vector<Row> rows = {
        {"anchor", {bin + "/bench_window_anchor"}, {}},
        {"floor_simple", {bin + "/bench_window_floor", "simple"}, {}},
        {"floor_game_shaders", {bin + "/bench_window_floor", "game"}, {}},
        {"peer_irrlicht", {bin + "/bench_window_peer"}, {}},
        {"menu", game("Inicio"), {}},
        {"match", game("Juego"), {}},
    };
    const Row* peer = &rows[3];
    const Row& match = rows[5];
    const std::vector<std::string> environment[2] = {
        {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "MESA_SHADER_CACHE_DISABLE=false"},
        {"DISPLAY=" + display.name(), "SDL_VIDEODRIVER=x11", "MESA_SHADER_CACHE_DISABLE=true"},
    };
    for (auto _ : state) {
        for (int cache = 0; cache < 2; ++cache)
            for (Row& row : rows)
                row.series[cache].add(benchwindow::runChild(row.argv, environment[cache]));
    }
    std::remove(prefs.c_str());
    if (match.series[0].empty()) {
        state.SkipWithError("the match did not run (build volandra; is there an OpenGL driver?)");
        return;
    }
    if (peer->series[0].empty())
        peer = nullptr;  // built without Irrlicht: the rows still print, without ratios
    for (const Row& row : rows)
        report(state, row, peer);
    printTable(rows, peer, display.name() + (display.ownServer() ? " (own Xvfb)" : ""));
}
BENCHMARK(BM_StartToFirstFrame)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
