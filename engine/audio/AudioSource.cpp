/*
 * Ties one voice of the scene's audio device to a component. voice_ is the id of the voice last
 * started, 0 for none, and playingVolume_ is the volume last set for it, which update() compares
 * with the public field. The device is looked up on each call, and without one nothing sounds.
 */
#include "engine/audio/AudioSource.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Services.h"

namespace engine {

// The voice is not copied: otherwise destroying the copy would stop the original's sound.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other),
      clip(other.clip),
      volume(other.volume),
      loop(other.loop),
      playOnAwake(other.playOnAwake) {}

AudioSource::~AudioSource() {
    stop();
}

AudioDevice* AudioSource::device() const {
    return gameObject().inTemplate() ? nullptr : scene().services().audio;
}

void AudioSource::awake() {
    if (playOnAwake)
        play();
}

void AudioSource::update() {
    // Volume set straight on the field reaches the sound playing.
    if (voice_ && volume != playingVolume_)
        setVolume(volume);
}

void AudioSource::play() {
    AudioDevice* audio = device();
    if (!audio || !clip)
        return;
    // The old voice goes first, since its id is about to be overwritten and nothing could stop it
    // afterwards.
    if (voice_)
        audio->stopVoice(voice_);
    voice_ = audio->startVoice(clip, volume, loop);
    playingVolume_ = volume;
}

void AudioSource::stop() {
    if (!voice_)
        return;
    if (AudioDevice* audio = device())
        audio->stopVoice(voice_);
    voice_ = 0;
}

// voice_ stays set when a clip runs out by itself, so the device has to be asked.
bool AudioSource::isPlaying() const {
    AudioDevice* audio = device();
    return audio && voice_ && audio->voicePlaying(voice_);
}

void AudioSource::setVolume(float newVolume) {
    volume = newVolume;
    playingVolume_ = newVolume;
    if (AudioDevice* audio = device(); audio && voice_)
        audio->setVoiceVolume(voice_, newVolume);
}

void AudioSource::playOneShot(const AudioClipRef& oneShot, float scale) {
    if (AudioDevice* audio = device())
        audio->playOneShot(oneShot, transform().position(), volume * scale);
}

void playClipAtPoint(Scene& scene, const AudioClipRef& clip, Vec3 position, float volume) {
    if (AudioDevice* audio = scene.services().audio)
        audio->playOneShot(clip, position, volume);
}

}  // namespace engine
