/*
 * Checks how an animator controller is put together: states are found by the hash of their name,
 * and definitions that contradict themselves are refused with an exception. The refusals also have
 * to leave the controller as it was.
 */
#include "platform/animation/AnimatorController.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/animation/Animator.h"

namespace platform {
namespace {

TEST(AnimatorController, FindsStatesByNameHash) {
    AnimatorController controller;
    controller.AddState("Idle", nullptr);
    const int walk = controller.AddState("Walk", nullptr, 1.5F);
    EXPECT_EQ(controller.FindState(Animator::StringToHash("Walk")), walk);
    EXPECT_EQ(controller.FindState(Animator::StringToHash("Swim")), -1);
    EXPECT_EQ(controller.GetStates()[static_cast<std::size_t>(walk)].speed, 1.5F);
    // The state added first is the default until another is set.
    EXPECT_EQ(controller.GetDefaultState(), 0);
}

TEST(AnimatorController, RefusesInconsistentDefinitions) {
    AnimatorController controller;
    const int idle = controller.AddState("Idle", nullptr);
    controller.AddBool("isWalking");
    EXPECT_THROW(controller.AddState("Idle", nullptr), std::invalid_argument);
    EXPECT_THROW(controller.AddBool("isWalking"), std::invalid_argument);
    // Idle at index 0 is the only state, so 3 is no valid target here and 7 no valid source below,
    // while ANY_STATE is allowed as a source.
    EXPECT_THROW(controller.AddTransition(AnimatorController::ANY_STATE, 3, {}, 0.1F), std::invalid_argument);
    EXPECT_THROW(controller.AddTransition(7, idle, {}, 0.1F), std::invalid_argument);
    EXPECT_THROW(controller.AddTransition(idle, idle, {{"isFlying", true}}, 0.1F), std::invalid_argument);
    EXPECT_THROW(controller.AddTransition(idle, idle, {}, -0.1F), std::invalid_argument);
    // Index 1 is still free: the second Idle was refused and must not have been added.
    EXPECT_THROW(controller.SetDefaultState(1), std::invalid_argument);
    EXPECT_TRUE(controller.GetTransitions().empty());
}

}  // namespace
}  // namespace platform
