#pragma once
// A particle effect (fireworks, explosions): bursts of small coloured points thrown from the
// object's position. The emitter keeps only its clock; where each particle is follows from that
// clock alone (particlesAt in ParticleField.h), so a headless run and the window agree and a
// frame is the same whatever frame times led to it. Once emission ends (its duration ran out, or
// stop()) the clock runs on until the last particles have died, so they fall and fade.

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
    /// Ends emission; particles already thrown live out their lifetime.
    void stop();
    /// Whether it is still emitting.
    bool isPlaying() const { return playing_; }
    /// Game seconds since play(); it stops counting once the last particle has died.
    float elapsed() const { return elapsed_; }
    /// Until when (seconds since play()) bursts were thrown: the clock while emitting.
    float emittedUntil() const { return playing_ ? elapsed_ : emissionEnd_; }
    /// Whether any particle may still be alive.
    bool hasLiveParticles() const { return playing_ || elapsed_ < emissionEnd_ + lifetime; }
    /// Advances the emitter's clock (called by the animation stage).
    void advance(float seconds);

  private:
    bool playing_ = false;
    float elapsed_ = 0.0f;
    /// When emission ended; far in the past before the first play().
    float emissionEnd_ = -1e9f;
};

}  // namespace engine
