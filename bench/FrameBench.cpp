// The engine's frame with nothing but game code in it: components updating and routines
// waiting or resuming. Counters report the cost per component update and per resumption.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Scene.h"
#include "engine/core/Services.h"

namespace {

struct Updating : engine::Component {
    float accumulated = 0.0f;
    void update() override { accumulated += time().dt(); }
};

struct Waiting : engine::Component {
    double wait = 0.0;  // 0: resume every frame
    int resumes = 0;
    explicit Waiting(double seconds) : wait(seconds) {}
    void start() override { startRoutine(Loop()); }
    engine::Routine Loop() {
        for (;;) {
            if (wait > 0.0) {
                co_await engine::seconds(wait);
            } else {
                co_await engine::nextFrame();
            }
            ++resumes;
        }
    }
};

struct World {
    engine::Log log;
    engine::Services services;
    engine::Scene scene{log, services};
};

std::unique_ptr<World> makeWorld(int updating, int routines, double routineWait) {
    auto world = std::make_unique<World>();
    for (int i = 0; i < updating; ++i)
        world->scene.createObject("u").addComponent<Updating>();
    for (int i = 0; i < routines; ++i) {
        auto& holder = world->scene.createObject("r");
        holder.addComponent<Waiting>(routineWait).setEnabled(true);
    }
    world->scene.runFrame(1.0 / 60.0);  // starts
    return world;
}

/// The goal case: 1,000 updating components and 1,000 routines waiting on a long wait.
void BM_Frame_1000Updates_1000WaitingRoutines(benchmark::State& state) {
    auto world = makeWorld(1000, 1000, 1e9);
    for (auto _ : state)
        world->scene.runFrame(1.0 / 60.0);
    state.counters["ns_per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Frame_1000Updates_1000WaitingRoutines)->Unit(benchmark::kMicrosecond);

/// Component updates alone: cost per update.
void BM_ComponentUpdates(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto world = makeWorld(count, 0, 0.0);
    for (auto _ : state)
        world->scene.runFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_update"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ComponentUpdates)->Arg(1000)->Unit(benchmark::kMicrosecond);

/// Routines resuming every frame: cost per resumption (the routines' objects do not update).
void BM_RoutineResumptions(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    auto world = makeWorld(0, count, 0.0);
    for (auto _ : state)
        world->scene.runFrame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["ns_per_resume"] =
        benchmark::Counter(static_cast<double>(state.iterations() * count),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RoutineResumptions)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
