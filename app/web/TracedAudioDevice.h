#pragma once
// A real audio device whose one-shots and voices are also written to the trace, as the
// recording device writes them ({"kind":"sound","event":"one_shot"|"start"|"stop",…}): the page's
// test reads what the game played (a shot shows as the ball's knocks) while it is heard.

#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Trace.h"

namespace volandra::app {

class TracedAudioDevice : public engine::AudioDevice {
  public:
    explicit TracedAudioDevice(std::unique_ptr<engine::AudioDevice> device)
        : device_(std::move(device)) {}
    /// The trace the events go to; none until it is set (the program makes it after the device).
    void setTrace(engine::Trace* trace) { trace_ = trace; }

    void playOneShot(const engine::AudioClipRef& clip, engine::Vec3 position,
                     float volume) override {
        record("one_shot", clip, volume);
        device_->playOneShot(clip, position, volume);
    }
    Voice startVoice(const engine::AudioClipRef& clip, float volume, bool loop) override {
        record("start", clip, volume);
        const Voice voice = device_->startVoice(clip, volume, loop);
        voiceClips_[voice] = clip ? clip->name : "";
        return voice;
    }
    void setVoiceVolume(Voice voice, float volume) override {
        device_->setVoiceVolume(voice, volume);
    }
    void stopVoice(Voice voice) override {
        const auto playing = voiceClips_.find(voice);
        if (playing != voiceClips_.end()) {
            if (trace_)
                trace_->record("sound", {{"event", "stop"}, {"clip", playing->second}});
            voiceClips_.erase(playing);
        }
        device_->stopVoice(voice);
    }
    bool voicePlaying(Voice voice) const override { return device_->voicePlaying(voice); }
    void setPaused(bool paused) override { device_->setPaused(paused); }

  private:
    void record(const char* event, const engine::AudioClipRef& clip, float volume) {
        if (trace_)
            trace_->record(
                "sound", {{"event", event}, {"clip", clip ? clip->name : ""}, {"volume", volume}});
    }

    std::unique_ptr<engine::AudioDevice> device_;
    engine::Trace* trace_ = nullptr;
    std::map<Voice, std::string> voiceClips_;  ///< voices started and not yet stopped
};

}  // namespace volandra::app
