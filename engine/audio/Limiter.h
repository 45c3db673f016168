#pragma once
// A peak limiter for the mixed output, so that sounds that overlap at full volume never clip:
// no sample leaves it beyond `ceiling`. The gain falls at once to what the loudest sample of an
// instant (over all channels) needs and climbs back to 1 over `releaseSeconds`; sounds that stay
// under the ceiling pass untouched. It has no look-ahead, so it adds no delay. It works on
// interleaved 32-bit float samples, the mixer's own format, on the audio thread only.

#include <cstddef>

namespace engine {

class Limiter {
  public:
    /// `sampleRate` in frames a second; `channels` interleaved; `ceiling` in full scale (0..1].
    Limiter(int sampleRate, int channels, float ceiling = 0.98f, float releaseSeconds = 0.2f);

    /// Limits `frames` frames of `channels` interleaved samples in place.
    void process(float* samples, std::size_t frames);

    /// The gain applied to the last frame processed, 0..1.
    float gain() const { return gain_; }
    float ceiling() const { return ceiling_; }
    int channels() const { return channels_; }

  private:
    int channels_;
    float ceiling_;
    /// Share of the way back to unit gain made in one frame.
    float release_;
    float gain_ = 1.0f;
};

}  // namespace engine
