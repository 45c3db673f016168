#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/Limiter.h"
#include "engine/audio/SdlAudioDevice.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// The device on SDL's dummy driver, with a tap on the mixed output that keeps the loudest
// sample since the last reset(). The dummy driver mixes in real time, so cases wait for what
// they expect to be heard, with a generous limit.
struct AudioContext {
    Log log;
    std::unique_ptr<SdlAudioDevice> device;
    static inline std::atomic<int> loudest{0};

    AudioContext() {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        log.startCapture();
        device = SdlAudioDevice::open(log);
        if (device)
            Mix_SetPostMix(&AudioContext::tap, nullptr);
    }
    ~AudioContext() {
        if (device)
            Mix_SetPostMix(nullptr, nullptr);
        device.reset();
        SDL_Quit();
    }
    /// Samples beyond full scale since the last reset(): what a device would clip.
    static inline std::atomic<int> clipped{0};

    static void tap(void*, Uint8* stream, int bytes) {
        // The mixer runs in floats; the peak is kept in 16-bit steps of full scale.
        const auto* samples = reinterpret_cast<const float*>(stream);
        int peak = loudest.load();
        int over = 0;
        for (std::size_t i = 0; i < static_cast<std::size_t>(bytes) / sizeof(float); ++i) {
            const float level = std::fabs(samples[i]);
            peak = std::max(peak, static_cast<int>(std::lround(std::min(level, 4.0f) * 32767.0f)));
            if (!(level <= 1.0f))
                ++over;
        }
        loudest.store(peak);
        clipped += over;
    }
    static void reset() {
        loudest.store(0);
        clipped.store(0);
    }
    /// Lets the mixer run until `condition` holds or five seconds pass; returns the condition.
    static bool waitFor(const std::function<bool()>& condition) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    }
    /// Lets the mixer run for at least `ms` milliseconds.
    static void run(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

AudioClipRef sine(const char* name, double seconds, float amplitude, int rate = 22050) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = rate;
    clip->samples.resize(static_cast<std::size_t>(seconds * rate));
    for (std::size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * i / rate));
    return clip;
}

TEST(SdlAudioDevice, OneShotsAndVoicesAreHeardAtTheirVolumeAndStop) {
    AudioContext audio;
    ASSERT_TRUE(audio.device) << (audio.log.captured().empty() ? ""
                                                               : audio.log.captured().back().text);
    SdlAudioDevice& device = *audio.device;
    EXPECT_EQ(device.format(), AUDIO_F32SYS);

    // A one-shot at half volume: a 0.8 sine peaks near 0.4 of full scale.
    const AudioClipRef kick = sine("kick", 0.3, 0.8f);
    audio.reset();
    device.playOneShot(kick, Vec3(0.0f), 0.5f);
    ASSERT_TRUE(audio.waitFor([] { return AudioContext::loudest > 12000; }));
    EXPECT_LT(audio.loudest, 14500) << "the volume is applied";

    // A looping voice outlives its clip many times over, until it is stopped; the mix then falls
    // silent.
    const AudioClipRef music = sine("music", 0.05, 0.5f, 44100);
    const AudioDevice::Voice voice = device.startVoice(music, 1.0f, true);
    EXPECT_NE(voice, 0u);
    audio.run(300);
    EXPECT_TRUE(device.voicePlaying(voice));
    // The mixer runs on its own thread and may lag behind a loaded machine (the sanitizer build
    // under a parallel test run), so each check waits for a whole listening window that shows it.
    const auto heardWithin = [&](int low, int high) {
        return audio.waitFor([&] {
            audio.reset();
            audio.run(60);
            return audio.loudest >= low && audio.loudest <= high;
        });
    };
    device.setVoiceVolume(voice, 0.25f);
    EXPECT_TRUE(
        heardWithin(static_cast<int>(0.125 * 32767) - 1500, static_cast<int>(0.125 * 32767) + 1500))
        << "the voice's volume changes as it plays; last heard " << audio.loudest;
    device.stopVoice(voice);
    EXPECT_FALSE(device.voicePlaying(voice));
    EXPECT_TRUE(heardWithin(0, 0)) << "the mix falls silent; last heard " << audio.loudest;
    EXPECT_EQ(device.cachedClipCount(), 2u) << "each clip is converted once";

    // A voice that does not loop ends by itself, and its id stays ended once its channel plays
    // something else.
    const AudioDevice::Voice once = device.startVoice(sine("beep", 0.05, 0.5f), 1.0f, false);
    EXPECT_TRUE(device.voicePlaying(once));
    EXPECT_TRUE(audio.waitFor([&] { return !device.voicePlaying(once); }));
    device.playOneShot(kick, Vec3(0.0f), 1.0f);
    EXPECT_FALSE(device.voicePlaying(once));
    device.stopVoice(once);  // nothing to stop; the one-shot plays on
    EXPECT_TRUE(audio.waitFor([] { return AudioContext::loudest > 20000; }));
}

TEST(SdlAudioDevice, SoundsOverlappingAtFullVolumeAreLimitedAndNeverClip) {
    AudioContext audio;
    ASSERT_TRUE(audio.device);
    SdlAudioDevice& device = *audio.device;
    // Eight loud effects at once over the music, all at full volume: their sum is many times
    // full scale.
    const AudioDevice::Voice music = device.startVoice(sine("music", 0.1, 0.6f, 44100), 1.0f, true);
    audio.reset();
    for (int i = 0; i < 8; ++i)
        device.playOneShot(sine(("kick" + std::to_string(i)).c_str(), 0.4, 0.9f), Vec3(0.0f), 1.0f);
    ASSERT_TRUE(audio.waitFor([] { return AudioContext::loudest > 30000; }))
        << "loud, as it should be: " << audio.loudest;
    audio.run(300);
    EXPECT_EQ(audio.clipped, 0) << "samples past full scale";
    EXPECT_LE(audio.loudest, 32767);

    // Once the effects are over the music alone comes back to its own level.
    EXPECT_TRUE(audio.waitFor([&] {
        audio.reset();
        audio.run(60);
        return audio.loudest > static_cast<int>(0.55 * 32767) &&
               audio.loudest < static_cast<int>(0.65 * 32767);
    })) << "last heard "
        << audio.loudest;
    device.stopVoice(music);
}

TEST(Limiter, KeepsEverySampleUnderItsCeilingAndLetsQuietSoundThroughUntouched) {
    Limiter limiter(1000, 2, 0.9f, 0.1f);
    // Quiet: untouched.
    std::vector<float> quiet = {0.5f, -0.5f, 0.3f, 0.2f};
    limiter.process(quiet.data(), 2);
    EXPECT_EQ(quiet, (std::vector<float>{0.5f, -0.5f, 0.3f, 0.2f}));
    // A burst three times full scale on one channel: both channels take the same gain, so the
    // stereo image holds, and nothing passes the ceiling.
    std::vector<float> loud(200, 0.0f);
    for (std::size_t f = 0; f < 100; ++f) {
        loud[2 * f] = (f % 2 ? -3.0f : 3.0f);
        loud[2 * f + 1] = 1.5f;
    }
    loud[10] = std::numeric_limits<float>::infinity();
    loud[11] = std::numeric_limits<float>::quiet_NaN();
    limiter.process(loud.data(), 100);
    for (float sample : loud)
        ASSERT_LE(std::fabs(sample), 0.9f);
    EXPECT_FLOAT_EQ(loud[4], 0.9f);
    EXPECT_FLOAT_EQ(loud[5], 0.45f);
    EXPECT_EQ(loud[10], 0.0f) << "a sample that is not a number goes silent";
    // Then silence: the gain climbs back within the release time (0.1 s, 100 frames).
    std::vector<float> after(2 * 150, 0.0f);
    limiter.process(after.data(), 150);
    EXPECT_GT(limiter.gain(), 0.99f);
}

TEST(SdlAudioDevice, BadClipsPlayNothingAndASecondDeviceIsRefused) {
    AudioContext audio;
    ASSERT_TRUE(audio.device);
    auto broken = std::make_shared<AudioClip>();
    broken->name = "broken";
    broken->samples.assign(100, 0.5f);
    broken->sampleRate = 0;
    audio.device->playOneShot(broken, Vec3(0.0f), 1.0f);
    audio.device->playOneShot(broken, Vec3(0.0f), 1.0f);
    EXPECT_EQ(audio.log.count("Audio: sound \"broken\" has no sample rate"), 1) << "said once";
    const AudioDevice::Voice voice = audio.device->startVoice(nullptr, 1.0f, true);
    EXPECT_NE(voice, 0u);
    EXPECT_FALSE(audio.device->voicePlaying(voice));
    audio.device->playOneShot(std::make_shared<AudioClip>(), Vec3(0.0f), 1.0f);

    Log other;
    other.startCapture();
    EXPECT_EQ(SdlAudioDevice::open(other), nullptr);
    EXPECT_TRUE(other.saw("Audio: a device is open already"));
}

}  // namespace
}  // namespace engine
