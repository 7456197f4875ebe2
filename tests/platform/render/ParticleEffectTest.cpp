/*
 * Runs a fire effect with fixed time steps and checks that it is repeatable, emits at its rate up
 * to a limit, dies out after a stop, and ignores steps that are not positive. Most tests drive it
 * through scene ticks, and the last calls the simulation directly to pass in odd step values.
 */
#include "platform/render/ParticleEffect.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

constexpr float FRAME = 0.05F;

/// A scene with one fire; its particles after `frames` frames.
std::vector<ParticleEffect::Particle> Burn(std::uint32_t seed, int frames) {
    Scene scene;
    auto& fire = scene.CreateNode("fire").AddComponent<ParticleEffect>();
    fire.seed = seed;
    for (int i = 0; i < frames; ++i) {
        scene.Tick(FRAME);
    }
    // Returned by value, because the scene and its effect end with this function.
    return fire.GetParticles();
}

// Compares exactly, without a tolerance, since equal seeds and steps should repeat the same
// arithmetic.
bool SamePositions(const std::vector<ParticleEffect::Particle>& a,
                   const std::vector<ParticleEffect::Particle>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].position == b[i].position)) {
            return false;
        }
    }
    return true;
}

TEST(ParticleEffect, SameSeedAndFrameTimesGiveTheSameFlames) {
    const auto first = Burn(7, 40);
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(SamePositions(first, Burn(7, 40)));
    EXPECT_FALSE(SamePositions(first, Burn(8, 40)));
}

TEST(ParticleEffect, EmitsAtItsRateAndParticlesRiseShrinkAndFade) {
    Scene scene;
    auto& fire = scene.CreateNode("fire").AddComponent<ParticleEffect>();
    fire.emissionRate = 10.0F;
    fire.lifetime = 10.0F;
    for (int i = 0; i < 20; ++i) {
        scene.Tick(FRAME);  // one second
    }
    // Ten per second for 20 * 0.05 = 1 second gives 10, and a lifetime of 10 seconds keeps them
    // all alive.
    ASSERT_EQ(fire.GetParticles().size(), 10U);
    const ParticleEffect::Particle& oldest = fire.GetParticles().front();
    EXPECT_GT(oldest.position.y, 0.0F);
    EXPECT_GT(oldest.velocity.y, fire.startSpeed);  // buoyancy speeds the rise
    EXPECT_LT(oldest.size, fire.startSize * oldest.sizeScale);
    EXPECT_LT(oldest.color.a, fire.startColor.a);

    // Another second would bring the count to 20, so the limit set here is what holds it at 12.
    fire.maxParticles = 12;
    for (int i = 0; i < 20; ++i) {
        scene.Tick(FRAME);
    }
    EXPECT_EQ(fire.GetParticles().size(), 12U);
}

TEST(ParticleEffect, StoppedEffectLetsItsParticlesDieOut) {
    Scene scene;
    auto& fire = scene.CreateNode("fire").AddComponent<ParticleEffect>();
    fire.lifetime = 0.5F;
    // The variation is a fraction of the lifetime: 0.5 * (1 + 0.2) = 0.6 seconds at most, and the
    // 13 frames below last 0.65.
    fire.lifetimeVariation = 0.2F;
    for (int i = 0; i < 10; ++i) {
        scene.Tick(FRAME);
    }
    ASSERT_FALSE(fire.GetParticles().empty());
    fire.Stop();
    scene.Tick(FRAME);
    const std::size_t afterStop = fire.GetParticles().size();
    ASSERT_GT(afterStop, 0U);
    EXPECT_TRUE(fire.IsAlive());
    for (int i = 0; i < 13; ++i) {  // longer than the longest life, 0.6 s
        scene.Tick(FRAME);
    }
    EXPECT_TRUE(fire.GetParticles().empty());
    EXPECT_FALSE(fire.IsAlive());
}

TEST(ParticleEffect, DoesNotPlayBeforeAskedWhenNotPlayingOnStart) {
    Scene scene;
    auto& fire = scene.CreateNode("fire").AddComponent<ParticleEffect>();
    // Set before the first tick, which would otherwise start the effect.
    fire.playOnStart = false;
    scene.Tick(FRAME);
    scene.Tick(FRAME);
    EXPECT_FALSE(fire.IsPlaying());
    EXPECT_TRUE(fire.GetParticles().empty());
    fire.Play();
    scene.Tick(FRAME);
    EXPECT_FALSE(fire.GetParticles().empty());
}

TEST(ParticleEffect, StepsThatAreNotPositiveChangeNothing) {
    Scene scene;
    auto& fire = scene.CreateNode("fire").AddComponent<ParticleEffect>();
    fire.Play();
    fire.Simulate(0.2F);
    const auto before = fire.GetParticles();
    ASSERT_FALSE(before.empty());
    // NaN fails every ordered comparison, so a guard written as step <= 0 would let it through.
    for (const float step : {0.0F, -1.0F, std::numeric_limits<float>::quiet_NaN()}) {
        fire.Simulate(step);
        EXPECT_TRUE(SamePositions(fire.GetParticles(), before)) << step;
        // Age is compared as well, because particles could grow older without moving.
        EXPECT_EQ(fire.GetParticles().front().age, before.front().age) << step;
    }
}

}  // namespace
}  // namespace platform
