#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {

// Enough for the music, a few overlapping kicks and the pop-up sounds of a busy goal.
constexpr int kMixChannels = 32;
constexpr int kOutputFrequency = 44100;
// Frames per callback: about 23 ms at 44.1 kHz, short enough that a kick lands with its contact.
constexpr int kOutputFrames = 1024;

bool deviceOpen = false;

int mixerVolume(float volume) {
    if (!(volume > 0.0f))  // negative or NaN
        return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

std::string clipName(const AudioClip& clip) {
    return clip.name.empty() ? std::string("(unnamed)") : clip.name;
}

}  // namespace

std::unique_ptr<SdlAudioDevice> SdlAudioDevice::open(Log& log) {
    if (deviceOpen) {
        log.warning("Audio: a device is open already");
        return nullptr;
    }
    bool ownsSubsystem = false;
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            log.warning(std::string("Audio: no sound, SDL audio did not start: ") + SDL_GetError());
            return nullptr;
        }
        ownsSubsystem = true;
    }
    // Mixed in floats, which add up past full scale without wrapping or clipping: the limiter
    // brings the sum back under it before the device converts it to its own format.
    if (Mix_OpenAudio(kOutputFrequency, AUDIO_F32SYS, 2, kOutputFrames) != 0) {
        log.warning(std::string("Audio: no sound, no audio device opened: ") + Mix_GetError());
        if (ownsSubsystem)
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    Mix_AllocateChannels(kMixChannels);
    log.info("Audio: " + std::to_string(frequency) + " Hz, " + std::to_string(channels) +
             " channels on " + (SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "?"));
    deviceOpen = true;
    return std::unique_ptr<SdlAudioDevice>(
        new SdlAudioDevice(log, ownsSubsystem, frequency, format, channels));
}

SdlAudioDevice::SdlAudioDevice(Log& log, bool ownsSubsystem, int frequency, std::uint16_t format,
                               int channels)
    : log_(&log),
      ownsSubsystem_(ownsSubsystem),
      frequency_(frequency),
      format_(format),
      channels_(channels),
      channelStarted_(static_cast<std::size_t>(Mix_AllocateChannels(-1)), 0) {
    if (format_ == AUDIO_F32SYS) {
        limiter_ = std::make_unique<Limiter>(frequency_, channels_);
        Mix_RegisterEffect(MIX_CHANNEL_POST, &SdlAudioDevice::limitMix, nullptr, limiter_.get());
    } else {
        log_->warning(
            "Audio: the mixer runs in another format than floats; loud overlaps may clip");
    }
}

void SdlAudioDevice::limitMix(int /*channel*/, void* stream, int bytes, void* limiter) {
    auto& limit = *static_cast<Limiter*>(limiter);
    const auto frames = static_cast<std::size_t>(bytes) / sizeof(float) /
                        static_cast<std::size_t>(limit.channels());
    limit.process(static_cast<float*>(stream), frames);
}

SdlAudioDevice::~SdlAudioDevice() {
    Mix_HaltChannel(-1);
    if (limiter_)
        Mix_UnregisterAllEffects(MIX_CHANNEL_POST);
    for (auto& [address, converted] : chunks_) {
        if (converted->chunk)
            Mix_FreeChunk(converted->chunk);
    }
    chunks_.clear();
    Mix_CloseAudio();
    if (ownsSubsystem_)
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    deviceOpen = false;
}

Mix_Chunk* SdlAudioDevice::chunkFor(const AudioClipRef& clip) {
    if (!clip)
        return nullptr;
    if (auto it = chunks_.find(clip.get()); it != chunks_.end())
        return it->second->chunk;
    forgetUnusedClips();

    // A failed conversion is kept too, so that its warning is written once, not on every play.
    auto& slot = chunks_[clip.get()];
    slot = std::make_unique<Converted>();
    Converted& entry = *slot;
    entry.clip = clip;
    Mix_Chunk*& chunk = entry.chunk;
    if (clip->samples.empty())
        return nullptr;
    if (clip->sampleRate <= 0) {
        log_->warning("Audio: sound \"" + clipName(*clip) + "\" has no sample rate");
        return nullptr;
    }

    std::vector<float> clean(clip->samples.size());
    std::transform(clip->samples.begin(), clip->samples.end(), clean.begin(),
                   [](float s) { return std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f; });
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_F32SYS, 1, clip->sampleRate, format_,
                                                 static_cast<Uint8>(channels_), frequency_);
    bool ok = stream != nullptr;
    ok = ok && SDL_AudioStreamPut(stream, clean.data(),
                                  static_cast<int>(clean.size() * sizeof(float))) == 0;
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        entry.bytes.resize(static_cast<std::size_t>(SDL_AudioStreamAvailable(stream)));
        ok = !entry.bytes.empty() &&
             SDL_AudioStreamGet(stream, entry.bytes.data(), static_cast<int>(entry.bytes.size())) ==
                 static_cast<int>(entry.bytes.size());
    }
    if (stream)
        SDL_FreeAudioStream(stream);
    // The chunk points into `bytes`, which the entry owns: Mix_FreeChunk leaves them alone.
    if (ok) {
        chunk = Mix_QuickLoad_RAW(entry.bytes.data(), static_cast<Uint32>(entry.bytes.size()));
    }
    if (!chunk) {
        entry.bytes.clear();
        log_->warning("Audio: sound \"" + clipName(*clip) +
                      "\" could not be converted: " + SDL_GetError());
    }
    return chunk;
}

void SdlAudioDevice::forgetUnusedClips() {
    // A clip that only this cache still holds and that no channel plays can never be asked for
    // again; its memory goes.
    const int channelCount = Mix_AllocateChannels(-1);
    for (auto it = chunks_.begin(); it != chunks_.end();) {
        Converted& entry = *it->second;
        bool playing = false;
        for (int ch = 0; ch < channelCount && entry.chunk && !playing; ++ch)
            playing = Mix_Playing(ch) && Mix_GetChunk(ch) == entry.chunk;
        if (entry.clip.use_count() == 1 && !playing) {
            if (entry.chunk)
                Mix_FreeChunk(entry.chunk);
            it = chunks_.erase(it);
        } else {
            ++it;
        }
    }
}

int SdlAudioDevice::play(Mix_Chunk* chunk, float volume, int loops) {
    // Only this thread starts sounds, so a channel found idle stays idle until it is used here.
    const int channelCount = static_cast<int>(channelStarted_.size());
    int channel = -1;
    for (int ch = 0; ch < channelCount && channel < 0; ++ch) {
        if (!Mix_Playing(ch))
            channel = ch;
    }
    if (channel < 0) {
        // Every channel busy: the oldest one-shot gives way; voices (the music) never do.
        std::uint64_t oldest = UINT64_MAX;
        for (int ch = 0; ch < channelCount; ++ch) {
            const bool voice = std::any_of(voiceChannels_.begin(), voiceChannels_.end(),
                                           [ch](const auto& v) { return v.second == ch; });
            if (!voice && channelStarted_[ch] < oldest) {
                oldest = channelStarted_[ch];
                channel = ch;
            }
        }
        if (channel < 0)
            return -1;
    }
    std::erase_if(voiceChannels_, [channel](const auto& v) { return v.second == channel; });
    // The volume is set before the sound starts, so that not one sample plays at another's.
    Mix_Volume(channel, mixerVolume(volume));
    if (Mix_PlayChannel(channel, chunk, loops) < 0)
        return -1;
    channelStarted_[static_cast<std::size_t>(channel)] = ++plays_;
    return channel;
}

void SdlAudioDevice::playOneShot(const AudioClipRef& clip, Vec3 /*position*/, float volume) {
    if (Mix_Chunk* chunk = chunkFor(clip))
        play(chunk, volume, 0);
}

AudioDevice::Voice SdlAudioDevice::startVoice(const AudioClipRef& clip, float volume, bool loop) {
    const Voice voice = nextVoice_++;
    if (Mix_Chunk* chunk = chunkFor(clip)) {
        const int channel = play(chunk, volume, loop ? -1 : 0);
        if (channel >= 0)
            voiceChannels_[voice] = channel;
    }
    return voice;
}

void SdlAudioDevice::setVoiceVolume(Voice voice, float volume) {
    if (auto it = voiceChannels_.find(voice); it != voiceChannels_.end())
        Mix_Volume(it->second, mixerVolume(volume));
}

void SdlAudioDevice::stopVoice(Voice voice) {
    auto it = voiceChannels_.find(voice);
    if (it == voiceChannels_.end())
        return;
    Mix_HaltChannel(it->second);
    voiceChannels_.erase(it);
}

bool SdlAudioDevice::voicePlaying(Voice voice) const {
    auto it = voiceChannels_.find(voice);
    return it != voiceChannels_.end() && Mix_Playing(it->second) != 0;
}

void SdlAudioDevice::setPaused(bool paused) {
    // The game pauses no channel of its own, so every channel resumes.
    if (paused)
        Mix_Pause(-1);
    else
        Mix_Resume(-1);
}

}  // namespace engine
