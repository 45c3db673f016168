/*
 * Checks the synthesised sound bank by measurement rather than by ear. A table gives each sound
 * its name, its allowed length and the band where its strongest frequency must lie, and one test
 * walks the rows, fetching the clip and examining its samples. A small spectral probe supplies the
 * frequency, judged from the loudest moment alone, so for music the band describes that moment and
 * not the whole piece.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <set>
#include <string>

#include "game/assets/SoundBank.h"

namespace volandra::assets {
namespace {

/// The strongest frequency (Hz, 40 to 8000) in the loudest 40 ms of `clip`.
double dominantFrequency(const engine::AudioClip& clip) {
    // A twenty-fifth of a second in samples: 1764 at 44100 Hz. The clip must hold at least this
    // many, because the transform below reads a full window.
    const std::size_t window = static_cast<std::size_t>(clip.sampleRate / 25);
    std::size_t loudestStart = 0;
    double loudest = -1.0;
    // Windows overlap by half, so a short burst cut by one window's edge falls nearer the middle
    // of the next. At 44100 Hz a 0.05 s clip has 2205 samples, and only the window at 0 fits.
    for (std::size_t start = 0; start + window <= clip.samples.size(); start += window / 2) {
        double energy = 0.0;
        for (std::size_t i = 0; i < window; ++i)
            energy += clip.samples[start + i] * clip.samples[start + i];
        if (energy > loudest) {
            loudest = energy;
            loudestStart = start;
        }
    }
    double best = 0.0, bestFrequency = 0.0;
    // Steps by ratio, so precision is an even 2 % at low and high pitch, in 268 probes.
    for (double f = 40.0; f < 8000.0; f *= 1.02) {
        std::complex<double> sum = 0.0;
        for (std::size_t i = 0; i < window; ++i) {
            // The Hann weight fades both ends of the window towards zero; a hard cut through the
            // wave would smear energy into other frequencies.
            const double hann = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / window);
            sum += hann * clip.samples[loudestStart + i] *
                   std::polar(1.0, -2.0 * M_PI * f * i / clip.sampleRate);
        }
        // The magnitude ignores phase, so it doesn't matter where in its cycle the wave starts.
        // Pure silence leaves the result at 0 Hz, below every band.
        if (std::abs(sum) > best) {
            best = std::abs(sum);
            bestFrequency = f;
        }
    }
    return bestFrequency;
}

TEST(SoundBank, EverySoundIsThereSoundsLikeItsNameAndNeitherClicksNorClips) {
    struct Case {
        Sonido sonido;
        const char* name;
        double shortest, longest;  // seconds
        double lowHz, highHz;      // where its strongest frequency lies
    } cases[] = {
        {Sonido::Pitido, "pitido", 0.5, 1.5, 2500, 3600},
        {Sonido::GolpeMesa1, "golpemesa1", 0.05, 0.4, 90, 400},
        {Sonido::GolpeMesa2, "golpemesa2", 0.05, 0.4, 90, 400},
        {Sonido::GolpeMesa3, "golpemesa3", 0.05, 0.4, 90, 400},
        {Sonido::GolpeBarra1, "golpebarra1", 0.05, 0.5, 600, 1400},
        {Sonido::GolpeBarra2, "golpebarra2", 0.05, 0.5, 600, 1400},
        {Sonido::GolpeBarra3, "golpebarra3", 0.05, 0.5, 600, 1400},
        {Sonido::Gol, "gol", 1.0, 4.0, 250, 2500},
        {Sonido::TiempoAcabando, "tiempoacabando", 0.1, 0.5, 800, 1300},
        {Sonido::GameOver, "gameover", 0.8, 3.0, 200, 450},
        {Sonido::BolaDesaparece, "boladesaparece", 0.3, 1.2, 600, 1600},
        {Sonido::CajaGolpe, "cajagolpe", 0.2, 0.8, 500, 1500},
        {Sonido::CajaPuntos, "cajapuntos", 0.2, 0.8, 900, 2800},
        {Sonido::CajaSegundos, "cajasegundos", 0.3, 1.2, 700, 2500},
        {Sonido::CajaBolas, "cajabolas", 0.2, 0.8, 300, 1200},
        {Sonido::CajaGiro, "cajagiro", 0.3, 1.2, 250, 1000},
        {Sonido::Chut, "chut", 0.05, 0.3, 50, 250},
        {Sonido::Musica, "musica", 4.0, 20.0, 50, 1200},
        {Sonido::MusicaGameOver, "musicagameover", 4.0, 20.0, 50, 1200},
    };
    // A sound added without a row fails here. A repeated row could keep the count right, but the
    // set of names would then come out short.
    ASSERT_EQ(std::size(cases), static_cast<std::size_t>(kNumeroSonidos));
    std::set<std::string> names;
    for (const Case& c : cases) {
        const engine::AudioClipRef sound = clip(c.sonido);
        ASSERT_TRUE(sound) << c.name;
        EXPECT_EQ(sound, clip(c.sonido)) << c.name << " is made once and shared";
        EXPECT_EQ(sound->name, c.name);
        names.insert(sound->name);
        EXPECT_GT(sound->sampleRate, 0) << c.name;
        EXPECT_GE(sound->length(), c.shortest) << c.name;
        EXPECT_LE(sound->length(), c.longest) << c.name;

        const auto& s = sound->samples;
        // Fatal, because the mean and the first and last samples below need a non-empty clip.
        ASSERT_FALSE(s.empty()) << c.name;
        float peak = 0.0f, jump = 0.0f;
        double sum = 0.0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::abs(s[i]));
            sum += s[i];
            if (i > 0)
                jump = std::max(jump, std::abs(s[i] - s[i - 1]));
        }
        EXPECT_GE(peak, 0.3f) << c.name << " is loud enough to hear";
        EXPECT_LE(peak, 0.75f) << c.name << " leaves room in the mix";
        EXPECT_LT(std::abs(sum / s.size()), 0.01) << c.name << " has no offset";
        if (c.sonido == Sonido::Musica || c.sonido == Sonido::MusicaGameOver) {
            // A loop needn't begin or end at zero: stepping from its last sample to its first must
            // only be no larger than the steepest step inside it.
            EXPECT_LE(std::abs(s.back() - s.front()), jump) << "the loop's seam is no jump";
        } else {
            EXPECT_LT(std::abs(s.front()), 0.01f) << c.name << " starts in silence";
            EXPECT_LT(std::abs(s.back()), 0.01f) << c.name << " ends in silence";
        }
        const double dominant = dominantFrequency(*sound);
        EXPECT_GE(dominant, c.lowHz) << c.name;
        EXPECT_LE(dominant, c.highHz) << c.name;
    }
    EXPECT_EQ(names.size(), std::size(cases)) << "every sound has its own name";
}

}  // namespace
}  // namespace volandra::assets
