#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/math/Rgba.h"
#include "platform/math/Vec3.h"
#include "platform/render/Renderer.h"

namespace platform {

/// A flame-like particle effect: particles rise from a disc in the node's xz plane, are pushed up by
/// buoyancy, drift sideways at random, draw in towards the axis, shrink and fade out. Positions are in
/// the node's local frame, so the flames move with their node. The simulation is advanced by the
/// scene's frame time in each frame step and is repeatable: the same seed and frame times give the
/// same particles.
class ParticleEffect : public Renderer {
public:
    struct Particle {
        Vec3 position;           ///< Node-local position, metres.
        Vec3 velocity;           ///< Node-local velocity, metres per second.
        float age = 0.0F;        ///< Seconds since emission.
        float lifetime = 1.0F;   ///< Seconds the particle lives.
        float sizeScale = 1.0F;  ///< This particle's factor on the size curve.
        float size = 0.0F;       ///< Present diameter, metres.
        Rgba color;              ///< Present colour; a fades out with age.
    };

    float emissionRate = 40.0F;       ///< Particles emitted per second while playing. [Limit: >= 0]
    float lifetime = 0.8F;            ///< Mean life of a particle, seconds. [Limit: >= 0]
    float lifetimeVariation = 0.25F;  ///< Life varies by up to this fraction either way. [Limit: 0..1]
    float emitterRadius = 0.15F;      ///< Radius of the emitting disc, metres. [Limit: >= 0]
    float startSpeed = 0.4F;          ///< Upward speed at emission, metres per second.
    float buoyancy = 1.2F;            ///< Upward acceleration, metres per second squared.
    float turbulence = 0.6F;          ///< Largest random sideways acceleration, metres per second squared.
    float drawIn = 2.0F;              ///< Pull towards the vertical axis, per second squared. [Limit: >= 0]
    float startSize = 0.25F;          ///< Diameter at emission, metres. [Limit: >= 0]
    float endSize = 0.05F;            ///< Diameter at the end of life, metres. [Limit: >= 0]
    float sizeVariation = 0.3F;       ///< Size varies by up to this fraction either way. [Limit: 0..1]
    Rgba startColor{1.0F, 0.85F, 0.3F, 0.9F};  ///< Colour at emission: the hot core.
    Rgba endColor{0.9F, 0.15F, 0.0F, 0.0F};    ///< Colour at the end of life: red, faded out.
    std::size_t maxParticles = 256;            ///< Emission pauses while this many particles live.
    bool playOnStart = true;  ///< Starts playing before its first frame unless Play/Stop came first.
    std::uint32_t seed = 1;   ///< Start of the random sequence, read at the first emission.

    /// Starts emitting.
    void Play();
    /// Stops emitting; the particles alive live out their life.
    void Stop();
    /// Removes every particle at once.
    void Clear() { particles.clear(); }
    [[nodiscard]] bool IsPlaying() const { return playing; }
    /// Playing or still showing particles.
    [[nodiscard]] bool IsAlive() const { return playing || !particles.empty(); }
    /// The live particles, oldest first.
    [[nodiscard]] const std::vector<Particle>& GetParticles() const { return particles; }
    /// Advances the effect by `seconds`; zero, negative or not-a-number steps change nothing.
    void Simulate(float seconds);

protected:
    void Start() override;
    void Update() override;

private:
    std::vector<Particle> particles;
    bool playing = false;
    bool playStateChosen = false;
    float emissionDebt = 0.0F;  // particles owed by the emission rate, fractional
    std::uint32_t randomState = 0;
    bool randomSeeded = false;

    void Emit();
    /// Uniform in [0, 1).
    float Random01();
    /// Uniform in [-1, 1).
    float RandomSigned() { return Random01() * 2.0F - 1.0F; }
};

}  // namespace platform
