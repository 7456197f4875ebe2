#pragma once

#include <optional>
#include <vector>

#include "platform/math/Vec3.h"

namespace roomevac {

/// Where one person was at one moment of a run.
struct TrajectorySample {
    float time = 0.0F;        ///< Seconds since the start of the run.
    platform::Vec3 position;  ///< World, metres.
    platform::Vec3 forward;   ///< The person's facing, horizontal unit vector.
};

/// What one person did in a run, from the start to its arrival at the exit.
struct PersonResult {
    int id = 0;                     ///< 1 for the first character of the run, then in list order.
    float startTime = 0.0F;         ///< Clock time the run started, seconds.
    std::optional<float> exitTime;  ///< Seconds from the start to its arrival; none: it never arrived.
    bool trapped = false;           ///< Its exit could not be reached from where it stood: it never gets out.
    int exit = -1;                  ///< Index of the chosen destination; -1 when it had none.
    float pathLength = 0.0F;        ///< Metres walked until arrival.
    float meanSpeed = 0.0F;         ///< Path length over the time taken, m/s.
    float maxSpeed = 0.0F;          ///< Fastest frame, m/s.
    float waitingTime = 0.0F;       ///< Seconds spent slower than WAITING_SPEED.
    std::vector<TrajectorySample> trajectory;  ///< One sample per frame until arrival.
};

/// The people who left through one exit.
struct ExitResult {
    int exit = 0;                  ///< Destination index.
    platform::Vec3 position;       ///< World, metres.
    int count = 0;                 ///< People who arrived there.
    std::optional<float> flow;     ///< (count - 1) / (last - first arrival), persons/s; none below 2.
    std::vector<float> exitTimes;  ///< Arrival times there, seconds since the start, ascending.
};

/// One step of an egress curve: `out` people had arrived by `time`.
struct EgressPoint {
    float time = 0.0F;  ///< Seconds since the start.
    int out = 0;
};

/// Everything one evacuation run recorded, and the figures drawn from it.
struct EvacuationResults {
    /// Below this speed a person counts as waiting, m/s.
    static constexpr float WAITING_SPEED = 0.2F;

    float startTime = 0.0F;             ///< Clock time the run started, seconds.
    std::vector<platform::Vec3> exits;  ///< The destinations at the start, world.
    std::vector<PersonResult> people;   ///< In the order of the characters.

    /// Every person arrived.
    [[nodiscard]] bool EveryoneOut() const;
    /// Everyone who can get out is out: each person has arrived or is trapped.
    [[nodiscard]] bool Settled() const;
    /// Seconds from the start to the last arrival, once everyone who can get out is out (the trapped do
    /// not count); none while someone who may still get out is inside, and when nobody got out.
    [[nodiscard]] std::optional<float> EvacuationTime() const;
    /// Ids of the trapped people, ascending.
    [[nodiscard]] std::vector<int> TrappedIds() const;
    /// The person who arrived last so far; none before the first arrival.
    [[nodiscard]] const PersonResult* LastPersonOut() const;
    /// People out over time, ascending: one point per arrival, through `exit` only when it is given.
    [[nodiscard]] std::vector<EgressPoint> EgressCurve(std::optional<int> exit = std::nullopt) const;
    /// One entry per destination, in destination order.
    [[nodiscard]] std::vector<ExitResult> Exits() const;
};

}  // namespace roomevac
