#pragma once

#include <span>

#include "platform/math/Vec2.h"

namespace platform {

/// One member of the crowd as it stood before a crowd step, on the floor plane (world x in `x`, world z in
/// `y`).
struct CrowdMember {
    Vec2 position;              ///< Metres.
    Vec2 velocity;              ///< As of the last step, m/s.
    Vec2 direction;             ///< Unit direction along its path to the next corner; zero without a way.
    Vec2 goal;                  ///< End of its path, metres; its position without a way.
    float radius = 0.0F;        ///< Body radius, metres.
    float speed = 0.0F;         ///< Desired (free) speed, m/s; 0 for a member held in place.
    float acceleration = 0.0F;  ///< Largest gain of speed, m/s².
    float toEnd = 0.0F;         ///< Metres to the end of its path when that is the next corner, else +inf.
};

/// The operational model of a crowd: how each member moves in the next step given where everyone stands.
/// Both calls read a frozen picture of the crowd and write one answer per member, so that the result does
/// not depend on the order in which members are listed.
class CrowdSteering {
public:
    CrowdSteering() = default;
    virtual ~CrowdSteering() = default;
    CrowdSteering(const CrowdSteering&) = delete;
    CrowdSteering& operator=(const CrowdSteering&) = delete;

    /// Writes each member's velocity for the next `seconds` into `velocities` (same length as `members`).
    virtual void Steer(std::span<const CrowdMember> members, float seconds, std::span<Vec2> velocities) = 0;
    /// Writes into `moves` how far each member is to be pushed so that no two bodies at `positions` (same
    /// order and radii as `members`) overlap; zero where none do. Returns false when nothing moves.
    virtual bool Separate(std::span<const CrowdMember> members, std::span<const Vec2> positions,
                          std::span<Vec2> moves) = 0;
};

}  // namespace platform
