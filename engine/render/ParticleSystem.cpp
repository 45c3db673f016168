/*
 * Starts, stops and advances the emitter's clock and records when emission ended, which decides
 * how long the clock still runs.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Animator.h"

namespace engine {

void ParticleSystem::awake() {
    if (!gameObject().inTemplate())
        scene().system<AnimationSystem>();
    if (playOnAwake)
        play();
}

void ParticleSystem::play() {
    playing_ = true;
    elapsed_ = 0.0f;
}

void ParticleSystem::stop() {
    if (!playing_)
        return;
    playing_ = false;
    emissionEnd_ = elapsed_;
}

void ParticleSystem::advance(float seconds) {
    if (!hasLiveParticles())
        return;
    elapsed_ += seconds;
    if (playing_ && !loop && elapsed_ >= duration) {
        playing_ = false;
        // Takes the planned end, not the clock: if a step lands on 1.1 with a duration of 1,
        // emission still ended at 1.
        emissionEnd_ = duration;
    }
}

}  // namespace engine
