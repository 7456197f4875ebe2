#pragma once

#include <span>

#include "platform/math/Vec3.h"

namespace roomevac {

/// How fast people can walk in a crowd: Weidmann's fundamental diagram of pedestrian flow,
/// v(rho) = v0 (1 - exp(-gamma (1 / rho - 1 / rhoMax))), gives the free speed v0 at low density, about half
/// of it at 2 persons/m² and a standstill at rhoMax (Weidmann 1993, Transporttechnik der Fussgänger,
/// ETH Zürich, Schriftenreihe IVT 90). The density is that of the people ahead, counted among the nearest
/// crowd neighbours: those nearer to the person's destination than the person. The people behind do not
/// slow anyone down, so the front of a queue walks off freely, and of two people pressing side by side
/// into a narrow door the one nearer to the way out goes first.
class DensitySpeed {
public:
    /// Neighbours whose centres lie within this distance ahead count, metres; 0 turns the rule off.
    /// With the six nearest neighbours known, about 0.7 m lets the count reach a standstill crowd.
    float senseRadius = 0.7F;
    float jamDensity = 5.4F;  ///< Persons/m² at which people stand still. [Limit: > 0]
    float gamma = 1.913F;     ///< Weidmann's fitted constant, persons/m². [Limit: > 0]

    /// Persons per m² ahead of `position` on the way to `destination`: the `neighbours` within
    /// `senseRadius` that are nearer to `destination`, spread over the half disc facing it; 0 when the rule
    /// is off.
    [[nodiscard]] float LocalDensity(const platform::Vec3& position, const platform::Vec3& destination,
                                     std::span<const platform::Vec3> neighbours) const;
    /// The share of the free speed left at `density` persons/m²: 1 at 0, 0 from `jamDensity` on.
    [[nodiscard]] float SpeedFactor(float density) const;
};

}  // namespace roomevac
