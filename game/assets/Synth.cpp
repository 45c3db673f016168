#include "game/assets/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

namespace volandra::assets {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Harmonics stop here: well under the 22 kHz limit, and soft enough to stay pleasant.
constexpr double kHarmonicCeilingHz = 7000.0;
constexpr int kMostHarmonics = 40;
// One cycle of a wave per table; the 40th harmonic still has 50 points a cycle.
constexpr std::size_t kTableSize = 2048;

/// One-pole low-pass coefficient for a cut-off of `hz`.
double lowpassCoefficient(double hz) {
    return 1.0 - std::exp(-2.0 * kPi * hz / Synth::kRate);
}

/// A band-limited square (odd harmonics at 1/k) or sawtooth (all harmonics at 1/k) at `phase`
/// with `count` harmonics, by the recurrence sin((k+s)x) = 2 cos(s x) sin(k x) - sin((k-s)x).
double harmonicSum(Synth::Wave wave, double phase, int count) {
    const int step = wave == Synth::Wave::Square ? 2 : 1;
    const double twoCos = 2.0 * std::cos(step * phase);
    double current = std::sin(phase);
    double previous = step == 2 ? -current : 0.0;  // sin((1 - step) x)
    double sum = 0.0;
    for (int k = 1; k <= count; k += step) {
        sum += current / k;
        const double next = twoCos * current - previous;
        previous = current;
        current = next;
    }
    // Both series peak near 1.0 at these scales (the square's 4/pi, the saw's 2/pi).
    return wave == Synth::Wave::Square ? sum * 4.0 / kPi * 0.85 : sum * 2.0 / kPi * 0.9;
}

/// How many harmonics of `frequency` stay under the ceiling.
int harmonicCount(double frequency) {
    const double fits = frequency > 0.0 ? kHarmonicCeilingHz / frequency : 1.0;
    return static_cast<int>(std::clamp(fits, 1.0, static_cast<double>(kMostHarmonics)));
}

/// An envelope walked one sample at a time, so that its decay costs a multiply a sample.
class EnvelopeWalk {
  public:
    EnvelopeWalk(const Synth::Envelope& envelope, double length)
        : envelope_(envelope),
          length_(length),
          release_(std::min(envelope.release, length)),
          step_(std::exp(-envelope.decay / Synth::kRate)) {}

    /// The level at `t` seconds into the note; calls come once per sample, in order.
    double next(double t) {
        double level = envelope_.attack > 0.0 ? std::min(1.0, t / envelope_.attack) : 1.0;
        level *= decayed_;
        decayed_ *= step_;
        const double left = length_ - t;
        if (release_ > 0.0 && left < release_)
            level *= 0.5 - 0.5 * std::cos(kPi * std::max(0.0, left) / release_);
        return level;
    }

  private:
    Synth::Envelope envelope_;
    double length_, release_, step_;
    double decayed_ = 1.0;
};

/// Repeatable white noise in [-1, 1) (xorshift32): the same seed gives the same sound.
class WhiteNoise {
  public:
    explicit WhiteNoise(unsigned seed) : state_((seed ^ 0x9E3779B9u) ? (seed ^ 0x9E3779B9u) : 1u) {}
    double next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

  private:
    std::uint32_t state_;
};

}  // namespace

Synth::Synth(double seconds, bool wrap)
    : samples_(static_cast<std::size_t>(std::max(0.0, seconds) * kRate), 0.0), wrap_(wrap) {}

inline void Synth::add(std::size_t index, double value) {
    if (samples_.empty())
        return;
    while (wrap_ && index >= samples_.size())
        index -= samples_.size();
    if (index < samples_.size())
        samples_[index] += value;
}

const std::vector<float>& Synth::wavetable(Wave wave, int harmonics) {
    std::vector<float>& table = tables_[{static_cast<int>(wave), harmonics}];
    if (table.empty()) {
        table.resize(kTableSize + 1);  // the copy of the first point spares a wrap in lookups
        for (std::size_t i = 0; i <= kTableSize; ++i) {
            const double phase = 2.0 * kPi * static_cast<double>(i % kTableSize) / kTableSize;
            table[i] = static_cast<float>(harmonicSum(wave, phase, harmonics));
        }
    }
    return table;
}

void Synth::tone(double start, double length, double f0, double f1, double gain,
                 const Voice& voice) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    EnvelopeWalk envelope(voice.envelope, length);
    double phase = 0.0;  // cycles, 0..1
    const std::vector<float>* table = nullptr;
    const double wobbleStep = 2.0 * kPi * voice.vibratoHz / kRate;
    const double wobbleCos = std::cos(wobbleStep), wobbleSin = std::sin(wobbleStep);
    double wobbleSine = 0.0, wobbleCosine = 1.0;
    int tableHarmonics = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!wrap_ && first + i >= samples_.size())
            break;
        const double t = static_cast<double>(i) / kRate;
        const double wobble = wobbleSine;
        // The wobble turns as a unit vector rotated a step each sample: no sine per sample.
        const double turned = wobbleSine * wobbleCos + wobbleCosine * wobbleSin;
        wobbleCosine = wobbleCosine * wobbleCos - wobbleSine * wobbleSin;
        wobbleSine = turned;
        const double frequency =
            (f0 + (f1 - f0) * (t / length)) * (1.0 + voice.vibratoDepth * wobble);
        phase += frequency / kRate;
        phase -= std::floor(phase);
        double wave = 0.0;
        if (voice.wave == Wave::Sine) {
            wave = std::sin(2.0 * kPi * phase);
        } else {
            // The harmonic count changes only as the pitch slides; the table is looked up then.
            if (const int harmonics = harmonicCount(frequency); harmonics != tableHarmonics) {
                tableHarmonics = harmonics;
                table = &wavetable(voice.wave, harmonics);
            }
            const double at = phase * kTableSize;
            const auto index = std::min(static_cast<std::size_t>(at), kTableSize - 1);
            const double along = at - static_cast<double>(index);
            wave = (*table)[index] + ((*table)[index + 1] - (*table)[index]) * along;
        }
        const double level = envelope.next(t);
        const double tremolo = 1.0 - voice.tremoloDepth * 0.5 * (1.0 - wobble);
        add(first + i, wave * gain * tremolo * level);
    }
}

void Synth::noise(double start, double length, double gain, const Envelope& envelope,
                  double lowpassHz, double highpassHz, unsigned seed, double flutterHz) {
    WhiteNoise white(seed);
    EnvelopeWalk walk(envelope, length);
    const double low = lowpassCoefficient(lowpassHz);
    const double high = lowpassCoefficient(highpassHz);
    double lowpassed = 0.0, lowest = 0.0;
    double flutter = 1.0, flutterFrom = 1.0, flutterTo = 1.0;
    const std::size_t flutterPeriod =
        flutterHz > 0.0 ? static_cast<std::size_t>(kRate / flutterHz) : 0;
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    for (std::size_t i = 0; i < count; ++i) {
        if (!wrap_ && first + i >= samples_.size())
            break;
        const double t = static_cast<double>(i) / kRate;
        lowpassed += (white.next() - lowpassed) * low;
        lowest += (lowpassed - lowest) * high;
        if (flutterPeriod > 0) {
            if (i % flutterPeriod == 0) {
                flutterFrom = flutterTo;
                flutterTo = 0.55 + 0.225 * (white.next() + 1.0);
            }
            const double along = static_cast<double>(i % flutterPeriod) / flutterPeriod;
            flutter = flutterFrom + (flutterTo - flutterFrom) * along;
        }
        // Band-passed white noise is quiet; the factor brings it near the level of a tone.
        add(first + i, (lowpassed - lowest) * 3.0 * gain * flutter * walk.next(t));
    }
}

engine::AudioClipRef Synth::finish(const std::string& name, float peak) {
    double loudest = 0.0;
    for (double s : samples_)
        loudest = std::max(loudest, std::abs(s));
    const double scale =
        loudest > 0.0 ? std::clamp(static_cast<double>(peak), 0.0, 1.0) / loudest : 0.0;
    auto made = std::make_shared<engine::AudioClip>();
    made->name = name;
    made->sampleRate = kRate;
    made->samples.reserve(samples_.size());
    for (double s : samples_)
        made->samples.push_back(static_cast<float>(s * scale));
    return made;
}

}  // namespace volandra::assets
