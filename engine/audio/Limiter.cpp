#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

namespace engine {

Limiter::Limiter(int sampleRate, int channels, float ceiling, float releaseSeconds)
    : channels_(std::max(1, channels)),
      ceiling_(std::clamp(ceiling, 1e-3f, 1.0f)),
      // Within releaseSeconds the gain comes most of the way back (to within e^-5 of it).
      release_(1.0f -
               std::exp(-5.0f / (std::max(1, sampleRate) * std::max(releaseSeconds, 1e-3f)))) {}

void Limiter::process(float* samples, std::size_t frames) {
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * static_cast<std::size_t>(channels_);
        float peak = 0.0f;
        for (int c = 0; c < channels_; ++c) {
            // Whatever came out of the mix, nothing but a finite sample goes to the device.
            if (!std::isfinite(frame[c]))
                frame[c] = 0.0f;
            peak = std::max(peak, std::fabs(frame[c]));
        }
        gain_ += (1.0f - gain_) * release_;
        if (peak * gain_ > ceiling_)
            gain_ = ceiling_ / peak;
        for (int c = 0; c < channels_; ++c)
            frame[c] = std::clamp(frame[c] * gain_, -ceiling_, ceiling_);
    }
}

}  // namespace engine
