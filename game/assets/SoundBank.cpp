#include "game/assets/SoundBank.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <random>

#include "game/assets/Synth.h"

namespace volandra::assets {

namespace {

// Loudest sample of each kind of sound, as a fraction of full scale. Effects stay well under 1 so
// that a kick, a cheer and the music together do not clip in the mixer; the music sits lower still,
// under everything else.
constexpr float kPeakEffect = 0.7f;
constexpr float kPeakHit = 0.6f;
constexpr float kPeakMusic = 0.45f;
// Long notes and tones near 1 to 3 kHz, where the ear hears best, sound louder at the same peak.
constexpr float kPeakSustained = 0.55f;
constexpr float kPeakPiercing = 0.45f;

engine::AudioClipRef whistle() {
    // A pea whistle: a bright tone near 3 kHz that the pea inside trills some 30 times a second,
    // one blast with a breathy edge.
    Synth s(0.85);
    Synth::Voice v;
    v.wave = Synth::Wave::Sine;
    v.envelope = {0.02, 0.0, 0.08};
    v.vibratoHz = 31.0;
    v.vibratoDepth = 0.035;
    v.tremoloDepth = 0.45;
    s.tone(0.0, 0.85, 2950.0, 3050.0, 1.0, v);
    s.tone(0.0, 0.85, 5900.0, 6100.0, 0.12, v);  // the whistle's upper partial
    s.noise(0.0, 0.85, 0.10, {0.02, 0.0, 0.08}, 9000.0, 2500.0, 5u);
    return s.finish("pitido", kPeakPiercing);
}

engine::AudioClipRef tableHit(int variant) {
    // The ball on the wooden table or a wall: a low, dry knock.
    static const char* names[] = {"golpemesa1", "golpemesa2", "golpemesa3"};
    Synth s(0.2);
    Synth::Voice body;
    body.envelope = {0.001, 28.0, 0.03};
    s.tone(0.0, 0.2, 210.0 + 25.0 * variant, 120.0 + 10.0 * variant, 1.0, body);
    s.noise(0.0, 0.06, 0.8, {0.0005, 70.0, 0.02}, 2200.0 + 400.0 * variant, 150.0, 11u + variant);
    return s.finish(names[variant], kPeakHit);
}

engine::AudioClipRef rodHit(int variant) {
    // The ball on a plastic figure or its steel rod: a hard tock with a short metallic ring
    // (partials that are not harmonics of one another).
    static const char* names[] = {"golpebarra1", "golpebarra2", "golpebarra3"};
    const double f = 820.0 + 110.0 * variant;
    Synth s(0.3);
    Synth::Voice ring;
    ring.envelope = {0.001, 22.0, 0.04};
    s.tone(0.0, 0.3, f, f * 0.98, 1.0, ring);
    ring.envelope.decay = 35.0;
    s.tone(0.0, 0.3, f * 2.76, f * 2.74, 0.45, ring);
    ring.envelope.decay = 55.0;
    s.tone(0.0, 0.3, f * 5.40, f * 5.38, 0.2, ring);
    s.noise(0.0, 0.03, 0.7, {0.0005, 120.0, 0.01}, 6000.0, 800.0, 21u + variant);
    return s.finish(names[variant], kPeakHit);
}

engine::AudioClipRef goalCheer() {
    // The crowd roars up and dies away, with a short brass-like fanfare over it.
    Synth s(2.4);
    s.noise(0.0, 2.4, 1.0, {0.35, 0.9, 0.6}, 2600.0, 350.0, 7u, 6.0);
    s.noise(0.1, 2.2, 0.5, {0.5, 1.1, 0.6}, 1200.0, 200.0, 8u, 4.0);
    Synth::Voice brass;
    brass.wave = Synth::Wave::Saw;
    brass.envelope = {0.015, 1.2, 0.08};
    const std::array<double, 4> notes = {523.3, 659.3, 784.0, 1046.5};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const double start = 0.05 + 0.14 * i;
        const double length = i + 1 == notes.size() ? 0.9 : 0.14;
        s.tone(start, length, notes[i], notes[i], 0.35, brass);
    }
    return s.finish("gol", kPeakEffect);
}

engine::AudioClipRef warningBeep() {
    Synth s(0.2);
    Synth::Voice beep;
    beep.wave = Synth::Wave::Square;
    beep.envelope = {0.005, 2.0, 0.03};
    s.tone(0.0, 0.2, 1046.5, 1046.5, 1.0, beep);
    return s.finish("tiempoacabando", kPeakPiercing);
}

engine::AudioClipRef gameOverJingle() {
    // Three falling notes, the last one sagging: the match is over.
    Synth s(1.5);
    Synth::Voice horn;
    horn.wave = Synth::Wave::Square;
    horn.envelope = {0.01, 1.5, 0.06};
    s.tone(0.0, 0.32, 392.0, 392.0, 1.0, horn);
    s.tone(0.35, 0.32, 329.6, 329.6, 1.0, horn);
    horn.envelope = {0.01, 1.2, 0.25};
    horn.vibratoHz = 5.0;
    horn.vibratoDepth = 0.01;
    s.tone(0.7, 0.8, 261.6, 220.0, 1.1, horn);
    return s.finish("gameover", kPeakSustained);
}

engine::AudioClipRef ballVanishing() {
    // A soft falling sweep that fades out, like the ball shrinking away.
    Synth s(0.6);
    Synth::Voice sweep;
    sweep.envelope = {0.02, 3.0, 0.15};
    sweep.vibratoHz = 12.0;
    sweep.vibratoDepth = 0.02;
    s.tone(0.0, 0.6, 1300.0, 250.0, 1.0, sweep);
    s.tone(0.0, 0.6, 2600.0, 500.0, 0.25, sweep);
    return s.finish("boladesaparece", kPeakSustained);
}

engine::AudioClipRef boxHit() {
    // A power-up taken: a bright rising arpeggio.
    Synth s(0.42);
    Synth::Voice chime;
    chime.wave = Synth::Wave::Square;
    chime.envelope = {0.004, 6.0, 0.04};
    const std::array<double, 4> notes = {659.3, 830.6, 987.8, 1318.5};
    for (std::size_t i = 0; i < notes.size(); ++i)
        s.tone(0.07 * i, 0.42 - 0.07 * i, notes[i], notes[i], 1.0, chime);
    return s.finish("cajagolpe", kPeakEffect);
}

engine::AudioClipRef pointsBox() {
    // A coin: a short high note and a longer one a fourth above, bright square waves.
    Synth s(0.45);
    Synth::Voice coin;
    coin.wave = Synth::Wave::Square;
    coin.envelope = {0.002, 3.0, 0.05};
    s.tone(0.0, 0.08, 987.8, 987.8, 0.8, coin);
    coin.envelope = {0.002, 5.0, 0.1};
    s.tone(0.08, 0.37, 1318.5, 1318.5, 1.0, coin);
    return s.finish("cajapuntos", kPeakPiercing);
}

engine::AudioClipRef secondsBox() {
    // A clock: two wooden ticks, a tick and a tock, then a chime that climbs a fifth.
    Synth s(0.75);
    Synth::Voice tick;
    tick.envelope = {0.0005, 60.0, 0.01};
    s.tone(0.0, 0.06, 2100.0, 2000.0, 0.7, tick);
    s.tone(0.14, 0.06, 1600.0, 1500.0, 0.7, tick);
    Synth::Voice chime;
    chime.envelope = {0.005, 4.0, 0.1};
    chime.vibratoHz = 6.0;
    chime.vibratoDepth = 0.004;
    s.tone(0.3, 0.45, 784.0, 1174.7, 1.0, chime);
    s.tone(0.3, 0.45, 1568.0, 2349.3, 0.3, chime);
    return s.finish("cajasegundos", kPeakSustained);
}

engine::AudioClipRef ballsBox() {
    // Three balls bouncing away: three blips, each a quick upward boing, one after the other
    // and each a step higher.
    Synth s(0.5);
    Synth::Voice blip;
    blip.envelope = {0.002, 14.0, 0.03};
    const std::array<double, 3> from = {330.0, 440.0, 587.3};
    for (std::size_t i = 0; i < from.size(); ++i)
        s.tone(0.13 * i, 0.16, from[i], from[i] * 1.9, 1.0, blip);
    return s.finish("cajabolas", kPeakEffect);
}

engine::AudioClipRef turnBox() {
    // The rod spun over: a whirring sweep that rises and falls, with the rod's rattle under it.
    Synth s(0.7);
    Synth::Voice whirr;
    whirr.wave = Synth::Wave::Saw;
    whirr.envelope = {0.03, 2.0, 0.1};
    whirr.vibratoHz = 22.0;
    whirr.vibratoDepth = 0.03;
    s.tone(0.0, 0.35, 300.0, 900.0, 0.8, whirr);
    s.tone(0.35, 0.35, 900.0, 450.0, 0.8, whirr);
    s.noise(0.0, 0.7, 0.3, {0.05, 2.0, 0.1}, 3000.0, 800.0, 51u, 18.0);
    return s.finish("cajagiro", kPeakSustained);
}

engine::AudioClipRef kick() {
    // The striker's foot on the ball: a short thump with a slap on top.
    Synth s(0.16);
    Synth::Voice thump;
    thump.envelope = {0.001, 30.0, 0.03};
    s.tone(0.0, 0.16, 150.0, 55.0, 1.0, thump);
    s.noise(0.0, 0.05, 0.6, {0.0005, 80.0, 0.015}, 3500.0, 300.0, 31u);
    return s.finish("chut", kPeakHit);
}

engine::AudioClipRef musicLoop() {
    // Four bars at 120 beats a minute (8 s): bass on the eighths, a lead on the quarters and a
    // light beat. Tails past the end wrap to the start, so the loop has no seam.
    constexpr double kBeat = 0.5;
    Synth s(16 * kBeat, /*wrap=*/true);
    // C, F, G, C ... one chord every two beats.
    const std::array<double, 8> roots = {130.8, 130.8, 174.6, 174.6, 196.0, 196.0, 164.8, 196.0};
    Synth::Voice bass;
    bass.wave = Synth::Wave::Square;
    bass.envelope = {0.005, 5.0, 0.03};
    for (std::size_t chord = 0; chord < roots.size(); ++chord) {
        for (int eighth = 0; eighth < 4; ++eighth) {
            // Root and octave, above the lowest notes a phone's speaker can play.
            const double f = roots[chord] * (eighth % 2 ? 2.0 : 1.0);
            s.tone((chord * 4 + eighth) * kBeat / 2.0, kBeat / 2.0 - 0.01, f, f, 0.5, bass);
        }
    }
    const std::array<double, 16> lead = {523.3, 659.3, 784.0, 659.3, 698.5, 880.0, 784.0, 698.5,
                                         784.0, 987.8, 880.0, 784.0, 659.3, 784.0, 523.3, 587.3};
    Synth::Voice melody;
    melody.wave = Synth::Wave::Saw;
    melody.envelope = {0.01, 2.5, 0.08};
    melody.vibratoHz = 5.5;
    melody.vibratoDepth = 0.004;
    for (std::size_t note = 0; note < lead.size(); ++note)
        s.tone(note * kBeat, kBeat * 0.9, lead[note], lead[note], 0.4, melody);
    for (int beat = 0; beat < 16; ++beat) {
        Synth::Voice drum;
        drum.envelope = {0.001, 25.0, 0.02};
        s.tone(beat * kBeat, 0.15, 110.0, 45.0, 0.6, drum);  // the kick drum
        s.noise(beat * kBeat + kBeat / 2.0, 0.05, 0.25, {0.001, 60.0, 0.01}, 12000.0, 6000.0,
                41u + beat);  // the hi-hat on the off-beat
    }
    return s.finish("musica", kPeakMusic);
}

engine::AudioClipRef gameOverLoop() {
    // The screen after the match: four bars at 90 beats a minute (about 10.7 s), A minor, F,
    // C and G held as soft chords under a slow arpeggio, no drums. It loops without a seam as
    // the match's music does.
    constexpr double kBeat = 60.0 / 90.0;
    Synth s(16 * kBeat, /*wrap=*/true);
    const std::array<std::array<double, 3>, 4> chords = {{{220.0, 261.6, 329.6},
                                                          {174.6, 220.0, 261.6},
                                                          {261.6, 329.6, 392.0},
                                                          {196.0, 246.9, 293.7}}};
    Synth::Voice pad;
    pad.envelope = {0.3, 0.2, 0.4};
    pad.tremoloDepth = 0.1;
    pad.vibratoHz = 4.0;
    Synth::Voice pluck;
    pluck.wave = Synth::Wave::Square;
    pluck.envelope = {0.005, 4.0, 0.05};
    for (std::size_t bar = 0; bar < chords.size(); ++bar) {
        const double start = bar * 4 * kBeat;
        s.tone(start, 4 * kBeat - 0.05, chords[bar][0] / 2.0, chords[bar][0] / 2.0, 0.7, pad);
        for (double f : chords[bar])
            s.tone(start, 4 * kBeat - 0.05, f, f, 0.25, pad);
        // Up the chord and back on the eighths, an octave higher.
        const std::array<int, 8> steps = {0, 1, 2, 1, 0, 1, 2, 1};
        for (std::size_t eighth = 0; eighth < steps.size(); ++eighth) {
            const double f = chords[bar][steps[eighth]] * 2.0;
            s.tone(start + eighth * kBeat / 2.0, kBeat / 2.0 - 0.02, f, f, 0.22, pluck);
        }
    }
    return s.finish("musicagameover", kPeakMusic);
}

}  // namespace

engine::AudioClipRef sintetiza(Sonido sonido) {
    switch (sonido) {
        case Sonido::Pitido:
            return whistle();
        case Sonido::GolpeMesa1:
        case Sonido::GolpeMesa2:
        case Sonido::GolpeMesa3:
            return tableHit(static_cast<int>(sonido) - static_cast<int>(Sonido::GolpeMesa1));
        case Sonido::GolpeBarra1:
        case Sonido::GolpeBarra2:
        case Sonido::GolpeBarra3:
            return rodHit(static_cast<int>(sonido) - static_cast<int>(Sonido::GolpeBarra1));
        case Sonido::Gol:
            return goalCheer();
        case Sonido::TiempoAcabando:
            return warningBeep();
        case Sonido::GameOver:
            return gameOverJingle();
        case Sonido::BolaDesaparece:
            return ballVanishing();
        case Sonido::CajaGolpe:
            return boxHit();
        case Sonido::CajaPuntos:
            return pointsBox();
        case Sonido::CajaSegundos:
            return secondsBox();
        case Sonido::CajaBolas:
            return ballsBox();
        case Sonido::CajaGiro:
            return turnBox();
        case Sonido::Chut:
            return kick();
        case Sonido::Musica:
            return musicLoop();
        case Sonido::MusicaGameOver:
            return gameOverLoop();
    }
    return nullptr;
}

engine::AudioClipRef clip(Sonido sonido) {
    static std::array<engine::AudioClipRef, kNumeroSonidos> made;
    const auto index = static_cast<std::size_t>(sonido);
    if (index >= made.size())
        return nullptr;
    auto& slot = made[index];
    if (!slot)
        slot = sintetiza(sonido);
    return slot;
}

}  // namespace volandra::assets
