#include "game/assets/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

namespace volandra::assets {

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

struct Synth {
    std::vector<float> samples;
    explicit Synth(double seconds) : samples(static_cast<std::size_t>(seconds * kRate), 0.0f) {}

    /// Adds a tone from `start` for `length` seconds, frequency sliding from f0 to f1 Hz, with a
    /// fast attack and an exponential decay of `decay` per second.
    void tone(double start, double length, double f0, double f1, double gain, double decay,
              bool square = false) {
        double phase = 0.0;
        const auto first = static_cast<std::size_t>(start * kRate);
        const auto count = static_cast<std::size_t>(length * kRate);
        for (std::size_t i = 0; i < count && first + i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double f = f0 + (f1 - f0) * (t / length);
            phase += 2.0 * kPi * f / kRate;
            double wave = std::sin(phase);
            if (square)
                wave = wave >= 0.0 ? 0.6 : -0.6;
            const double envelope = std::min(1.0, t * 200.0) * std::exp(-decay * t);
            samples[first + i] += static_cast<float>(wave * gain * envelope);
        }
    }

    /// Adds filtered noise (a thump or a crowd), low-passed by `smoothing` in (0, 1).
    void noise(double start, double length, double gain, double decay, double smoothing,
               unsigned seed, double swell = 0.0) {
        std::mt19937 generator(seed);
        std::uniform_real_distribution<double> uniform(-1.0, 1.0);
        double filtered = 0.0;
        const auto first = static_cast<std::size_t>(start * kRate);
        const auto count = static_cast<std::size_t>(length * kRate);
        for (std::size_t i = 0; i < count && first + i < samples.size(); ++i) {
            const double t = static_cast<double>(i) / kRate;
            filtered += (uniform(generator) - filtered) * smoothing;
            const double rise = swell > 0.0 ? std::min(1.0, t / swell) : std::min(1.0, t * 400.0);
            samples[first + i] += static_cast<float>(filtered * gain * rise * std::exp(-decay * t));
        }
    }

    engine::AudioClipRef finish(const char* name) {
        for (float& s : samples)
            s = std::clamp(s, -1.0f, 1.0f);
        auto made = std::make_shared<engine::AudioClip>();
        made->name = name;
        made->samples = std::move(samples);
        made->sampleRate = kRate;
        return made;
    }
};

engine::AudioClipRef synthesize(Sonido sonido) {
    switch (sonido) {
        case Sonido::Pitido: {
            Synth s(0.9);
            for (int trill = 0; trill < 9; ++trill) {
                s.tone(trill * 0.09, 0.09, 2900.0, 3100.0, 0.35, 2.0);
            }
            return s.finish("pitido");
        }
        case Sonido::GolpeMesa1:
        case Sonido::GolpeMesa2:
        case Sonido::GolpeMesa3: {
            const int variant = static_cast<int>(sonido) - static_cast<int>(Sonido::GolpeMesa1);
            Synth s(0.18);
            s.noise(0.0, 0.18, 0.8, 30.0, 0.15 + 0.05 * variant, 11u + variant);
            s.tone(0.0, 0.15, 180.0 + 30.0 * variant, 90.0, 0.5, 25.0);
            static const char* names[] = {"golpemesa1", "golpemesa2", "golpemesa3"};
            return s.finish(names[variant]);
        }
        case Sonido::GolpeBarra1:
        case Sonido::GolpeBarra2:
        case Sonido::GolpeBarra3: {
            const int variant = static_cast<int>(sonido) - static_cast<int>(Sonido::GolpeBarra1);
            Synth s(0.25);
            s.tone(0.0, 0.25, 900.0 + 150.0 * variant, 850.0 + 150.0 * variant, 0.35, 18.0);
            s.noise(0.0, 0.05, 0.5, 60.0, 0.6, 21u + variant);
            static const char* names[] = {"golpebarra1", "golpebarra2", "golpebarra3"};
            return s.finish(names[variant]);
        }
        case Sonido::Gol: {
            Synth s(2.2);
            s.noise(0.0, 2.2, 0.7, 0.9, 0.08, 7u, 0.25);
            s.tone(0.05, 0.5, 523.0, 523.0, 0.25, 2.0, true);
            s.tone(0.25, 0.5, 659.0, 659.0, 0.25, 2.0, true);
            s.tone(0.45, 0.9, 784.0, 784.0, 0.3, 1.5, true);
            return s.finish("gol");
        }
        case Sonido::TiempoAcabando: {
            Synth s(0.2);
            s.tone(0.0, 0.2, 1046.0, 1046.0, 0.4, 8.0, true);
            return s.finish("tiempoacabando");
        }
        case Sonido::GameOver: {
            Synth s(1.4);
            s.tone(0.0, 0.35, 392.0, 392.0, 0.35, 3.0, true);
            s.tone(0.35, 0.35, 330.0, 330.0, 0.35, 3.0, true);
            s.tone(0.7, 0.7, 262.0, 200.0, 0.4, 2.0, true);
            return s.finish("gameover");
        }
        case Sonido::BolaDesaparece: {
            Synth s(0.6);
            s.tone(0.0, 0.6, 1200.0, 200.0, 0.3, 4.0);
            return s.finish("boladesaparece");
        }
        case Sonido::CajaGolpe: {
            Synth s(0.4);
            s.tone(0.0, 0.12, 660.0, 990.0, 0.35, 6.0, true);
            s.tone(0.12, 0.28, 990.0, 1320.0, 0.35, 6.0, true);
            return s.finish("cajagolpe");
        }
        case Sonido::Chut: {
            Synth s(0.15);
            s.noise(0.0, 0.15, 0.9, 35.0, 0.25, 31u);
            s.tone(0.0, 0.12, 140.0, 60.0, 0.6, 30.0);
            return s.finish("chut");
        }
        case Sonido::Musica: {
            // Four bars of a bright arcade loop at 120 beats a minute.
            Synth s(8.0);
            const std::array<double, 8> bass = {130.8, 130.8, 174.6, 174.6,
                                                196.0, 196.0, 164.8, 196.0};
            const std::array<double, 16> lead = {523.3, 659.3, 784.0, 659.3, 698.5, 880.0,
                                                 784.0, 698.5, 784.0, 987.8, 880.0, 784.0,
                                                 659.3, 784.0, 523.3, 587.3};
            for (std::size_t bar = 0; bar < bass.size(); ++bar) {
                s.tone(bar * 1.0, 0.95, bass[bar], bass[bar], 0.25, 1.5, true);
            }
            for (std::size_t note = 0; note < lead.size(); ++note) {
                s.tone(note * 0.5, 0.45, lead[note], lead[note], 0.15, 3.0);
            }
            for (int beat = 0; beat < 16; ++beat)
                s.noise(beat * 0.5, 0.08, 0.25, 40.0, 0.5, 41u + beat);
            return s.finish("musica");
        }
    }
    return Synth(0.01).finish("silencio");
}

}  // namespace

engine::AudioClipRef clip(Sonido sonido) {
    static std::array<engine::AudioClipRef, static_cast<std::size_t>(Sonido::Musica) + 1> made;
    auto& slot = made[static_cast<std::size_t>(sonido)];
    if (!slot)
        slot = synthesize(sonido);
    return slot;
}

}  // namespace volandra::assets
