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

void ParticleSystem::advance(float seconds) {
    if (!playing_)
        return;
    elapsed_ += seconds;
    if (!loop && elapsed_ >= duration)
        playing_ = false;
}

}  // namespace engine
