// What the game's sounds cost the first time they are needed: synthesizing each clip (the
// match's scene build makes all of them, the main menu the music) and converting it for the
// mixer (done once per clip, on its first play), on SDL's dummy audio driver.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "game/assets/SoundBank.h"

namespace {

using volandra::assets::kNumeroSonidos;
using volandra::assets::Sonido;

void BM_SynthesizeClip(benchmark::State& state) {
    const auto sonido = static_cast<Sonido>(state.range(0));
    std::size_t samples = 0;
    for (auto _ : state) {
        engine::AudioClipRef made = volandra::assets::sintetiza(sonido);
        samples = made->samples.size();
        benchmark::DoNotOptimize(made);
    }
    state.SetLabel(volandra::assets::clip(sonido)->name);
    state.counters["samples"] = static_cast<double>(samples);
}
BENCHMARK(BM_SynthesizeClip)->DenseRange(0, kNumeroSonidos - 1)->Unit(benchmark::kMillisecond);

void BM_SynthesizeAll(benchmark::State& state) {
    for (auto _ : state) {
        for (int i = 0; i < kNumeroSonidos; ++i)
            benchmark::DoNotOptimize(volandra::assets::sintetiza(static_cast<Sonido>(i)));
    }
}
BENCHMARK(BM_SynthesizeAll)->Unit(benchmark::kMillisecond);

void BM_ConvertForMixer(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log log;
    std::unique_ptr<engine::SdlAudioDevice> device = engine::SdlAudioDevice::open(log);
    if (!device) {
        state.SkipWithError("no audio device on the dummy driver");
        return;
    }
    const engine::AudioClipRef original =
        volandra::assets::clip(static_cast<Sonido>(state.range(0)));
    for (auto _ : state) {
        // A fresh copy is a clip the device has never seen, so it is converted again; the
        // copies before it are freed as they go.
        auto copy = std::make_shared<engine::AudioClip>(*original);
        device->stopVoice(device->startVoice(copy, 0.0f, false));
    }
    state.SetLabel(original->name);
    device.reset();
    SDL_Quit();
}
BENCHMARK(BM_ConvertForMixer)
    ->Arg(static_cast<int>(Sonido::Chut))
    ->Arg(static_cast<int>(Sonido::Musica))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
