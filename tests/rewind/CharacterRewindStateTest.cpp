/*
 * Checks that a CharacterRewindState built from a node and an animator holds its own copy of the
 * local pose, the state's name hash and its time, and that it can be built without an animator.
 */
#include "rewind/CharacterRewindState.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/animation/Animator.h"
#include "platform/animation/ProceduralHumanoid.h"
#include "platform/scene/Scene.h"

namespace roomevac {
namespace {

using platform::Quat;
using platform::Vec3;

TEST(CharacterRewindState, CopiesTheLocalPoseAndTheAnimationFrameOfLayerZero) {
    platform::Scene scene;
    platform::Node& parent = scene.CreateNode("Parent");
    // Moved and turned, so that local and world values differ and a stored world pose would fail
    // the test.
    parent.SetPositionAndRotation({4, 0, -2}, Quat::Euler(0, 45, 0));
    platform::Node& node = scene.CreateNode("Character", &parent);
    platform::Animator* animator = nullptr;
    scene.Build([&] { animator = platform::ProceduralHumanoid::Build(scene, node).animator; });
    node.SetLocalPosition({1, 0, 3});
    node.SetLocalRotation(Quat::Euler(0, 30, 0));
    node.SetLocalScale({1, 1.2F, 1});
    // A time above 1 shows that the whole part is kept and not wrapped to 0.25.
    animator->Play("Run", 0, 1.25F);

    const CharacterRewindState state(node, animator);
    EXPECT_EQ(state.localPos, Vec3(1, 0, 3));
    EXPECT_EQ(state.localRot, Quat::Euler(0, 30, 0));
    EXPECT_EQ(state.localScale, Vec3(1, 1.2F, 1));
    EXPECT_EQ(state.stateNameHash, static_cast<std::int32_t>(platform::Animator::StringToHash("Run")));
    EXPECT_FLOAT_EQ(state.normalizedTime, 1.25F);

    // A value: later changes of the node do not reach it.
    node.SetLocalPosition({9, 9, 9});
    EXPECT_EQ(state.localPos, Vec3(1, 0, 3));

    // Without an animator the hash and time are 0, while the pose is still read.
    const CharacterRewindState still(node, nullptr);
    EXPECT_EQ(still.localPos, Vec3(9, 9, 9));
    EXPECT_EQ(still.stateNameHash, 0);
    EXPECT_EQ(still.normalizedTime, 0.0F);
}

}  // namespace
}  // namespace roomevac
