#pragma once
// A sound: mono samples at a sample rate, made in code (the game synthesizes its sounds; no
// sound files ship). Shared by every source that plays it.

#include <memory>
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    /// Samples in [-1, 1].
    std::vector<float> samples;
    /// Samples per second.
    int sampleRate = 44100;

    /// Length, seconds.
    double length() const {
        return sampleRate > 0 ? static_cast<double>(samples.size()) / sampleRate : 0.0;
    }
};

using AudioClipRef = std::shared_ptr<const AudioClip>;

}  // namespace engine
