#pragma once
// The game's sounds, synthesized in code the first time each is asked for and shared after
// that. No sound files ship with the game. Every clip starts and ends in silence, peaks below
// full scale (effects at 0.6 to 0.7, the music at 0.45) and the music loops without a seam.

#include "engine/audio/AudioClip.h"

namespace volandra::assets {

enum class Sonido {
    Pitido,      ///< the referee's whistle at kick-off
    GolpeMesa1,  ///< the ball on the table or a wall (three variants)
    GolpeMesa2,
    GolpeMesa3,
    GolpeBarra1,  ///< the ball on a rod or a figure (three variants)
    GolpeBarra2,
    GolpeBarra3,
    Gol,             ///< the crowd's cheer at a goal
    TiempoAcabando,  ///< the warning beep of the last seconds
    GameOver,        ///< the end of the match
    BolaDesaparece,  ///< a ball fading away
    CajaGolpe,       ///< a power-up box hit
    CajaPuntos,      ///< the points box taken: a coin's two bright notes
    CajaSegundos,    ///< the seconds box taken: a clock's tick-tock and a rising chime
    CajaBolas,       ///< the extra-balls box taken: three bouncing blips
    CajaGiro,        ///< the rotated-players box taken: a whirring sweep up and back down
    Chut,            ///< the striker's kick
    Musica,          ///< a short music loop
    MusicaGameOver,  ///< the game-over screen's calmer loop
};

/// How many sounds there are: the enumerators run from 0 to this count minus one.
inline constexpr int kNumeroSonidos = static_cast<int>(Sonido::MusicaGameOver) + 1;

/// The clip for `sonido`; its name is the enumerator's name in lower case ("pitido", "gol" …).
engine::AudioClipRef clip(Sonido sonido);
/// The clip for `sonido` made afresh on every call (what clip() does once), for measurement.
engine::AudioClipRef sintetiza(Sonido sonido);

}  // namespace volandra::assets
