#pragma once
// A small additive synthesizer that writes one mono clip at 44.1 kHz: tones (sine, or square and
// sawtooth built from their harmonics below 7 kHz, so that nothing folds back as a harsh alias)
// and filtered noise, each under an envelope that starts and ends at zero, so no note clicks.
// finish() scales the whole clip to a chosen peak, which also keeps it from clipping.

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace volandra::assets {

class Synth {
  public:
    static constexpr int kRate = 44100;

    enum class Wave { Sine, Square, Saw };

    struct Envelope {
        double attack = 0.005;  ///< seconds to rise from silence to full
        double decay = 0.0;     ///< exponential fall, per second (0 holds the level)
        double release = 0.02;  ///< seconds of the fade to silence at the note's end
    };

    struct Voice {
        Wave wave = Wave::Sine;
        Envelope envelope;
        double vibratoHz = 0.0;     ///< rate of the pitch wobble and the tremolo, Hz
        double vibratoDepth = 0.0;  ///< pitch wobble, a fraction of the frequency
        double tremoloDepth = 0.0;  ///< loudness wobble, 0..1
    };

    /// A silent clip of `seconds`. With `wrap`, what runs past the end continues at the start
    /// (a loop).
    explicit Synth(double seconds, bool wrap = false);

    /// Adds a note from `start` for `length` seconds whose pitch slides from `f0` to `f1` Hz.
    void tone(double start, double length, double f0, double f1, double gain, const Voice& voice);
    /// Adds noise band-passed between `highpassHz` and `lowpassHz`. With `flutterHz`, its
    /// loudness wanders at about that rate, as a crowd's does.
    void noise(double start, double length, double gain, const Envelope& envelope, double lowpassHz,
               double highpassHz, unsigned seed, double flutterHz = 0.0);

    /// The clip called `name`, scaled so that its loudest sample is `peak` (0..1).
    engine::AudioClipRef finish(const std::string& name, float peak);

  private:
    void add(std::size_t index, double value);

    /// One cycle of `wave` with `harmonics` harmonics, made on first use.
    const std::vector<float>& wavetable(Wave wave, int harmonics);

    std::vector<double> samples_;
    bool wrap_;
    std::map<std::pair<int, int>, std::vector<float>> tables_;
};

}  // namespace volandra::assets
