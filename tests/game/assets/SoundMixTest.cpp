// Every sound of the game at once, effects and music at full volume, through the real mixer on
// SDL's dummy driver: the worst a busy goal can pile up never clips.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"
#include "game/assets/SoundBank.h"

namespace volandra::assets {
namespace {

std::atomic<int> overFullScale{0};
std::atomic<float> loudest{0.0f};

void tap(void*, Uint8* stream, int bytes) {
    const auto* samples = reinterpret_cast<const float*>(stream);
    float peak = loudest.load();
    for (std::size_t i = 0; i < static_cast<std::size_t>(bytes) / sizeof(float); ++i) {
        const float level = std::fabs(samples[i]);
        peak = std::max(peak, level);
        if (!(level <= 1.0f))
            ++overFullScale;
    }
    loudest.store(peak);
}

TEST(SoundMix, EverySoundAtOnceAtFullVolumeNeverClips) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    engine::Log log;
    std::unique_ptr<engine::SdlAudioDevice> device = engine::SdlAudioDevice::open(log);
    if (!device)
        GTEST_SKIP() << "no audio device on the dummy driver";
    Mix_SetPostMix(&tap, nullptr);
    const auto voice = device->startVoice(clip(Sonido::Musica), 1.0f, true);
    for (int i = 0; i < kNumeroSonidos; ++i) {
        // The game-over screen's loop never plays beside the match's sounds.
        const auto sonido = static_cast<Sonido>(i);
        if (sonido != Sonido::Musica && sonido != Sonido::MusicaGameOver)
            device->playOneShot(clip(sonido), engine::Vec3(0.0f), 1.0f);
    }
    // The dummy driver mixes in real time: listen for the first second, the loudest part.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (loudest.load() < 0.9f && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_GT(loudest.load(), 0.9f) << "the pile-up is loud";
    EXPECT_EQ(overFullScale.load(), 0) << "samples past full scale";
    device->stopVoice(voice);
    Mix_SetPostMix(nullptr, nullptr);
    device.reset();
    SDL_Quit();
}

}  // namespace
}  // namespace volandra::assets
