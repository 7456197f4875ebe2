/*
 * Checks that a pointer press puts a fire on the surface it hits, that the stored positions match
 * the fire nodes, and that removal empties both. The fixture adds a floor height and a table to
 * the inherited room; a test aims the pointer, calls Spawn and reads the manager's lists and the
 * children of fireParent. The lists change at once, while destroyed nodes live on until Tick has
 * finished the frame. The layer mask tests at the end need no room.
 */
#include "environment/FireManager.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment/EnvironmentRoom.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/ParticleEffect.h"

namespace roomevac::testing {
namespace {

using platform::Quat;
using platform::Vec3;

constexpr float EPS = 1e-4F;
// Above zero, so that a fire placed at height 0 instead of at the floor's height fails the tests.
constexpr float FLOOR_Y = 0.1F;
// Floor height plus the top slab's centre plus half its thickness: 0.1 + 0.61 + 0.01 = 0.72.
// Changing the boxes in SetUp means changing this value too.
constexpr float TABLE_TOP_Y = 0.72F;

void ExpectNear(const Vec3& actual, const Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, EPS) << actual << " vs " << expected;
    EXPECT_NEAR(actual.y, expected.y, EPS) << actual << " vs " << expected;
    EXPECT_NEAR(actual.z, expected.z, EPS) << actual << " vs " << expected;
}

/// A raised floor and a table whose top is on the obstacle-top layer and whose body is not.
class FireManagerTest : public EnvironmentRoom {
protected:
    static constexpr int SPAWN_LAYERS =
        Layers::FLOOR_MASK | Layers::OBSTACLE_MASK | Layers::OBSTACLE_TOP_MASK;

    // Box coordinates are relative to the table's base, so the body spans 0.1 to 0.7 in world
    // height and the top slab 0.7 to 0.72. Seen from above the table covers x from 1.5 to 2.5 and
    // z from 2.5 to 3.5.
    void SetUp() override {
        floor->SetPosition({0.0F, FLOOR_Y, 0.0F});
        platform::Node& table = scene.CreateNode("Table");
        table.SetPosition({2.0F, FLOOR_Y, 3.0F});
        AddBox(table, "Body", Layers::OBSTACLE, {0.0F, 0.3F, 0.0F}, {1.0F, 0.6F, 1.0F});
        AddBox(table, "Top", Layers::OBSTACLE_TOP, {0.0F, 0.61F, 0.0F}, {1.0F, 0.02F, 1.0F});
    }

    // The mask includes the obstacle layer, so a press on the table's side counts as a hit
    // although no fire stands there.
    void Spawn() { fires->SpawnFire(POINTER, SPAWN_LAYERS); }

private:
    void AddBox(platform::Node& parent, const char* name, int layer, const Vec3& center, const Vec3& size) {
        platform::Node& part = scene.CreateNode(name, &parent);
        part.SetLayer(layer);
        auto& box = part.AddComponent<platform::BoxCollider>();
        box.SetCenter(center);
        box.SetSize(size);
    }
};

struct SurfaceCase {
    const char* name;
    Vec3 target;    ///< Pointed point on a surface.
    Vec3 expected;  ///< Where the fire stands.
};

class FireSurfaceTest : public FireManagerTest, public ::testing::WithParamInterface<SurfaceCase> {};

TEST_P(FireSurfaceTest, FireStandsOnTheFloorOrOnAnObstacleTop) {
    const SurfaceCase& c = GetParam();
    PointAt(c.target, {0.2F, 1.3F, 0.35F});
    Tick();
    ForgetInteraction();
    Spawn();
    EXPECT_TRUE(InteractionRecordedNow());
    ASSERT_EQ(fires->fires.size(), 1U);
    platform::Node& fire = *fires->fires.back().Get();
    EXPECT_EQ(fire.GetParent(), fireParent);
    EXPECT_NE(fire.GetComponent<platform::ParticleEffect>(), nullptr);
    ExpectNear(fire.GetPosition(), c.expected);
    ASSERT_EQ(fires->firePositions.size(), 1U);
    EXPECT_EQ(fires->firePositions[0], fire.GetPosition());
    // Turned horizontally towards the head.
    const Vec3 headPosition = head->GetPosition();
    const Vec3 toHead = Vec3{headPosition.x - c.expected.x, 0.0F, headPosition.z - c.expected.z}.Normalized();
    ExpectNear(fire.Forward(), toHead);
}

// The side target lies on the table's front face at z = 3 - 0.5 = 2.5. The fire keeps its x and z,
// and only the height drops from 0.4 to 0.1.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, FireSurfaceTest,
    ::testing::Values(SurfaceCase{"floor", {-1.0F, FLOOR_Y, 2.0F}, {-1.0F, FLOOR_Y, 2.0F}},
                      SurfaceCase{"obstacleTop", {2.0F, TABLE_TOP_Y, 3.2F}, {2.0F, TABLE_TOP_Y, 3.2F}},
                      // The side of the table is a spawn surface but no top: the fire goes to the floor.
                      SurfaceCase{"obstacleSide", {1.8F, 0.4F, 2.5F}, {1.8F, FLOOR_Y, 2.5F}}),
    CaseName{});

// A miss records no interaction here, unlike corner and arcade placement in the obstacle manager,
// which record one even then.
TEST_F(FireManagerTest, MissPlacesNothingAndKeepsTheCooldown) {
    Tick();
    ForgetInteraction();
    PointAtNothing();
    Spawn();
    // A surface outside the spawn layers is no surface either.
    PointAt({-1.0F, FLOOR_Y, 2.0F});
    fires->SpawnFire(POINTER, Layers::OBSTACLE_TOP_MASK);
    EXPECT_FALSE(InteractionRecordedNow());
    EXPECT_TRUE(fires->fires.empty());
    EXPECT_TRUE(fires->GetFirePositions().empty());
    EXPECT_EQ(fireParent->GetChildCount(), 0U);
}

// Head and fire share x and z here, so the horizontal direction between them has zero length and
// gives no heading to turn to.
TEST_F(FireManagerTest, FireRightBelowTheHeadKeepsTheIdentityRotation) {
    PointAt({0.0F, FLOOR_Y, 0.0F}, {0.0F, 1.3F, 0.0F});
    Spawn();
    ASSERT_EQ(fires->fires.size(), 1U);
    EXPECT_EQ(fires->fires[0]->GetRotation(), Quat::Identity());
}

TEST_F(FireManagerTest, PositionsAreReturnedAsACopyInPlacementOrder) {
    EXPECT_TRUE(fires->GetFirePositions().empty());
    PointAt({-1.0F, FLOOR_Y, 2.0F});
    Spawn();
    Spawn();  // the same spot twice: two fires
    const std::vector<Vec3> taken = fires->GetFirePositions();
    PointAt({1.0F, FLOOR_Y, 1.0F});
    Spawn();
    ASSERT_EQ(taken.size(), 2U);
    EXPECT_EQ(taken[0], taken[1]);
    const std::vector<Vec3> now = fires->GetFirePositions();
    ASSERT_EQ(now.size(), 3U);
    EXPECT_EQ(now[0], taken[0]);
    ExpectNear(now[2], {1.0F, FLOOR_Y, 1.0F});
    EXPECT_EQ(fires->fires.size(), 3U);
}

TEST_F(FireManagerTest, RemoveAllFiresDestroysThemAtTheEndOfTheFrame) {
    PointAt({-1.0F, FLOOR_Y, 2.0F});
    Spawn();
    PointAt({2.0F, TABLE_TOP_Y, 3.2F});
    Spawn();
    // Copies the handle, since RemoveAllFires empties the list that holds the original while the
    // node lives on until Tick.
    const platform::NodeHandle first = fires->fires[0];
    fires->RemoveAllFires();
    EXPECT_TRUE(fires->fires.empty());
    EXPECT_TRUE(fires->GetFirePositions().empty());
    EXPECT_TRUE(first.IsSet());
    Tick();
    EXPECT_FALSE(first.IsSet());
    EXPECT_EQ(fireParent->GetChildCount(), 0U);
}

// Only the low five bits of the layer count: 35 is 32 + 3 and tests bit 3, while -1 has all five
// set and tests bit 31.
struct MaskCase {
    int layer;
    int mask;
    bool expected;
};

class LayerMaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(LayerMaskTest, BitOfTheLayerModulo32) {
    EXPECT_EQ(FireManager::IsInLayerMask(GetParam().layer, GetParam().mask), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Layers, LayerMaskTest,
                         ::testing::Values(MaskCase{0, 1, true}, MaskCase{3, 0b1000, true},
                                           MaskCase{3, 0b0100, false}, MaskCase{0, 0, false},
                                           MaskCase{31, INT_MIN, true},    // the sign bit is layer 31
                                           MaskCase{35, 0b1000, true},     // 35 wraps to 3
                                           MaskCase{-1, INT_MIN, true}));  // -1 wraps to 31

}  // namespace
}  // namespace roomevac::testing
