#include "rewind/GhostTrace.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "rewind/GhostScene.h"
#include "rewind/Rewindable.h"

namespace roomevac {
namespace {

using platform::Material;
using platform::Node;
using platform::Quat;
using platform::Vec3;

/// Exact in binary, so life counts reach 0 exactly on frames.
constexpr float FRAME = 0.125F;
/// A quarter of the default spawn distance per frame: a ghost every third moving frame.
constexpr Vec3 STEP{0.25F, 0.0F, 0.0F};

/// A character whose recorder snapshots every other frame and whose sphere ghost trace is active, with
/// the ghost parent found by name. The character moves by hand.
struct GhostTraceScene : ::testing::Test {
    platform::Scene scene;
    Node& ghostParent = scene.CreateNode(GhostTrace::GHOST_PARENT_NAME);
    testing::CharacterBody character{scene, nullptr};
    std::shared_ptr<Material> opaque =
        testing::MakeMaterial("GhostOpaque", {1, 1, 1, 1}, Material::Kind::opaque);
    std::shared_ptr<Material> transparent =
        testing::MakeMaterial("GhostTransparent", {1, 1, 1, 0.5F}, Material::Kind::transparent);
    Rewindable& recorder = character.root->AddComponent<Rewindable>();
    GhostTrace& trace = character.root->AddComponent<GhostTrace>();

    GhostTraceScene() {
        recorder.saveInterval = 2.0F * FRAME;
        recorder.animator = character.figure.animator;
        trace.ghostPrefab = testing::SphereGhostTemplate();
        trace.bodyMaterialDefault = opaque;
        trace.bodyMaterialTransparent = transparent;
        trace.rewindable = recorder;
        trace.SetActive(true);
        character.root->SetLocalRotation(Quat::Euler(0.0F, 40.0F, 0.0F));
        scene.Tick(FRAME);
    }

    void Move(int frames, const Vec3& step = STEP) {
        for (int i = 0; i < frames; ++i) {
            character.root->SetPosition(character.root->GetPosition() + step);
            scene.Tick(FRAME);
        }
    }
    void Wait(int frames) { Move(frames, Vec3::Zero()); }
    /// Moves until a ghost spawns (at most `frames` frames) and returns it. A moving frame ends with
    /// the distance at 0 exactly when it spawned a ghost, which is then the newest.
    MeshClone* MoveUntilSpawn(int frames = 3) {
        for (int i = 0; i < frames; ++i) {
            Move(1);
            if (trace.distanceTraveled == 0.0F) {
                return trace.ghosts.empty() ? nullptr : trace.ghosts.back().ghost.Get();
            }
        }
        return nullptr;
    }

    [[nodiscard]] std::vector<MeshClone*> Live() const {
        std::vector<MeshClone*> live;
        for (const GhostContainer& container : trace.ghosts) {
            live.push_back(container.ghost.Get());
        }
        return live;
    }
    [[nodiscard]] std::vector<MeshClone*> Pooled() const {
        std::vector<MeshClone*> pooled;
        for (const auto& ghost : trace.ghostPool) {
            pooled.push_back(ghost.Get());
        }
        return pooled;
    }
    [[nodiscard]] std::vector<float> Opacities() const {
        std::vector<float> opacities;
        for (MeshClone* ghost : Live()) {
            opacities.push_back(ghost->cloneMeshRenderers[0].Get()->GetDrawnMaterial()->color.a);
        }
        return opacities;
    }
    [[nodiscard]] std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (MeshClone* ghost : Live()) {
            shown.push_back(ghost->GetNode().IsActiveSelf());
        }
        return shown;
    }
};

TEST_F(GhostTraceScene, SpawnsAGhostEverySpawnDistanceWhereTheCharacterStands) {
    recorder.SetRecording(true);
    std::vector<Vec3> spawnedAt;
    for (int i = 0; i < 3; ++i) {
        MeshClone* ghost = MoveUntilSpawn();
        ASSERT_NE(ghost, nullptr) << "ghost " << i;
        spawnedAt.push_back(character.root->GetLocalPosition());
        EXPECT_EQ(ghost->GetNode().GetParent(), &ghostParent);
        EXPECT_EQ(ghost->GetNode().GetLocalPosition(), character.root->GetLocalPosition());
        EXPECT_EQ(ghost->GetNode().GetLocalRotation(), character.root->GetLocalRotation());
    }
    EXPECT_EQ(spawnedAt, (std::vector<Vec3>{{0.75F, 0, 0}, {1.5F, 0, 0}, {2.25F, 0, 0}}));
    Wait(4);
    EXPECT_EQ(trace.ghosts.size(), 3U);
    EXPECT_EQ(trace.distanceTraveled, 0.0F);
}

TEST_F(GhostTraceScene, DistanceCountsWhileNoGhostMaySpawn) {
    // Not recording: no ghost, but the distance grows.
    Move(4);
    EXPECT_TRUE(trace.ghosts.empty());
    EXPECT_EQ(trace.distanceTraveled, 1.0F);

    // Recording but inactive: still none, and still counting.
    trace.SetActive(false);
    recorder.SetRecording(true);
    Move(1);
    EXPECT_TRUE(trace.ghosts.empty());
    EXPECT_EQ(trace.distanceTraveled, 1.25F);

    // Both gates open: the first ghost spawns in the first frame, standing still.
    trace.SetActive(true);
    Wait(1);
    EXPECT_EQ(trace.ghosts.size(), 1U);
    EXPECT_EQ(trace.distanceTraveled, 0.0F);
}

TEST_F(GhostTraceScene, OpacitiesRiseFromTheOldestAtEachSpawnOnly) {
    recorder.SetRecording(true);
    MoveUntilSpawn();
    EXPECT_EQ(Opacities(), (std::vector<float>{0.5F}));
    MoveUntilSpawn();
    EXPECT_EQ(Opacities(), (std::vector<float>{0.0F, 0.5F}));
    MoveUntilSpawn();
    EXPECT_EQ(Opacities(), (std::vector<float>{0.0F, 0.25F, 0.5F}));
    for (MeshClone* ghost : Live()) {
        EXPECT_EQ(ghost->cloneMeshRenderers[0].Get()->GetDrawnMaterial()->name, "GhostTransparent");
        EXPECT_EQ(ghost->surfaceColor, testing::CharacterBody::COLOR.WithAlpha(ghost->surfaceColor.a));
    }

    // A new transparency waits for the next spawn; ageing changes nothing either.
    trace.SetTransparency(0.0F);
    Wait(2);
    EXPECT_EQ(Opacities(), (std::vector<float>{0.0F, 0.25F, 0.5F}));

    // At full opacity the newest ghost is drawn with the default material.
    MoveUntilSpawn();
    EXPECT_EQ(Opacities(), (std::vector<float>{0.0F, 1.0F / 3.0F, 2.0F / 3.0F, 1.0F}));
    const std::vector<MeshClone*> live = Live();
    EXPECT_EQ(live.back()->cloneMeshRenderers[0].Get()->GetDrawnMaterial()->name, "GhostOpaque");
    EXPECT_EQ(live[2]->cloneMeshRenderers[0].Get()->GetDrawnMaterial()->name, "GhostTransparent");
    EXPECT_EQ(opaque->color, platform::Rgba(1, 1, 1, 1));
    EXPECT_EQ(transparent->color, platform::Rgba(1, 1, 1, 0.5F));
}

TEST_F(GhostTraceScene, ExpiredGhostsArePooledAndReusedFirstExpiredFirst) {
    trace.SetLength(1.0F);  // eight frames
    recorder.SetRecording(true);
    MeshClone* first = MoveUntilSpawn();
    trace.SetLength(0.5F);  // only later ghosts live shorter
    MeshClone* second = MoveUntilSpawn();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(trace.ghosts[0].life, 1.0F - 4.0F * FRAME);
    EXPECT_EQ(trace.ghosts[1].life, 0.5F - FRAME);

    // The second expires first: its fourth frame, still before the first's eighth.
    Wait(3);
    EXPECT_EQ(Live(), (std::vector<MeshClone*>{first}));
    EXPECT_EQ(Pooled(), (std::vector<MeshClone*>{second}));
    EXPECT_FALSE(second->GetNode().IsActiveSelf());
    Wait(1);
    EXPECT_TRUE(trace.ghosts.empty());
    EXPECT_EQ(Pooled(), (std::vector<MeshClone*>{second, first}));
    EXPECT_FALSE(first->GetNode().IsActiveSelf());

    // A rewind does not bring an expired ghost back.
    trace.ApplyRewindStateIndex(1000);
    EXPECT_FALSE(first->GetNode().IsActiveSelf());
    EXPECT_FALSE(second->GetNode().IsActiveSelf());

    // Reuse: the queue's front first, shown again, with the present life; then a new ghost.
    trace.SetLength(10.0F);
    EXPECT_EQ(MoveUntilSpawn(), second);
    EXPECT_TRUE(second->GetNode().IsActiveSelf());
    EXPECT_EQ(trace.ghosts.back().life, 10.0F - FRAME);
    EXPECT_EQ(MoveUntilSpawn(), first);
    MeshClone* fresh = MoveUntilSpawn();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, first);
    EXPECT_NE(fresh, second);
}

TEST_F(GhostTraceScene, AnInactiveTraceStillAgesAndExpiresItsGhosts) {
    trace.SetLength(0.5F);
    recorder.SetRecording(true);
    MeshClone* ghost = MoveUntilSpawn();
    trace.SetActive(false);
    Move(3);
    EXPECT_TRUE(trace.ghosts.empty());
    EXPECT_EQ(Pooled(), (std::vector<MeshClone*>{ghost}));
    Move(6);
    EXPECT_TRUE(trace.ghosts.empty());
}

TEST_F(GhostTraceScene, ARewindShowsExactlyTheGhostsThatExistedAtTheSnapshot) {
    recorder.SetRecording(true);
    std::vector<int> stamps;
    for (int i = 0; i < 3; ++i) {
        MoveUntilSpawn();
        // The recorder steps before the trace in each frame, so its count now is the count at the spawn.
        stamps.push_back(recorder.GetStateCount());
        EXPECT_EQ(trace.ghosts.back().rewindStateCount, stamps.back());
    }
    ASSERT_LT(stamps[0], stamps[1]);
    ASSERT_LT(stamps[1], stamps[2]);

    struct Case {
        int index;
        std::vector<bool> shown;
    };
    const std::vector<Case> cases{
        {stamps[0] - 1, {false, false, false}},  // before the first ghost
        {stamps[0], {true, false, false}},       // the snapshot at which the first appeared
        {stamps[1] - 1, {true, false, false}},
        {stamps[1], {true, true, false}},
        {stamps[2] + 5, {true, true, true}},  // after the last
        {0, {false, false, false}},           // back again: hidden ghosts stay live
    };
    for (const Case& c : cases) {
        trace.ApplyRewindStateIndex(c.index);
        EXPECT_EQ(Shown(), c.shown) << "index " << c.index;
    }
    EXPECT_EQ(trace.ghosts.size(), 3U);
}

TEST_F(GhostTraceScene, DestroyAllGhostsDestroysTheLiveOnesAndKeepsThePool) {
    trace.SetLength(0.5F);
    recorder.SetRecording(true);
    MeshClone* pooled = MoveUntilSpawn();
    Wait(3);
    ASSERT_EQ(Pooled(), (std::vector<MeshClone*>{pooled}));
    trace.SetLength(10.0F);
    const platform::Handle<MeshClone> live1 = MoveUntilSpawn();
    const platform::Handle<MeshClone> live2 = MoveUntilSpawn();
    ASSERT_EQ(live1.Get(), pooled);  // taken from the pool
    ASSERT_TRUE(live2.IsSet());
    Move(1);
    const float distance = trace.distanceTraveled;
    const Vec3 last = trace.lastPosition;

    trace.DestroyAllGhosts();
    scene.Tick(FRAME);  // destruction takes effect at the end of the frame
    EXPECT_TRUE(trace.ghosts.empty());
    EXPECT_FALSE(live1.IsSet());
    EXPECT_FALSE(live2.IsSet());
    EXPECT_EQ(trace.distanceTraveled, distance);
    EXPECT_EQ(trace.lastPosition, last);
    EXPECT_EQ(ghostParent.GetChildCount(), 0U);
}

TEST_F(GhostTraceScene, AfterDestroyAllGhostsTheNextSpawnsReuseThePoolFrontFirst) {
    trace.SetLength(0.5F);
    recorder.SetRecording(true);
    MeshClone* a = MoveUntilSpawn();
    MeshClone* b = MoveUntilSpawn();
    Wait(4);
    ASSERT_EQ(Pooled(), (std::vector<MeshClone*>{a, b}));
    MoveUntilSpawn();  // takes a
    trace.DestroyAllGhosts();
    EXPECT_EQ(Pooled(), (std::vector<MeshClone*>{b}));
    EXPECT_EQ(MoveUntilSpawn(), b);
}

TEST_F(GhostTraceScene, DestroyingTheCharacterDestroysItsLiveAndPooledGhosts) {
    trace.SetLength(0.5F);
    recorder.SetRecording(true);
    MeshClone* pooled = MoveUntilSpawn();
    MeshClone* live = MoveUntilSpawn();  // the first expires in this frame
    ASSERT_EQ(Pooled(), (std::vector<MeshClone*>{pooled}));
    ASSERT_EQ(Live(), (std::vector<MeshClone*>{live}));
    ASSERT_EQ(ghostParent.GetChildCount(), 2U);

    scene.Destroy(*character.root);
    scene.Tick(FRAME);
    EXPECT_EQ(ghostParent.GetChildCount(), 0U);
}

TEST_F(GhostTraceScene, HumanoidGhostsCopyTheFigure) {
    trace.ghostPrefab = testing::HumanoidGhostTemplate();
    recorder.SetRecording(true);
    MeshClone* ghost = MoveUntilSpawn();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->cloneMeshRenderers.size(), 2U);
    EXPECT_EQ(ghost->surfaceColor, testing::CharacterBody::COLOR.WithAlpha(0.5F));
    const auto* body = ghost->GetNode().GetChild(0).GetComponent<platform::MeshFilter>();
    EXPECT_EQ(body->GetSharedMesh()->vertices.size(),
              character.figure.body->GetSharedMesh()->vertices.size());
}

}  // namespace
}  // namespace roomevac
