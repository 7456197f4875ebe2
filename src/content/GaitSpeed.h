#pragma once

#include <cstdint>

#include "platform/animation/Animator.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"

namespace roomevac {

/// Gives a character's navigation agent the free speed of the gait its animator plays (the crowd model
/// slows it in a crowd). Each person has desired walking and fleeing speeds of its own, drawn once at
/// creation from normal distributions (clamped at two spreads) by the seed and the person's number in the
/// order in which the template made people, so the same scene with the same seed gives every person the same
/// speeds. A fast walker is a fast runner: both speeds come from one draw. Sits on the character template's
/// root beside the agent and the animator.
class GaitSpeed : public platform::Component {
public:
    // Walking: Weidmann 1993 (Transporttechnik der Fussgänger, ETH Zürich), 1.34 ± 0.26 m/s.
    static constexpr float WALK_SPEED_MEAN = 1.34F;
    static constexpr float WALK_SPEED_SPREAD = 0.26F;
    // Fleeing is hurried walking, not a sprint: Helbing, Farkas & Vicsek 2000 (Nature 407, 487) give people
    // in a hurry desired speeds of about 1.5 m/s and find that room evacuations slow down again when the
    // crowd pushes much faster ("faster is slower"); people walk faster than about 2 m/s only by breaking
    // into a run (walk-run transition, Thorstensson & Roberthson 1987, Acta Physiol. Scand. 131, 211). Mean
    // 1.8 m/s with Weidmann's relative spread (19%).
    static constexpr float RUN_SPEED_MEAN = 1.8F;
    static constexpr float RUN_SPEED_SPREAD = 0.35F;

    /// What everyone's speeds are drawn from; the character template hands the scene's settings of it
    /// to each person.
    struct Distribution {
        float walkSpeedMean = WALK_SPEED_MEAN;      ///< Mean desired walking speed, m/s. [Limit: >= 0]
        float walkSpeedSpread = WALK_SPEED_SPREAD;  ///< Its standard deviation, m/s. [Limit: >= 0]
        float runSpeedMean = RUN_SPEED_MEAN;        ///< Mean desired fleeing speed, m/s. [Limit: >= 0]
        float runSpeedSpread = RUN_SPEED_SPREAD;    ///< Its standard deviation, m/s. [Limit: >= 0]
        std::int32_t seed = 1;                      ///< Seed of the draws.
    };
    Distribution distribution;

    // Run-time state.
    float walkSpeed = WALK_SPEED_MEAN;  ///< This person's desired walking speed, m/s.
    float runSpeed = RUN_SPEED_MEAN;    ///< This person's desired fleeing speed, m/s.
    std::uint32_t person =
        0;  ///< Number of this person in the order of creation, from 0; set by the template.

    platform::Handle<platform::NavMeshAgent> agent;  ///< Found on the own node at creation.
    platform::Handle<platform::Animator> animator;   ///< Found on the own node at creation.

    /// Draws this person's `walkSpeed` and `runSpeed` from `distribution` and `person`.
    void DrawSpeeds();

protected:
    void Awake() override;
    void Update() override;
};

}  // namespace roomevac
