/*
 * Keeps a list of the voices started and writes each change to the trace, if there is one. An
 * entry made by startVoice is found by its id until stopVoice removes it or advance uses up its
 * remaining seconds; after that, calls with the id do nothing. The base class's hold merges its
 * two reasons into one paused state, during which advance counts nothing.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>

#include "engine/core/Trace.h"

namespace engine {

namespace {
std::string clipName(const AudioClipRef& clip) {
    return clip ? clip->name : "";
}
}  // namespace

void RecordingAudioDevice::playOneShot(const AudioClipRef& clip, Vec3 position, float volume) {
    ++oneShots_;
    if (trace_) {
        trace_->record("sound", {{"event", "one_shot"},
                                 {"clip", clipName(clip)},
                                 {"volume", volume},
                                 {"position", {position.x, position.y, position.z}}});
    }
}

AudioDevice::Voice RecordingAudioDevice::startVoice(const AudioClipRef& clip, float volume,
                                                    bool loop) {
    const Voice id = nextVoice_++;
    // A null clip gets length 0, so unless it loops its voice ends at the next advance that is not
    // paused.
    playing_.push_back({id, clip, volume, loop, clip ? clip->length() : 0.0});
    if (trace_) {
        trace_->record(
            "sound",
            {{"event", "start"}, {"clip", clipName(clip)}, {"volume", volume}, {"loop", loop}});
    }
    return id;
}

void RecordingAudioDevice::setVoiceVolume(Voice voice, float volume) {
    for (Playing& p : playing_) {
        if (p.id != voice || p.volume == volume)
            continue;
        p.volume = volume;
        if (trace_) {
            trace_->record("sound",
                           {{"event", "volume"}, {"clip", clipName(p.clip)}, {"volume", volume}});
        }
    }
}

void RecordingAudioDevice::stopVoice(Voice voice) {
    auto it = std::find_if(playing_.begin(), playing_.end(),
                           [voice](const Playing& p) { return p.id == voice; });
    if (it == playing_.end())
        return;
    // Recorded before the erase, which invalidates `it`.
    if (trace_)
        trace_->record("sound", {{"event", "stop"}, {"clip", clipName(it->clip)}});
    playing_.erase(it);
}

bool RecordingAudioDevice::voicePlaying(Voice voice) const {
    return std::any_of(playing_.begin(), playing_.end(),
                       [voice](const Playing& p) { return p.id == voice; });
}

void AudioDevice::hold(Hold reason, bool held) {
    // Only a change of the combined state reaches setPaused: with both reasons held, ending
    // Background changes nothing, and ending GamePause then resumes.
    const bool before = this->held();
    (reason == Hold::Background ? heldInBackground_ : heldByGame_) = held;
    if (this->held() != before)
        setPaused(this->held());
}

void RecordingAudioDevice::setPaused(bool paused) {
    if (paused == paused_)
        return;
    paused_ = paused;
    if (trace_)
        trace_->record("sound", {{"event", paused ? "pause" : "resume"}});
}

void RecordingAudioDevice::advance(double seconds) {
    if (paused_)
        return;
    for (Playing& p : playing_) {
        if (!p.loop)
            p.remaining -= seconds;
    }
    // A 0.5 s clip advanced twice by 0.3 s reaches -0.1 and goes, without a "stop" record.
    std::erase_if(playing_, [](const Playing& p) { return !p.loop && p.remaining <= 0.0; });
}

}  // namespace engine
