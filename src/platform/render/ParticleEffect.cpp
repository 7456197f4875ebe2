#include "platform/render/ParticleEffect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/scene/Scene.h"

namespace platform {
namespace {

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

Rgba Lerp(const Rgba& a, const Rgba& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace

void ParticleEffect::Play() {
    playing = true;
    playStateChosen = true;
}

void ParticleEffect::Stop() {
    playing = false;
    playStateChosen = true;
}

void ParticleEffect::Start() {
    if (!playStateChosen && playOnStart) {
        playing = true;
    }
}

void ParticleEffect::Update() {
    Simulate(GetScene().GetFrameTime());
}

float ParticleEffect::Random01() {
    if (!randomSeeded) {
        randomState = seed;
        randomSeeded = true;
    }
    // A 32-bit mixing generator: every seed, zero included, gives a full-quality sequence.
    std::uint32_t z = (randomState += 0x9E3779B9U);
    z = (z ^ (z >> 16U)) * 0x85EBCA6BU;
    z = (z ^ (z >> 13U)) * 0xC2B2AE35U;
    z ^= z >> 16U;
    return static_cast<float>(z >> 8U) * (1.0F / 16777216.0F);
}

void ParticleEffect::Emit() {
    Particle particle;
    const float radius = emitterRadius * std::sqrt(Random01());  // even spread over the disc
    const float angle = 2.0F * std::numbers::pi_v<float> * Random01();
    particle.position = {radius * std::cos(angle), 0.0F, radius * std::sin(angle)};
    particle.velocity = {0.0F, startSpeed, 0.0F};
    particle.lifetime = std::max(0.0F, lifetime * (1.0F + lifetimeVariation * RandomSigned()));
    particle.sizeScale = std::max(0.0F, 1.0F + sizeVariation * RandomSigned());
    particles.push_back(particle);
}

void ParticleEffect::Simulate(float seconds) {
    if (!(seconds > 0.0F)) {
        return;
    }
    // 1. Age the particles and drop those whose life is over.
    for (Particle& particle : particles) {
        particle.age += seconds;
    }
    std::erase_if(particles, [](const Particle& particle) { return particle.age >= particle.lifetime; });

    // 2. Move them: buoyancy up, random sideways drift, a pull back towards the axis.
    for (Particle& particle : particles) {
        particle.velocity.x += (turbulence * RandomSigned() - drawIn * particle.position.x) * seconds;
        particle.velocity.z += (turbulence * RandomSigned() - drawIn * particle.position.z) * seconds;
        particle.velocity.y += buoyancy * seconds;
        particle.position += particle.velocity * seconds;
    }

    // 3. Emit what the rate owes for this step, up to the particle limit.
    if (playing) {
        emissionDebt += std::max(0.0F, emissionRate) * seconds;
        while (emissionDebt >= 1.0F && particles.size() < maxParticles) {
            Emit();
            emissionDebt -= 1.0F;
        }
        // At the limit the owed particles are dropped rather than released later as a burst.
        emissionDebt = std::min(emissionDebt, 1.0F);
    }

    // 4. Size and colour follow the particle's share of its life.
    for (Particle& particle : particles) {
        const float t = particle.lifetime > 0.0F ? std::min(1.0F, particle.age / particle.lifetime) : 1.0F;
        particle.size = Lerp(startSize, endSize, t) * particle.sizeScale;
        particle.color = Lerp(startColor, endColor, t);
    }
}

}  // namespace platform
