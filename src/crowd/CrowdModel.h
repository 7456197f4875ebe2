#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "crowd/CrowdParameters.h"
#include "crowd/NeighbourGrid.h"
#include "crowd/WeidmannSpeed.h"
#include "platform/navigation/CrowdSteering.h"

namespace roomevac {

/// The crowd's operational model, after the collision-free speed model of Tordeux, Chraibi and Seyfried
/// (2016, Collision-free speed model for pedestrian dynamics), with Weidmann's speeds. Each step, from the
/// crowd as it stands:
///  1. density: the people ahead, each weighed by a Gaussian of its distance and by how straight ahead it
///     stands, give a smooth local density; Weidmann's curve turns it into a share of the free speed;
///  2. direction: the way along the path, turned aside by neighbours close to the side;
///  3. headway: nobody walks into the person in its lane ahead: the speed is at most the free gap over the
///     time gap. Of two people converging on one place (two sides of a door), the one further along their
///     common way has right of way, so that they never wait for each other;
///  4. speed: the smallest of these, gained at most at the person's acceleration.
/// Separation pushes overlapping bodies apart, each by half, all from the same picture.
class CrowdModel final : public platform::CrowdSteering {
public:
    CrowdParameters parameters;

    void Steer(std::span<const platform::CrowdMember> members, float seconds,
               std::span<platform::Vec2> velocities) override;
    bool Separate(std::span<const platform::CrowdMember> members, std::span<const platform::Vec2> positions,
                  std::span<platform::Vec2> moves) override;

    /// Persons/m² ahead of each member at the last `Steer`, in its order.
    [[nodiscard]] std::span<const float> Densities() const { return densities; }

private:
    /// The weighing of neighbours into the density: reach (metres), 1 / (2 width²), the Gaussian's value at
    /// the reach, the normalising scale (1/m²) and one's own place's share (persons/m²).
    struct DensityKernel {
        float reach = 0.0F;
        float inverse = 0.0F;
        float floor = 0.0F;
        float scale = 0.0F;
        float self = 0.0F;
    };

    NeighbourGrid grid;
    std::vector<platform::Vec2> points;
    std::vector<float> densities;
    DensityKernel kernel;  // of the parameters as they were at the last Steer

    [[nodiscard]] DensityKernel Kernel() const;
    [[nodiscard]] float DensityAhead(std::span<const platform::CrowdMember> members, std::size_t i) const;
    [[nodiscard]] platform::Vec2 Direction(std::span<const platform::CrowdMember> members,
                                           std::size_t i) const;
    [[nodiscard]] float FreeGap(std::span<const platform::CrowdMember> members, std::size_t i,
                                platform::Vec2 direction) const;
    [[nodiscard]] float DensityShare(float density) const;
};

}  // namespace roomevac
