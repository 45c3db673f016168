#include "game/assets/Synth.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

namespace volandra::assets {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Harmonics stop here: well under the 22 kHz limit, and soft enough to stay pleasant.
constexpr double kHarmonicCeilingHz = 7000.0;
constexpr int kMostHarmonics = 40;

/// One-pole low-pass coefficient for a cut-off of `hz`.
double lowpassCoefficient(double hz) {
    return 1.0 - std::exp(-2.0 * kPi * hz / Synth::kRate);
}

/// A band-limited square (odd harmonics at 1/k) or sawtooth (all harmonics at 1/k) at `phase`,
/// built by the recurrence sin((k+s)x) = 2 cos(s x) sin(k x) - sin((k-s)x), so each sample costs
/// one sine and one cosine whatever the number of harmonics.
double harmonicWave(Synth::Wave wave, double phase, double frequency) {
    const int step = wave == Synth::Wave::Square ? 2 : 1;
    const double fits = frequency > 0.0 ? kHarmonicCeilingHz / frequency : 1.0;
    const int count = static_cast<int>(std::clamp(fits, 1.0, static_cast<double>(kMostHarmonics)));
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

}  // namespace

Synth::Synth(double seconds, bool wrap)
    : samples_(static_cast<std::size_t>(std::max(0.0, seconds) * kRate), 0.0), wrap_(wrap) {}

void Synth::add(std::size_t index, double value) {
    if (samples_.empty())
        return;
    if (wrap_)
        index %= samples_.size();
    if (index < samples_.size())
        samples_[index] += value;
}

double Synth::envelopeAt(const Envelope& envelope, double t, double length) {
    double level = envelope.attack > 0.0 ? std::min(1.0, t / envelope.attack) : 1.0;
    level *= std::exp(-envelope.decay * t);
    const double release = std::min(envelope.release, length);
    const double left = length - t;
    if (release > 0.0 && left < release)
        level *= 0.5 - 0.5 * std::cos(kPi * std::max(0.0, left) / release);
    return level;
}

void Synth::tone(double start, double length, double f0, double f1, double gain,
                 const Voice& voice) {
    const auto first = static_cast<std::size_t>(start * kRate);
    const auto count = static_cast<std::size_t>(length * kRate);
    double phase = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!wrap_ && first + i >= samples_.size())
            break;
        const double t = static_cast<double>(i) / kRate;
        const double wobble =
            voice.vibratoHz > 0.0 ? std::sin(2.0 * kPi * voice.vibratoHz * t) : 0.0;
        const double frequency =
            (f0 + (f1 - f0) * (t / length)) * (1.0 + voice.vibratoDepth * wobble);
        phase += 2.0 * kPi * frequency / kRate;
        if (phase > 2.0 * kPi)
            phase -= 2.0 * kPi;
        const double wave =
            voice.wave == Wave::Sine ? std::sin(phase) : harmonicWave(voice.wave, phase, frequency);
        const double tremolo = 1.0 - voice.tremoloDepth * 0.5 * (1.0 - wobble);
        add(first + i, wave * gain * tremolo * envelopeAt(voice.envelope, t, length));
    }
}

void Synth::noise(double start, double length, double gain, const Envelope& envelope,
                  double lowpassHz, double highpassHz, unsigned seed, double flutterHz) {
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    std::uniform_real_distribution<double> level(0.55, 1.0);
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
        lowpassed += (uniform(generator) - lowpassed) * low;
        lowest += (lowpassed - lowest) * high;
        if (flutterPeriod > 0) {
            if (i % flutterPeriod == 0) {
                flutterFrom = flutterTo;
                flutterTo = level(generator);
            }
            const double along = static_cast<double>(i % flutterPeriod) / flutterPeriod;
            flutter = flutterFrom + (flutterTo - flutterFrom) * along;
        }
        // Band-passed white noise is quiet; the factor brings it near the level of a tone.
        add(first + i,
            (lowpassed - lowest) * 3.0 * gain * flutter * envelopeAt(envelope, t, length));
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
