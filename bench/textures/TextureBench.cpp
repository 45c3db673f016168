// What the game's textures cost the first time they are needed: painting each (the match's
// scene build paints all of them once per process; the GL renderer uploads them on the first
// frame that shows them).

#include <benchmark/benchmark.h>

#include "game/assets/TextureBank.h"

namespace {

using volandra::assets::kNumeroTexturas;
using volandra::assets::Textura;

void BM_PaintTexture(benchmark::State& state) {
    const auto textura = static_cast<Textura>(state.range(0));
    engine::TextureRef made;
    for (auto _ : state) {
        made = volandra::assets::pinta(textura);
        benchmark::DoNotOptimize(made);
    }
    state.SetLabel(made->name());
    state.counters["texels"] = static_cast<double>(made->width()) * made->height();
}
BENCHMARK(BM_PaintTexture)->DenseRange(0, kNumeroTexturas - 1)->Unit(benchmark::kMillisecond);

void BM_PaintPitch(benchmark::State& state) {
    // The match's table top and its field's margin, world units.
    const engine::Vec2 size{1.33f, 0.70f}, margin{0.06f, 0.02f};
    engine::TextureRef made;
    for (auto _ : state) {
        made = volandra::assets::pintaCampo(size, margin);
        benchmark::DoNotOptimize(made);
    }
    state.counters["texels"] = static_cast<double>(made->width()) * made->height();
}
BENCHMARK(BM_PaintPitch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
