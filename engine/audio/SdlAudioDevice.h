#pragma once
// Sound through SDL_mixer: every one-shot and voice plays on a mixer channel of its own, at the
// volume it was given. The channels are mixed in floats and the sum goes through a Limiter, so
// that sounds overlapping at full volume never clip. A clip is converted once to the device's
// format and kept for as long as anything else holds the clip. One device at a time (SDL_mixer has
// a single output); all calls on the main thread. Positions are not panned: the game plays its
// effects at the camera.

#include <SDL_mixer.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/Limiter.h"

namespace engine {

class Log;

class SdlAudioDevice : public AudioDevice {
  public:
    /// Opens the system's audio output, or returns null (with a log line saying why) when none
    /// opens or a device is open already.
    static std::unique_ptr<SdlAudioDevice> open(Log& log);
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void playOneShot(const AudioClipRef& clip, Vec3 position, float volume) override;
    Voice startVoice(const AudioClipRef& clip, float volume, bool loop) override;
    void setVoiceVolume(Voice voice, float volume) override;
    void stopVoice(Voice voice) override;
    bool voicePlaying(Voice voice) const override;
    void setPaused(bool paused) override;

    /// Output samples per second, sample format and channel count the device runs at.
    int frequency() const { return frequency_; }
    std::uint16_t format() const { return format_; }
    int channels() const { return channels_; }
    /// Clips converted and kept.
    std::size_t cachedClipCount() const { return chunks_.size(); }

  private:
    struct Converted {
        AudioClipRef clip;  // holds the clip, so its address cannot be reused by another one
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    SdlAudioDevice(Log& log, bool ownsSubsystem, int frequency, std::uint16_t format, int channels);

    /// The clip's chunk, converted on first use; null for an empty or unconvertible clip.
    Mix_Chunk* chunkFor(const AudioClipRef& clip);
    void forgetUnusedClips();
    /// The mixer's post-mix effect: runs the limiter over the mixed output (audio thread).
    static void limitMix(int channel, void* stream, int bytes, void* limiter);
    /// Starts `chunk` on a free channel (or the oldest one-shot's) at `volume`; -1 when none.
    int play(Mix_Chunk* chunk, float volume, int loops);

    Log* log_;
    bool ownsSubsystem_;
    /// On the mixed output, from the audio thread; null when the mixer is not in floats.
    std::unique_ptr<Limiter> limiter_;
    int frequency_;
    std::uint16_t format_;
    int channels_;
    std::unordered_map<const AudioClip*, std::unique_ptr<Converted>> chunks_;
    // A voice's channel, while it may still be playing there; a channel handed to another sound
    // ends the voice that had it.
    std::unordered_map<Voice, int> voiceChannels_;
    std::vector<std::uint64_t> channelStarted_;  // play order of each channel's sound
    std::uint64_t plays_ = 0;
    Voice nextVoice_ = 1;
};

}  // namespace engine
