#pragma once

namespace roomevac {

/// How fast people can walk in a crowd: Weidmann's fundamental diagram of pedestrian flow,
/// v(rho) = v0 (1 - exp(-gamma (1 / rho - 1 / rhoMax))), which gives the free speed v0 at low density, about
/// half of it at 2 persons/m² and a standstill at rhoMax (Weidmann 1993, Transporttechnik der Fussgänger,
/// ETH Zürich, Schriftenreihe IVT 90).
class WeidmannSpeed {
public:
    float jamDensity = 5.4F;  ///< Persons/m² at which people stand still. [Limit: > 0]
    float gamma = 1.913F;     ///< Weidmann's fitted constant, persons/m². [Limit: > 0]

    /// The share of the free speed left at `density` persons/m²: 1 at 0, 0 from `jamDensity` on.
    [[nodiscard]] float SpeedFactor(float density) const;
};

}  // namespace roomevac
