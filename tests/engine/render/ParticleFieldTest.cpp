// Particles follow from the emitter's clock alone, and outlive the end of emission.

#include <gtest/gtest.h>

#include "../core/SceneFixture.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleField.h"
#include "engine/render/ParticleSystem.h"

namespace enginetest {
namespace {

using engine::Particle;
using engine::ParticleSystem;

// Emitter builds a scene with one particle system that emits for 1 s, four bursts a second of ten
// particles, each living 0.8 s. The tests step the fixture's frames to move the clock, then call
// now(), which asks particlesAt() for the particles at that moment, placed about the origin. The
// scene owns the system, so the raw pointer is good only as long as the fixture.
struct Emitter {
    SceneFixture fixture;
    ParticleSystem* system;
    Emitter() {
        auto& object = fixture.scene.createObject("Fireworks");
        system = &object.addComponent<ParticleSystem>();
        system->duration = 1.0f;
        system->lifetime = 0.8f;
        system->burstCount = 10;
        system->burstsPerSecond = 4.0f;
    }
    std::vector<Particle> now(std::uint32_t seed = 3) const {
        std::vector<Particle> out;
        engine::particlesAt(*system, engine::Vec3(0.0f), seed, out);
        return out;
    }
};

TEST(ParticleField, SameClockGivesTheSameParticlesWhateverTheFrameTimes) {
    Emitter fine, coarse;
    // Both clocks reach 0.5 s, one by 30 steps of 1/60 s and the other by 5 of 0.1 s.
    fine.fixture.frames(30, 1.0 / 60.0);
    coarse.fixture.frames(5, 0.1);
    const auto a = fine.now(), b = coarse.now();
    ASSERT_EQ(a.size(), b.size());
    // Two empty lists would pass the loop below without comparing anything, and front() needs a
    // particle.
    ASSERT_FALSE(a.empty());
    for (std::size_t i = 0; i < a.size(); ++i)
        EXPECT_NEAR(glm::distance(a[i].position, b[i].position), 0.0f, 1e-4f);
    EXPECT_NE(fine.now(3).front().position, fine.now(4).front().position)
        << "emitters with other seeds throw differently";
}

TEST(ParticleField, LastBurstsFallAndFadeAfterEmissionEndsThenAllAreGone) {
    Emitter e;
    e.fixture.frames(66, 1.0 / 60.0);  // 1.1 s: emission ended at 1 s
    ASSERT_FALSE(e.system->isPlaying());
    const auto ended = e.now();
    ASSERT_FALSE(ended.empty()) << "bursts thrown before the end still live";
    // Now at 1.3 s, where a burst thrown at 0.75 s still has 0.25 s to live.
    e.fixture.frames(12, 1.0 / 60.0);
    const auto later = e.now();
    ASSERT_FALSE(later.empty());
    float lowest = 1e9f, lowestBefore = 1e9f;
    for (const Particle& p : ended)
        lowestBefore = std::min(lowestBefore, p.position.y);
    for (const Particle& p : later)
        lowest = std::min(lowest, p.position.y);
    EXPECT_LT(lowest, lowestBefore) << "particles keep falling once emission ends";
    e.fixture.frames(60, 1.0 / 60.0);  // past the last burst's lifetime
    EXPECT_TRUE(e.now().empty());
    EXPECT_FALSE(e.system->hasLiveParticles());
}

TEST(ParticleField, StopEndsEmissionAndPlayStartsAgain) {
    Emitter e;
    // Looping keeps emission from ending by itself at 1 s, so only stop() can end it.
    e.system->loop = true;
    e.fixture.frames(30, 1.0 / 60.0);
    const std::size_t whilePlaying = e.now().size();
    e.system->stop();
    // One second without emission outlasts the 0.8 s lifetime.
    e.fixture.frames(60, 1.0 / 60.0);
    EXPECT_TRUE(e.now().empty());
    e.system->play();
    EXPECT_TRUE(e.system->isPlaying());
    e.fixture.frames(30, 1.0 / 60.0);
    // Half a second after play() must look like the first half second, with nothing left over from
    // before the stop.
    EXPECT_EQ(e.now().size(), whilePlaying);
}

}  // namespace
}  // namespace enginetest
