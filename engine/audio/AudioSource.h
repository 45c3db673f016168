#pragma once
// A sound source on an object: a clip, a volume and whether it loops; play() and stop().
// With playOnAwake it starts when created. It stops when its object is destroyed.

#include "engine/audio/AudioDevice.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSource : public Component {
  public:
    AudioClipRef clip;
    /// 0..1, 1 = full.
    float volume = 1.0f;
    bool loop = false;
    bool playOnAwake = false;

    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    void awake() override;
    void update() override;

    void play();
    void stop();
    bool isPlaying() const;
    /// Changes the volume, of the sound playing too.
    void setVolume(float newVolume);
    /// Plays `oneShot` once at this source's position with this source's volume times `scale`.
    void playOneShot(const AudioClipRef& oneShot, float scale = 1.0f);

  private:
    AudioDevice* device() const;
    AudioDevice::Voice voice_ = 0;
    float playingVolume_ = -1.0f;
};

/// Plays `clip` once at `position` with `volume` through the scene's audio device, if it has one.
void playClipAtPoint(Scene& scene, const AudioClipRef& clip, Vec3 position, float volume);

}  // namespace engine
