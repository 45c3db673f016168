#pragma once
// Where sound goes: one-shot clips at a point with a volume, and looping or single-play sources
// with a volume that can be started, stopped and changed. A real backend mixes them (SDL_mixer);
// the recording one writes each to the trace as kind "sound".

#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace engine {

class Trace;

class AudioDevice {
  public:
    using Voice = std::uint64_t;
    virtual ~AudioDevice() = default;

    /// Plays `clip` once at `position` with `volume` (0..1, 1 = full).
    virtual void playOneShot(const AudioClipRef& clip, Vec3 position, float volume) = 0;
    /// Starts `clip` on a new voice; returns its id (never 0).
    virtual Voice startVoice(const AudioClipRef& clip, float volume, bool loop) = 0;
    virtual void setVoiceVolume(Voice voice, float volume) = 0;
    virtual void stopVoice(Voice voice) = 0;
    virtual bool voicePlaying(Voice voice) const = 0;
    /// Holds every sound where it is (true) or lets them go on (false): the game in the
    /// background is silent, as a phone's is. Callers go through hold(), so that one reason
    /// ending does not let the sound go on while another still holds it.
    virtual void setPaused(bool /*paused*/) {}

    /// Why the sound is held: the program in the background, the game's own pause.
    enum class Hold { Background, GamePause };
    /// Holds the sound for `reason` (or lets go of it); the sound goes on once no reason holds.
    void hold(Hold reason, bool held);
    bool held() const { return heldInBackground_ || heldByGame_; }

  private:
    bool heldInBackground_ = false;
    bool heldByGame_ = false;
};

/// Keeps what was played and writes it to the trace: {"kind":"sound","event":"one_shot"|
/// "start"|"stop"|"volume","clip":…,"volume":…}. Voices that do not loop end after their
/// clip's length of real frame time, as told by advance().
class RecordingAudioDevice : public AudioDevice {
  public:
    explicit RecordingAudioDevice(Trace* trace) : trace_(trace) {}

    void playOneShot(const AudioClipRef& clip, Vec3 position, float volume) override;
    Voice startVoice(const AudioClipRef& clip, float volume, bool loop) override;
    void setVoiceVolume(Voice voice, float volume) override;
    void stopVoice(Voice voice) override;
    bool voicePlaying(Voice voice) const override;
    /// Records {"event":"pause"} or {"event":"resume"}; held voices do not advance.
    void setPaused(bool paused) override;
    /// Lets `seconds` of playback pass (none while held).
    void advance(double seconds);

    int oneShotCount() const { return oneShots_; }

  private:
    struct Playing {
        Voice id;
        AudioClipRef clip;
        float volume;
        bool loop;
        double remaining;
    };
    Trace* trace_;
    std::vector<Playing> playing_;
    Voice nextVoice_ = 1;
    int oneShots_ = 0;
    bool paused_ = false;
};

}  // namespace engine
