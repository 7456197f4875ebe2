#include "content/GaitSpeed.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace roomevac {
namespace {

constexpr float MAX_DEVIATIONS = 2.0F;

/// A standard normal number from (seed, person), the same on every machine (Box-Muller over mt19937).
float StandardNormal(std::int32_t seed, std::uint32_t person) {
    std::seed_seq sequence{static_cast<std::uint32_t>(seed), person};
    std::mt19937 generator(sequence);
    const auto uniform = [&generator] { return (static_cast<double>(generator()) + 0.5) / 4294967296.0; };
    const double u1 = uniform();
    const double u2 = uniform();
    return static_cast<float>(std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * std::numbers::pi * u2));
}

}  // namespace

void GaitSpeed::DrawSpeeds() {
    const Distribution& d = distribution;
    const float z = std::clamp(StandardNormal(d.seed, person), -MAX_DEVIATIONS, MAX_DEVIATIONS);
    walkSpeed = std::max(0.0F, d.walkSpeedMean + z * d.walkSpeedSpread);
    runSpeed = std::max(0.0F, d.runSpeedMean + z * d.runSpeedSpread);
}

void GaitSpeed::Awake() {
    agent = GetComponent<platform::NavMeshAgent>();
    animator = GetComponent<platform::Animator>();
    DrawSpeeds();
    if (platform::NavMeshAgent* a = agent.Get()) {
        a->speed = walkSpeed;
    }
}

void GaitSpeed::Update() {
    platform::NavMeshAgent* a = agent.Get();
    const platform::Animator* anim = animator.Get();
    // Out of the crowd after arriving: nobody around to slow it, and it does not walk.
    if (a == nullptr || anim == nullptr || a->HasYielded()) {
        return;
    }
    // The free speed: the crowd model slows it where people stand close.
    a->speed = anim->GetBool("isRunning") ? runSpeed : walkSpeed;
}

}  // namespace roomevac
