#pragma once
// A particle effect (fireworks, explosions): bursts of small coloured points thrown from the
// object's position. Particles are simulated by the renderer's animation stage; headless runs
// keep only the emitter's state (playing, time), which is what the game relies on.

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class ParticleSystem : public Component {
  public:
    /// How long it emits, seconds of game time.
    float duration = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    /// Particles per burst and bursts per second while emitting.
    int burstCount = 40;
    float burstsPerSecond = 4.0f;
    /// Life of one particle, seconds; speed at birth, units per second; size, world units.
    float lifetime = 0.8f;
    float startSpeed = 0.6f;
    float startSize = 0.015f;
    /// Colours a particle is born with are drawn between these two (linear RGBA).
    Vec4 colorA{1.0f, 0.85f, 0.2f, 1.0f};
    Vec4 colorB{1.0f, 0.2f, 0.4f, 1.0f};
    /// Acceleration, units per second squared (negative y falls).
    float gravity = -1.5f;

    void awake() override;
    void play();
    void stop() { playing_ = false; }
    bool isPlaying() const { return playing_; }
    /// Game seconds since play().
    float elapsed() const { return elapsed_; }
    /// Advances the emitter's clock (called by the animation stage).
    void advance(float seconds);

  private:
    bool playing_ = false;
    float elapsed_ = 0.0f;
};

}  // namespace engine
