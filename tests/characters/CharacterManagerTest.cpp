/*
 * Drives a CharacterManager with aimed rays, stick input and simulated frames, then reads back
 * what reached the manager's lists, the character nodes, the status text and the run timer. The
 * scene, the aiming helpers and the `characters` pointer come from CharacterRoom, which every
 * fixture mixes in, and gtest builds a new fixture per test, so no character or setting carries
 * over. A typical test aims first, calls one handler and then compares state. Where a deleted
 * node's handle is checked, a Tick comes first, because the node outlives the call that deletes
 * it.
 */
#include "characters/CharacterManager.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "characters/CharacterRoom.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/LineRenderer.h"

namespace roomevac::testing {
namespace {

using platform::Rgba;
using platform::Vec3;
using TraceMode = Character::TraceMode;

constexpr Rgba RED{1.0F, 0.0F, 0.0F};
constexpr Rgba GREEN{0.0F, 1.0F, 0.0F};
constexpr Rgba BLUE{0.0F, 0.0F, 1.0F};

// Alpha is left out on purpose: trails take a palette colour but keep the alpha of their template.
// Exact equality works because colours are assigned, not computed.
bool SameColour(const Rgba& a, const Rgba& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

/// The pointed floor point comes from a ray cast: equal within a micrometre.
void ExpectPoints(const std::vector<Vec3>& actual, const std::vector<Vec3>& expected) {
    // The size check guards the indexing below. A failed ASSERT leaves just this helper, so the
    // calling test goes on with its remaining expectations.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_LT(Vec3::Distance(actual[i], expected[i]), 1e-6F) << i << ": " << actual[i];
    }
}

class CharacterManagerTest : public ::testing::Test, public CharacterRoom {
protected:
    /// The two presses of character creation: on the floor at `position`, then on the capsule
    /// `height` metres above the floor.
    platform::Node& CreateCharacter(const Vec3& position, float height = 1.75F) {
        PointAt(position);
        characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
        // Taken between the presses: the first press puts the node in newCharacter and the second
        // one clears it again when it finishes the character.
        platform::Node* created = characters->newCharacter.Get();
        EXPECT_NE(created, nullptr);
        PointAtCapsule(height);
        characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
        return *created;
    }
    /// A level ray at `height` above the floor through the capsule's axis.
    void PointAtCapsule(float height) {
        // The capsule's position is read at the time of the call, so the first press must already
        // have moved it to the new character. Both points passed on share the same height, which
        // keeps the ray level and makes the hit height equal to `height`.
        const Vec3 base = heightCapsule->GetPosition();
        PointAt({base.x, height, base.z}, {base.x, height, base.z - 2.0F});
    }
};

// ---- Creation -------------------------------------------------------------------------------------

TEST_F(CharacterManagerTest, FirstPressPlacesAndSecondPressSizesAtTheCapsule) {
    // The template height is the divisor of the scale: 0.9 m on the capsule gives 0.9 / 1.8 = 0.5,
    // and 1.62 m gives 1.62 / 1.8 = 0.9.
    characters->characterHeight = 1.8F;
    // Added before the character exists, so that the comparison of destination lists further down
    // is not one of two empty lists.
    characters->AddDestination({2.0F, 0.0F, 3.0F}, false);
    const Vec3 spot{1.0F, 0.0F, 2.0F};
    PointAt(spot);
    // Clears what earlier calls may have recorded, so that InteractionRecordedNow below answers
    // for this press alone.
    ForgetInteraction();
    characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);

    EXPECT_TRUE(InteractionRecordedNow());
    platform::Node* node = characters->newCharacter.Get();
    ASSERT_NE(node, nullptr);
    // Between the presses the character lives in newCharacter alone. It joins the list when the
    // second press finishes it, so code that walks the list does not meet a half-sized one.
    EXPECT_TRUE(characters->characters.empty());
    EXPECT_EQ(node->GetParent(), characterParent);
    EXPECT_LT(Vec3::Distance(node->GetPosition(), spot), 0.01F);
    EXPECT_TRUE(characters->GetHeightAdjustmentInProgress());
    EXPECT_LT(Vec3::Distance(heightCapsule->GetPosition(), spot), 1e-4F);
    Character& character = CharacterOf(*node);
    EXPECT_TRUE(character.autoRotate);
    EXPECT_EQ(character.characterManager.Get(), characters);
    EXPECT_EQ(character.destinations, characters->currentDestinations);

    // The live preview follows the pointed spot on the capsule.
    platform::Node& marker = scene.CreateNode("Marker");
    PointAtCapsule(0.9F);
    characters->UpdateNewCharacterHeight(&marker, POINTER);
    // The preview already scales the node itself before any second press. The marker and the end
    // point of the pointer's ray are moved to the same hit height.
    EXPECT_NEAR(node->GetLocalScale().x, 0.5F, 1e-5F);
    EXPECT_NEAR(marker.GetPosition().y, 0.9F, 1e-5F);
    EXPECT_NEAR(hmd->rayPoints[1].y, 0.9F, 1e-5F);

    // Past the capsule nothing changes.
    PointAtNothing();
    characters->UpdateNewCharacterHeight(&marker, POINTER);
    // A press that misses the capsule neither finishes the character nor places another one. The
    // same node stays in newCharacter with its last previewed scale, so the user can aim again.
    characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
    EXPECT_EQ(characters->newCharacter.Get(), node);
    EXPECT_NEAR(node->GetLocalScale().x, 0.5F, 1e-5F);

    // 1.62 m on the capsule of a 1.8 m template: scale 0.9; the character is finished.
    PointAtCapsule(1.62F);
    characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
    const Vec3 scale = node->GetLocalScale();
    EXPECT_NEAR(scale.x, 0.9F, 1e-5F);
    EXPECT_NEAR(scale.y, 0.9F, 1e-5F);
    EXPECT_NEAR(scale.z, 0.9F, 1e-5F);
    EXPECT_FALSE(characters->newCharacter.IsSet());
    EXPECT_FALSE(characters->GetHeightAdjustmentInProgress());
    ASSERT_EQ(characters->characters.size(), 1U);
    EXPECT_EQ(characters->characters[0].Get(), node);
    // Finishing ends the turning towards the user and stores the current place as the starting
    // position, which a later ResetCharacters returns to.
    EXPECT_FALSE(character.autoRotate);
    EXPECT_EQ(character.startingPos, node->GetPosition());
    EXPECT_EQ(status->text->text, "Character creation mode");
}

TEST_F(CharacterManagerTest, HeightIsMeasuredFromTheFloorNode) {
    // With the floor at 0.2 m, a hit at 1.1 m means a person of 1.1 - 0.2 = 0.9 m, and 0.9 / 1.8 =
    // 0.5. Measuring from the world origin instead would give 1.1 / 1.8, about 0.61.
    floor->SetPosition({0.0F, 0.2F, 0.0F});
    characters->characterHeight = 1.8F;
    Tick();
    platform::Node& node = CreateCharacter({1.0F, 0.2F, 2.0F}, 0.2F + 0.9F);
    EXPECT_NEAR(node.GetLocalScale().y, 0.5F, 1e-5F);
}

TEST_F(CharacterManagerTest, PressOnNothingCreatesNothing) {
    PointAtNothing();
    characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
    EXPECT_FALSE(characters->newCharacter.IsSet());
    EXPECT_FALSE(characters->GetHeightAdjustmentInProgress());
}

TEST_F(CharacterManagerTest, NewCharacterFacesTheUserWhileSized) {
    PointAt({2.0F, 0.0F, 2.0F});
    characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
    platform::Node& node = *characters->newCharacter.Get();
    Tick();
    // The character stands at x = 2, z = 2 and looks towards x = 0, z = 0. That direction is (-2,
    // -2) divided by its length of about 2.83, so both components are -0.707, minus the square
    // root of one half.
    EXPECT_NEAR(node.Forward().x, -std::sqrt(0.5F), 1e-3F);
    EXPECT_NEAR(node.Forward().z, -std::sqrt(0.5F), 1e-3F);
}

TEST_F(CharacterManagerTest, PaletteIsUsedInOrderModuloItsLength) {
    std::vector<platform::Node*> nodes;
    for (int i = 0; i < 4; ++i) {
        // The four characters stand 1 m apart, at x = -1.5, -0.5, 0.5 and 1.5. The palette index
        // is the number of finished characters at creation: 0, 1, 2, then 3 modulo 3 = 0, which is
        // red again.
        nodes.push_back(&CreateCharacter({-1.5F + static_cast<float>(i), 0.0F, 2.0F}));
    }
    const std::vector<Rgba> expected{RED, GREEN, BLUE, RED};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_TRUE(SameColour(SphereOf(*nodes[i]).GetMaterial().color, expected[i])) << i;
        EXPECT_TRUE(SameColour(SkinnedOf(*nodes[i])[0]->GetMaterial().color, expected[i])) << i;
        EXPECT_TRUE(SameColour(TrailOf(*nodes[i]).GetMaterial().color, expected[i])) << i;
        // The trail keeps the template's alpha.
        EXPECT_FLOAT_EQ(TrailOf(*nodes[i]).GetMaterial().color.a, TEMPLATE_TRAIL_ALPHA) << i;
    }

    // Three remain: the next one gets entry 3 modulo 3.
    characters->DeleteCharacter(nodes[1], true);
    // This tells the list size apart from a running count of creations. Four characters have been
    // made so far, and 4 modulo 3 = 1 would give green. As a consequence, two characters present
    // at the same time can share a colour before the palette is used up.
    const platform::Node& next = CreateCharacter({1.0F, 0.0F, 3.0F});
    EXPECT_TRUE(SameColour(SphereOf(next).GetMaterial().color, RED));
    // Each renderer has its own material copy.
    EXPECT_EQ(materials.bodyDefault->color, Materials::Create().bodyDefault->color);
}

TEST_F(CharacterManagerTest, EmptyPaletteKeepsTheTemplateColours) {
    // An empty palette offers no index, since a modulo by a length of zero is undefined. Creation
    // has to leave the colours alone in that case, and the trail is compared including its alpha.
    characters->characterColors.clear();
    const platform::Node& node = CreateCharacter({1.0F, 0.0F, 2.0F});
    EXPECT_TRUE(SameColour(SphereOf(node).GetMaterial().color, materials.bodyDefault->color));
    EXPECT_TRUE(SameColour(SkinnedOf(node)[0]->GetMaterial().color, materials.bodyDefault->color));
    EXPECT_EQ(TrailOf(node).GetMaterial().color, materials.trail->color);
}

TEST_F(CharacterManagerTest, NewCharacterTakesTheMaterialsLookAndTraceSettings) {
    // The settings are made while no character exists, so the new one can get them from nowhere
    // but the state stored in the manager.
    characters->SetVisualizationMode(Character::VisualizationMode::sphere);
    characters->SetTraceMode(TraceMode::trail);
    characters->SetTraceLength(0.5F);
    const platform::Node& node = CreateCharacter({1.0F, 0.0F, 2.0F});

    const std::vector<platform::SkinnedMeshRenderer*> skinned = SkinnedOf(node);
    ASSERT_EQ(skinned.size(), 2U);
    EXPECT_EQ(SphereOf(node).GetMaterial().name, "BodyDefault");
    EXPECT_EQ(skinned[0]->GetMaterial().name, "BodyDefault");
    EXPECT_EQ(skinned[1]->GetMaterial().name, "Joint");
    // In sphere mode the sphere node is active while the skinned body is hidden and its animator
    // is switched off.
    EXPECT_TRUE(SphereOf(node).GetNode().IsActiveSelf());
    EXPECT_FALSE(skinned[0]->GetNode().IsActiveSelf());
    EXPECT_FALSE(CharacterOf(node).animator->IsEnabled());
    EXPECT_TRUE(TrailOf(node).IsEnabled());
    // A length setting of 0.5 comes out as 0.5 * 20 = 10 seconds of trail.
    EXPECT_EQ(TrailOf(node).time, 10.0F);
}

// ---- Opacity --------------------------------------------------------------------------------------

struct OpacityCase {
    std::string name;
    float opacity;
    float threshold;
    // Expected material name on the sphere and on the first skinned renderer. The second skinned
    // renderer keeps its Joint material in every row.
    const char* material;
};

class OpacityTest : public ::testing::TestWithParam<OpacityCase>, public CharacterRoom {};

TEST_P(OpacityTest, MaterialByThresholdAndAlphaOnEveryPart) {
    const OpacityCase& row = GetParam();
    // Set before the opacity input, because the comparison that picks the material uses the
    // threshold valid at that moment.
    characters->triggerFullOpacityThreshold = row.threshold;
    const platform::Node& node = AddCharacter({1.0F, 0.0F, 2.0F});

    // An opacity at or above the threshold selects the opaque material, anything lower the
    // transparent one. For example, 0.99 against 1.0 is transparent, while 0.5 against 0.5 is
    // opaque although its alpha is just 0.5.
    characters->HandleOpacityInput(row.opacity);

    EXPECT_EQ(characters->currentMaterialOpacity, row.opacity);
    const std::vector<platform::SkinnedMeshRenderer*> skinned = SkinnedOf(node);
    EXPECT_EQ(SphereOf(node).GetMaterial().name, row.material);
    EXPECT_EQ(skinned[0]->GetMaterial().name, row.material);
    EXPECT_EQ(skinned[1]->GetMaterial().name, "Joint");
    // The room's first character has palette entry 0, red. The colour has to survive the change of
    // material, with nothing but the alpha replaced.
    EXPECT_EQ(SphereOf(node).GetMaterial().color, RED.WithAlpha(row.opacity));
    EXPECT_EQ(skinned[0]->GetMaterial().color, RED.WithAlpha(row.opacity));
    // Joints do not change material and take no palette colour, but they follow the alpha so that
    // they fade together with the body.
    EXPECT_EQ(skinned[1]->GetMaterial().color, materials.joint->color.WithAlpha(row.opacity));
}

// The manager starts at opacity 1, and an unchanged value is ignored, so the first row shows the
// look a character has from its creation. The other three rows really switch from 1 to a new
// value.
INSTANTIATE_TEST_SUITE_P(Threshold, OpacityTest,
                         ::testing::Values(OpacityCase{"fullOpacityIsOpaque", 1.0F, 1.0F, "BodyDefault"},
                                           OpacityCase{"justBelowIsTransparent", 0.99F, 1.0F,
                                                       "BodyTransparent"},
                                           // The threshold itself counts as opaque.
                                           OpacityCase{"atALowerThreshold", 0.5F, 0.5F, "BodyDefault"},
                                           OpacityCase{"zero", 0.0F, 1.0F, "BodyTransparent"}),
                         CaseName{});

TEST_F(CharacterManagerTest, SameOpacityChangesNothing) {
    const platform::Node& node = AddCharacter({1.0F, 0.0F, 2.0F});
    ASSERT_EQ(characters->currentMaterialOpacity, 1.0F);
    // A grey that no palette entry or template assignment would produce serves as a marker. If the
    // repeated value were applied, the alpha of 0.3 would turn into 1.
    SphereOf(node).GetMaterial().color = {0.3F, 0.3F, 0.3F, 0.3F};
    characters->HandleOpacityInput(1.0F);
    EXPECT_EQ(SphereOf(node).GetMaterial().color, (Rgba{0.3F, 0.3F, 0.3F, 0.3F}));

    // Another value keeps the sphere's colour and takes the new alpha.
    characters->HandleOpacityInput(0.4F);
    EXPECT_EQ(SphereOf(node).GetMaterial().color, (Rgba{0.3F, 0.3F, 0.3F, 0.4F}));
    // The grey was written to the sphere alone, yet the body shows it after the change. The
    // sphere's colour is therefore the source that the other body part is recoloured from.
    EXPECT_EQ(SkinnedOf(node)[0]->GetMaterial().color, (Rgba{0.3F, 0.3F, 0.3F, 0.4F}));
}

// ---- Editing --------------------------------------------------------------------------------------

struct EditCase {
    std::string name;
    float headPitch;  ///< Degrees, positive looks down.
    platform::Vec2 leftStick;
    float rightStickX;
    // Offset from the starting place in metres. The test compares x and z with it and expects y to
    // stay at zero in every row.
    Vec3 expectedMove;   ///< After 0.5 s.
    float expectedTurn;  ///< Degrees after 0.5 s, positive to the right.
};

class EditInputTest : public ::testing::TestWithParam<EditCase>, public CharacterRoom {};

TEST_P(EditInputTest, SticksMoveOverTheFloorAndTurn) {
    const EditCase& row = GetParam();
    // Set before the edit begins and left unchanged, since the left stick is read relative to the
    // head's heading and not to the character's own.
    head->SetRotation(platform::Quat::Euler(row.headPitch, 0.0F, 0.0F));
    const Vec3 start{1.0F, 0.0F, 1.0F};
    platform::Node& node = AddCharacter(start);
    Tick();
    characters->EnterCharacterEditMode(&node);
    ASSERT_TRUE(characters->GetEditModeActive());
    hmd->leftStick = row.leftStick;
    hmd->rightStick = {row.rightStickX, 0.0F};

    // 36 frames of 1/72 s: 0.5 s of movement.
    for (int i = 0; i < 36; ++i) {
        // The input call comes before the Tick in every frame and applies one frame's share of
        // movement. The sticks stay deflected, so the shares add up over the loop.
        characters->HandleCharacterEditInput();
        Tick();
    }

    const Vec3 moved = node.GetPosition() - start;
    EXPECT_NEAR(moved.x, row.expectedMove.x, 0.01F);
    // With the head pitched 60 degrees down, the forward direction also points into the floor.
    // That vertical part has to be dropped, or the character would sink.
    EXPECT_NEAR(moved.y, 0.0F, 1e-3F);
    EXPECT_NEAR(moved.z, row.expectedMove.z, 0.01F);
    // Taking x before z makes the angle 0 along +z and positive towards +x, which is a turn to the
    // right. The factor turns radians into degrees.
    const float yaw = std::atan2(node.Forward().x, node.Forward().z) * 180.0F / 3.14159265F;
    EXPECT_NEAR(yaw, row.expectedTurn, 0.5F);
}

INSTANTIATE_TEST_SUITE_P(Sticks, EditInputTest,
                         ::testing::Values(
                             // Full forward push, head level: 1 m/s along the head's forward.
                             EditCase{"forward", 0.0F, {0.0F, 1.0F}, 0.0F, {0.0F, 0.0F, 0.5F}, 0.0F},
                             EditCase{"right", 0.0F, {1.0F, 0.0F}, 0.0F, {0.5F, 0.0F, 0.0F}, 0.0F},
                             // Looking 60 degrees down halves the horizontal forward: not renormalised.
                             EditCase{
                                 "headLookingDown", 60.0F, {0.0F, 1.0F}, 0.0F, {0.0F, 0.0F, 0.25F}, 0.0F},
                             // 100 degrees per second at full push, clockwise seen from above.
                             EditCase{"turnRight", 0.0F, {0.0F, 0.0F}, 1.0F, {0.0F, 0.0F, 0.0F}, 50.0F},
                             EditCase{"turnLeftHalf", 0.0F, {0.0F, 0.0F}, -0.5F, {0.0F, 0.0F, 0.0F}, -25.0F}),
                         CaseName{});

TEST_F(CharacterManagerTest, FinishedEditBecomesTheResetPoseAndRestoresTheBody) {
    platform::Node& node = CreateCharacter({1.0F, 0.0F, 1.0F});
    const Rgba bodyColour = SkinnedOf(node)[0]->GetMaterial().color;
    // After a run and a reset the agent heads for the old starting place.
    characters->AddDestination({-2.0F, 0.0F, 2.0F}, false);
    Tick();
    // The run and reset come first on purpose: they leave the navigation agent with a target of
    // its own, which must not pull the character away from its edited place later.
    characters->StartFleeing();
    Tick(40);
    characters->ResetCharacters();
    Tick();

    characters->EnterCharacterEditMode(&node);
    EXPECT_EQ(SkinnedOf(node)[0]->GetMaterial().name, "BodyEditMode");
    EXPECT_EQ(status->text->text, "Character edit mode.\nLeft stick for movement, right stick for rotation.");
    hmd->leftStick = {0.0F, 1.0F};
    hmd->rightStick = {1.0F, 0.0F};
    // 108 frames of 1/72 s are 1.5 s, so z grows from 1.0 to 2.5. The character turns at the same
    // time, and the path stays straight because movement follows the head.
    for (int i = 0; i < 108; ++i) {
        characters->HandleCharacterEditInput();
        Tick();
    }
    // The sticks are released before the pose is read, so the values compared below are the final
    // ones of this edit.
    hmd->leftStick = {};
    hmd->rightStick = {};
    const Vec3 editedPosition = node.GetPosition();
    const platform::Quat editedRotation = node.GetRotation();
    EXPECT_NEAR(editedPosition.z, 2.5F, 0.02F);

    ForgetInteraction();
    characters->ExitCharacterEditMode();

    EXPECT_TRUE(InteractionRecordedNow());
    EXPECT_FALSE(characters->GetEditModeActive());
    EXPECT_EQ(SkinnedOf(node)[0]->GetMaterial().name, "BodyDefault");
    // The edit look replaces the body's material, so the palette colour has to be put back along
    // with the material itself when the edit ends.
    EXPECT_EQ(SkinnedOf(node)[0]->GetMaterial().color, bodyColour);
    EXPECT_EQ(status->text->text, "Character creation mode");
    const Character& character = CharacterOf(node);
    // Leaving edit mode makes the current pose the new starting pose, position and rotation alike.
    // The last part of the test relies on both when it resets after another run.
    EXPECT_EQ(character.startingPos, editedPosition);
    EXPECT_EQ(character.startingRot, editedRotation);

    // It stays where it was put, and a reset after the next run brings it back there.
    Tick(60);
    EXPECT_LT(Vec3::Distance(node.GetPosition(), editedPosition), 0.02F);
    characters->StartFleeing();
    Tick(40);
    characters->ResetCharacters();
    Tick();
    EXPECT_LT(Vec3::Distance(node.GetPosition(), editedPosition), 0.02F);
    EXPECT_LT(platform::Quat::Angle(node.GetRotation(), editedRotation), 0.1F);
}

TEST_F(CharacterManagerTest, ExitEditWithoutEditFinishesACharacterBeingSized) {
    PointAt({1.0F, 0.0F, 2.0F});
    characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
    platform::Node* sized = characters->newCharacter.Get();
    ASSERT_NE(sized, nullptr);
    // No edit was entered and no second press was made. Leaving still moves the character from
    // newCharacter to the list and ends the height adjustment, so none is left half made.
    characters->ExitCharacterEditMode();
    ASSERT_EQ(characters->characters.size(), 1U);
    EXPECT_EQ(characters->characters[0].Get(), sized);
    EXPECT_FALSE(characters->GetHeightAdjustmentInProgress());
}

TEST_F(CharacterManagerTest, CreationModeEnterAndExit) {
    // Switched off first, so that the later check proves that entering creation mode sets the
    // game's flag as well as the manager's own.
    game->creationMode = false;
    characters->EnterCharacterCreationMode();
    EXPECT_TRUE(characters->GetCreationMode());
    EXPECT_TRUE(game->creationMode);
    EXPECT_EQ(status->text->text, "Character creation mode");

    PointAt({1.0F, 0.0F, 2.0F});
    characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
    characters->ExitCharacterCreationMode();
    EXPECT_FALSE(characters->GetCreationMode());
    // Leaving clears the manager's flag but not the game's: the two are separate, and the status
    // text moves on to obstacle placement. A character still being sized is finished on the way.
    EXPECT_TRUE(game->creationMode);
    EXPECT_EQ(characters->characters.size(), 1U);
    EXPECT_FALSE(characters->newCharacter.IsSet());
    EXPECT_EQ(status->text->text, "Obstacle placement\nfront left corner");
}

TEST_F(CharacterManagerTest, RayPicksCharactersAndTrails) {
    const platform::Node& node = AddCharacter({0.2F, 0.0F, 3.0F});
    Tick();
    PointAt({0.2F, 1.0F, 3.0F});
    EXPECT_EQ(characters->GetCharacterHitByRay(POINTER), &node);
    // The ray does hit something here, namely the character, but the trail query answers with an
    // empty result for it.
    EXPECT_FALSE(characters->GetRewindTrailRaycastHit(POINTER).has_value());

    platform::Node& trailMesh = scene.CreateNode("TrailMesh");
    trailMesh.SetLayer(Layers::REWIND_TRAIL);
    trailMesh.SetPosition({0.2F, 1.0F, 2.0F});
    trailMesh.AddComponent<platform::BoxCollider>().SetSize({0.5F, 0.5F, 0.5F});
    Tick();
    // The pointer has not moved since the character was picked. The box is found through its
    // REWIND_TRAIL layer, and the empty optional from before now holds the node that was hit.
    const HMD::RayHit hit = characters->GetRewindTrailRaycastHit(POINTER);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->node, &trailMesh);

    PointAtNothing();
    EXPECT_EQ(characters->GetCharacterHitByRay(POINTER), nullptr);
}

// ---- Deleting and recreating ----------------------------------------------------------------------

TEST_F(CharacterManagerTest, DeleteAfterTheDelayOrAtOnce) {
    platform::Node& delayed = AddCharacter({1.0F, 0.0F, 2.0F});
    platform::Node& instant = AddCharacter({-1.0F, 0.0F, 2.0F});
    // Handles are kept because the references must not be used once the nodes are destroyed. A
    // handle reports through IsSet whether its node still exists.
    const platform::NodeHandle delayedHandle = delayed;
    const platform::NodeHandle instantHandle = instant;
    characters->SetTraceMode(TraceMode::trail);
    Tick();
    // A trail gets points by moving, so the character walks for ten frames. Without them the later
    // check for a cleared trail would hold trivially.
    CharacterOf(delayed).StartWalkingTowards({1.0F, 0.0F, 4.0F}, true);
    Tick(10);
    ASSERT_GT(TrailOf(delayed).GetPositionCount(), 0U);

    ForgetInteraction();
    characters->DeleteCharacter(&delayed, false);
    EXPECT_TRUE(InteractionRecordedNow());
    // The list shrinks at once even for the delayed deletion. During the delay the node is still
    // visible in its deleted look, but the manager no longer counts it.
    EXPECT_EQ(characters->characters.size(), 1U);
    EXPECT_EQ(SkinnedOf(delayed)[0]->GetMaterial().name, "BodyDeleted");
    EXPECT_EQ(TrailOf(delayed).GetPositionCount(), 0U);
    characters->DeleteCharacter(&instant, true);
    EXPECT_TRUE(characters->characters.empty());
    Tick();
    EXPECT_FALSE(instantHandle.IsSet());
    EXPECT_TRUE(delayedHandle.IsSet());

    // Still shown during the delay, gone once 2 s have passed.
    Tick(static_cast<int>(1.9F / FRAME_TIME));
    EXPECT_TRUE(delayedHandle.IsSet());
    Tick(static_cast<int>(0.2F / FRAME_TIME));
    EXPECT_FALSE(delayedHandle.IsSet());
}

TEST_F(CharacterManagerTest, DeleteIgnoresCharactersThatAreNotFinished) {
    PointAt({1.0F, 0.0F, 2.0F});
    characters->HandleCharacterCreation(POINTER, Layers::FLOOR_MASK);
    platform::Node* sized = characters->newCharacter.Get();
    const std::string before = SkinnedOf(*sized)[0]->GetMaterial().name;
    ForgetInteraction();
    characters->DeleteCharacter(sized, true);
    // The call counts as an interaction even though it deletes nothing: a character still in
    // newCharacter is not in the list, so its node and its material stay as they are.
    EXPECT_TRUE(InteractionRecordedNow());
    Tick();
    EXPECT_TRUE(characters->newCharacter.IsSet());
    EXPECT_EQ(SkinnedOf(*sized)[0]->GetMaterial().name, before);
}

TEST_F(CharacterManagerTest, RemoveAllCharactersDestroysEveryOneAtOnce) {
    const platform::NodeHandle a = AddCharacter({1.0F, 0.0F, 2.0F});
    const platform::NodeHandle b = AddCharacter({-1.0F, 0.0F, 2.0F});
    characters->RemoveAllCharacters();
    EXPECT_TRUE(characters->characters.empty());
    Tick();
    EXPECT_FALSE(a.IsSet());
    EXPECT_FALSE(b.IsSet());
}

TEST_F(CharacterManagerTest, RecreatedCharacterIsFinishedAtOnce) {
    // The parent is moved so that local and world coordinates differ. The given position is local,
    // x = 0.5, while the stored starting position is in the world, 1.0 + 0.5 = 1.5.
    characterParent->SetPosition({1.0F, 0.0F, 0.0F});
    characters->AddDestination({2.0F, 0.0F, 3.0F}, false);
    characters->SetTraceMode(TraceMode::trail);
    const platform::Quat turn = platform::Quat::Euler(0.0F, 90.0F, 0.0F);

    characters->RecreateCharacter({0.5F, 0.0F, 2.0F}, turn, {0.9F, 0.9F, 0.9F});

    ASSERT_EQ(characters->characters.size(), 1U);
    const platform::Node& node = *characters->characters[0].Get();
    EXPECT_EQ(node.GetParent(), characterParent);
    EXPECT_EQ(node.GetLocalPosition(), (Vec3{0.5F, 0.0F, 2.0F}));
    EXPECT_EQ(node.GetLocalRotation(), turn);
    EXPECT_EQ(node.GetLocalScale(), (Vec3{0.9F, 0.9F, 0.9F}));
    const Character& character = CharacterOf(node);
    EXPECT_FALSE(character.autoRotate);
    // Unlike a character placed by pressing, a recreated one does not take over the manager's
    // current destinations, although one was added above.
    EXPECT_TRUE(character.destinations.empty());
    EXPECT_EQ(character.characterManager.Get(), characters);
    EXPECT_EQ(character.startingPos, (Vec3{1.5F, 0.0F, 2.0F}));
    EXPECT_TRUE(SameColour(SphereOf(node).GetMaterial().color, RED));
    EXPECT_EQ(SkinnedOf(node)[1]->GetMaterial().name, "Joint");
    EXPECT_TRUE(TrailOf(node).IsEnabled());
    // No length was chosen, so the default setting of 0.1 applies: 0.1 * 20 = 2 seconds.
    EXPECT_EQ(TrailOf(node).time, 2.0F);
    EXPECT_FALSE(characters->GetHeightAdjustmentInProgress());
}

// ---- Destinations ---------------------------------------------------------------------------------

TEST_F(CharacterManagerTest, DestinationTakesTheFloorHeightAndAnIndicator) {
    // The floor is at 0.02 and the requested point at 0.03, so the result shows which height wins:
    // x and z come from the caller, y from the floor node.
    floor->SetPosition({0.0F, 0.02F, 0.0F});
    const platform::Node& node = AddCharacter({-1.0F, 0.0F, 1.0F});

    characters->AddDestination({1.0F, 0.03F, 2.0F}, false);

    const Vec3 point{1.0F, 0.02F, 2.0F};
    EXPECT_EQ(characters->GetCurrentDestinations(), std::vector<Vec3>{point});
    EXPECT_EQ(DestinationsOf(node), std::vector<Vec3>{point});
    ASSERT_EQ(characters->destinationIndicators.size(), 1U);
    const platform::Node& indicator = *characters->destinationIndicators[0].Get();
    EXPECT_EQ(indicator.GetParent(), indicatorParent);
    EXPECT_EQ(indicator.GetPosition(), point);
    EXPECT_TRUE(indicator.IsActiveSelf());
    const auto& line = *indicator.GetComponent<platform::LineRenderer>();
    ASSERT_EQ(line.GetPositionCount(), 2U);
    EXPECT_EQ(line.GetPosition(0), point);
    // The indicator line rises 3 m from the destination: 0.02 + 3 = 3.02.
    EXPECT_NEAR(line.GetPosition(1).y, 3.02F, 1e-6F);
    EXPECT_EQ(line.GetPosition(1).x, 1.0F);
    EXPECT_EQ(line.GetPosition(1).z, 2.0F);
}

TEST_F(CharacterManagerTest, AddDestinationCanStartTheWalk) {
    const platform::Node& node = AddCharacter({-1.0F, 0.0F, 1.0F});
    Tick();
    // The last argument starts the movement right away, and as a walk. Running is what
    // StartFleeing triggers.
    characters->AddDestination({1.0F, 0.0F, 3.0F}, true);
    EXPECT_TRUE(IsWalking(node));
    EXPECT_FALSE(IsRunning(node));
    EXPECT_LT(Vec3::Distance(AgentOf(node).GetDestination(), {1.0F, 0.0F, 3.0F}), 0.05F);
}

struct PressCase {
    std::string name;
    std::vector<Vec3> destinations;
    Vec3 pointer;
    // Expected list in its stored order. New destinations go to the end, and a deletion keeps the
    // order of the others. Its length is also the expected number of indicators.
    std::vector<Vec3> after;
};

class DestinationPressTest : public ::testing::TestWithParam<PressCase>, public CharacterRoom {};

TEST_P(DestinationPressTest, DeletesTheNearestWithinTheRadiusOrAdds) {
    const PressCase& row = GetParam();
    const platform::Node& node = AddCharacter({-3.0F, 0.0F, -3.0F});
    for (const Vec3& destination : row.destinations) {
        characters->AddDestination(destination, false);
    }
    Tick();
    PointDownAt(row.pointer);
    ForgetInteraction();

    characters->HandleDestinationInput(POINTER, Layers::FLOOR_MASK, false);

    EXPECT_TRUE(InteractionRecordedNow());
    ExpectPoints(characters->currentDestinations, row.after);
    // The character must hold exactly the manager's list, so this comparison needs no tolerance.
    // The helper above allows one because an added point comes from the ray.
    EXPECT_EQ(DestinationsOf(node), characters->currentDestinations);
    EXPECT_EQ(characters->destinationIndicators.size(), row.after.size());
}

// The deletion radius is 0.5 m. Coordinates such as 1.25, 0.75 and 1.5 are exact in binary
// floating point, so the tie and the limit itself are met without rounding deciding the outcome.
INSTANTIATE_TEST_SUITE_P(
    Presses, DestinationPressTest,
    ::testing::Values(PressCase{"nothingNearAdds",
                                {{-2.0F, 0.0F, 1.0F}},
                                {1.0F, 0.0F, 1.0F},
                                {{-2.0F, 0.0F, 1.0F}, {1.0F, 0.0F, 1.0F}}},
                      // 0.4 m and 0.3 m away: the nearer one goes, though added later.
                      PressCase{"nearestIsDeleted",
                                {{1.4F, 0.0F, 1.0F}, {1.0F, 0.0F, 1.3F}},
                                {1.0F, 0.0F, 1.0F},
                                {{1.4F, 0.0F, 1.0F}}},
                      // Both exactly 0.25 m away: the one added earlier goes.
                      PressCase{"equalDistancesDeleteTheEarlier",
                                {{1.25F, 0.0F, 1.0F}, {0.75F, 0.0F, 1.0F}},
                                {1.0F, 0.0F, 1.0F},
                                {{0.75F, 0.0F, 1.0F}}},
                      // The radius is inclusive.
                      PressCase{"exactlyAtTheRadiusIsDeleted", {{1.5F, 0.0F, 1.0F}}, {1.0F, 0.0F, 1.0F}, {}},
                      PressCase{"justOutsideTheRadiusAdds",
                                {{1.5001F, 0.0F, 1.0F}},
                                {1.0F, 0.0F, 1.0F},
                                {{1.5001F, 0.0F, 1.0F}, {1.0F, 0.0F, 1.0F}}}),
    CaseName{});

TEST_F(CharacterManagerTest, PressOnNoFloorDoesNothing) {
    characters->AddDestination({1.0F, 0.0F, 1.0F}, false);
    PointAtNothing();
    ForgetInteraction();
    characters->HandleDestinationInput(POINTER, Layers::FLOOR_MASK, false);
    // Without a point on the floor the press is not counted as an interaction, and the destination
    // already there stays.
    EXPECT_FALSE(InteractionRecordedNow());
    EXPECT_EQ(characters->currentDestinations.size(), 1U);
}

TEST_F(CharacterManagerTest, DeletionShiftsTheIndicesEverywhere) {
    const platform::Node& a = AddCharacter({-3.0F, 0.0F, -3.0F});
    const platform::Node& b = AddCharacter({3.0F, 0.0F, -3.0F});
    const std::vector<Vec3> points{{-2.0F, 0.0F, 2.0F}, {0.0F, 0.0F, 2.0F}, {2.0F, 0.0F, 2.0F}};
    for (const Vec3& point : points) {
        characters->AddDestination(point, false);
    }
    // Copied before the press, because afterwards index 1 refers to the indicator that used to be
    // at index 2.
    const platform::NodeHandle middleIndicator = characters->destinationIndicators[1];
    // The points are 2 m apart, so just the middle one lies within the 0.5 m radius and the press
    // deletes it.
    PointDownAt(points[1]);

    characters->HandleDestinationInput(POINTER, Layers::FLOOR_MASK, false);
    Tick();

    const std::vector<Vec3> remaining{points[0], points[2]};
    // The manager's list, both characters' lists and the indicators are matched by index. Removing
    // an entry from one of them alone would make later deletions hit the wrong destination.
    EXPECT_EQ(characters->currentDestinations, remaining);
    EXPECT_EQ(DestinationsOf(a), remaining);
    EXPECT_EQ(DestinationsOf(b), remaining);
    EXPECT_FALSE(middleIndicator.IsSet());
    ASSERT_EQ(characters->destinationIndicators.size(), 2U);
    EXPECT_EQ(characters->destinationIndicators[0]->GetPosition(), points[0]);
    EXPECT_EQ(characters->destinationIndicators[1]->GetPosition(), points[2]);
}

TEST_F(CharacterManagerTest, ClearDestinationsEverywhere) {
    const platform::Node& node = AddCharacter({-3.0F, 0.0F, -3.0F});
    characters->AddDestination({1.0F, 0.0F, 1.0F}, false);
    characters->AddDestination({2.0F, 0.0F, 1.0F}, false);
    // A copy of the whole list, since clearing empties the original and the handles are needed to
    // see that the nodes are gone too.
    const std::vector<platform::NodeHandle> indicators = characters->destinationIndicators;
    characters->ClearDestinations();
    Tick();
    EXPECT_TRUE(characters->currentDestinations.empty());
    EXPECT_TRUE(characters->destinationIndicators.empty());
    EXPECT_TRUE(DestinationsOf(node).empty());
    for (const platform::NodeHandle& indicator : indicators) {
        EXPECT_FALSE(indicator.IsSet());
    }
    EXPECT_EQ(indicatorParent->GetChildCount(), 0U);
}

// ---- The run --------------------------------------------------------------------------------------

TEST_F(CharacterManagerTest, RunShowsTheElapsedTimeWhenTheLastCharacterIsClose) {
    const std::vector<platform::Node*> nodes{&AddCharacter({-2.0F, 0.0F, -2.0F}),
                                             &AddCharacter({0.0F, 0.0F, -3.0F}),
                                             &AddCharacter({2.5F, 0.0F, -1.0F})};
    const Vec3 first{0.0F, 0.0F, 3.0F};
    const Vec3 second{-3.0F, 0.0F, 3.0F};
    characters->AddDestination(first, false);
    characters->AddDestination(second, false);
    Tick(10);
    // No Tick lies between this line and StartFleeing, so the stored start time can be compared
    // exactly.
    const float start = scene.GetTime();
    ForgetInteraction();

    characters->StartFleeing();

    EXPECT_TRUE(InteractionRecordedNow());
    EXPECT_EQ(characters->simulationStartTime, start);
    EXPECT_EQ(characters->charactersCloseToDestination, 0);
    // Without fires each runs to the destination nearest along the floor: 5.1 m against 5.4 m from the
    // first place, 6 m against 6.7 m from the second and 4.7 m against 6.8 m from the third.
    const std::vector<Vec3> nearest{second, first, first};
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        EXPECT_TRUE(IsRunning(*nodes[i]));
        EXPECT_LT(Vec3::Distance(AgentOf(*nodes[i]).GetDestination(), nearest[i]), 0.05F) << i;
    }
    ASSERT_TRUE(TickUntil(
        [&] {
            // Evaluated while waiting, so the timer is also checked to stay hidden after the first
            // and the second arrival. It may appear with the last one.
            if (characters->charactersCloseToDestination < 3) {
                EXPECT_FALSE(timerParent->IsActiveSelf());
            }
            return characters->charactersCloseToDestination == 3;
        },
        600));
    std::array<char, 32> expected{};
    // Built with the scene time at which the count reached 3. The text must therefore hold the
    // time of the last arrival, to two decimals, and not that of a later frame.
    std::snprintf(expected.data(), expected.size(), "Elapsed time:\n%.2fs",
                  static_cast<double>(scene.GetTime() - start));
    EXPECT_TRUE(timerParent->IsActiveSelf());
    EXPECT_EQ(timerText->text, expected.data());
}

TEST_F(CharacterManagerTest, ResetEndsTheRunAndANewRunCountsFromZero) {
    const Vec3 start{-2.0F, 0.0F, -2.0F};
    platform::Node& node = AddCharacter(start);
    characters->AddDestination({-2.0F, 0.0F, 0.0F}, false);
    Tick();
    characters->StartFleeing();
    ASSERT_TRUE(TickUntil([&] { return !IsRunning(node); }, 300));
    ASSERT_TRUE(timerParent->IsActiveSelf());
    PointAt({1.0F, 0.0F, 2.0F});
    // Spawned after the run so that the reset has a fire to remove. The assertion that follows
    // makes sure it really exists.
    fires->SpawnFire(POINTER, Layers::FLOOR_MASK);
    ASSERT_EQ(fires->GetFirePositions().size(), 1U);

    characters->ResetCharacters();
    Tick();

    EXPECT_FALSE(timerParent->IsActiveSelf());
    EXPECT_TRUE(fires->GetFirePositions().empty());
    EXPECT_LT(Vec3::Distance(node.GetPosition(), start), 0.05F);
    EXPECT_FALSE(CharacterOf(node).fleeing);
    EXPECT_EQ(characters->charactersCloseToDestination, 1);  // kept until the next run starts

    characters->StartFleeing();
    // The old count of 1 has to be gone here. Otherwise the wait below would be satisfied at once,
    // before the character had run its second time.
    EXPECT_EQ(characters->charactersCloseToDestination, 0);
    EXPECT_TRUE(IsRunning(node));
    ASSERT_TRUE(TickUntil([&] { return characters->charactersCloseToDestination == 1; }, 300));
    EXPECT_TRUE(timerParent->IsActiveSelf());
}

TEST_F(CharacterManagerTest, RunWithoutCharactersShowsNothing) {
    characters->StartFleeing();
    Tick(10);
    // With no characters the count equals their number from the start, 0 of 0. That must not be
    // taken for everyone having arrived, so the timer stays hidden.
    EXPECT_EQ(characters->charactersCloseToDestination, 0);
    EXPECT_FALSE(timerParent->IsActiveSelf());
}

TEST_F(CharacterManagerTest, HaltMoveOnAndTakeStartingPositions) {
    platform::Node& node = AddCharacter({-2.0F, 0.0F, -2.0F});
    characters->AddDestination({-2.0F, 0.0F, 3.0F}, false);
    Tick();
    characters->StartFleeing();
    Tick(20);
    characters->StopNavMeshAgents();
    Tick(2);
    // Read two frames after the halt. The 20 frames that follow check that the agent holds its
    // place and does not drift on towards the destination.
    const Vec3 held = node.GetPosition();
    Tick(20);
    EXPECT_LT(Vec3::Distance(node.GetPosition(), held), 0.01F);

    characters->SetAllStartingPositions();
    // From here on a reset leads to the halted place and no longer to the original one at x = -2,
    // z = -2. The last check of the test depends on it.
    EXPECT_EQ(CharacterOf(node).startingPos, held);
    characters->StartNavMeshAgents();
    // People set off at their own fleeing speed (about 1.6 m/s for the first) at 8 m/s².
    Tick(30);
    // 30 frames are about 0.42 s. Reaching 1.6 m/s at 8 m/s² takes 0.2 s and 0.16 m, and the
    // remaining 0.22 s add about 0.35 m. That makes roughly 0.5 m, well above the 0.3 m asked for.
    EXPECT_GT(node.GetPosition().z, held.z + 0.3F);
    characters->ResetCharacters();
    Tick();
    EXPECT_LT(Vec3::Distance(node.GetPosition(), held), 0.05F);
}

// ---- Trace settings -------------------------------------------------------------------------------

struct LengthCase {
    std::string name;
    float setting;
    float seconds;
};

class TraceLengthTest : public ::testing::TestWithParam<LengthCase>, public CharacterRoom {};

TEST_P(TraceLengthTest, SettingToSeconds) {
    const LengthCase& row = GetParam();
    const platform::Node& node = AddCharacter({1.0F, 0.0F, 1.0F});
    characters->SetTraceMode(TraceMode::trail);
    // The setting is multiplied by 20 to get seconds, except that 1 gives 3600. So 0.9999 yields
    // 19.998 s, and the jump happens at exactly 1. The call returns the seconds, whereas the
    // getter below gives back the setting as it was passed in.
    EXPECT_FLOAT_EQ(characters->SetTraceLength(row.setting), row.seconds);
    EXPECT_FLOAT_EQ(TrailOf(node).time, row.seconds);
    EXPECT_EQ(characters->GetTraceLengthSetting(TraceMode::trail), row.setting);
}

INSTANTIATE_TEST_SUITE_P(Seconds, TraceLengthTest,
                         ::testing::Values(
                             // Exactly 1 means infinite.
                             LengthCase{"oneIsInfinite", 1.0F, 3600.0F}, LengthCase{"half", 0.5F, 10.0F},
                             LengthCase{"justBelowOne", 0.9999F, 19.998F}, LengthCase{"zero", 0.0F, 0.0F}),
                         CaseName{});

TEST_F(CharacterManagerTest, FirstChoiceOfATraceModeStoresItsDefaults) {
    // Changed before trail mode is first chosen, because that choice copies the default into the
    // mode's own entry.
    characters->defaultTransparencySetting = 0.3F;
    const platform::Node& node = AddCharacter({1.0F, 0.0F, 1.0F});
    // Building the character created the entries of the mode then active, none.
    ASSERT_FALSE(characters->traceLengthSettings.contains(TraceMode::trail));

    characters->SetTraceMode(TraceMode::trail);

    EXPECT_EQ(characters->activeTrace, TraceMode::trail);
    EXPECT_EQ(characters->traceLengthSettings.at(TraceMode::trail), 0.1F);
    EXPECT_EQ(characters->traceTransparencySettings.at(TraceMode::trail), 0.3F);
    EXPECT_TRUE(TrailOf(node).IsEnabled());
    EXPECT_FLOAT_EQ(TrailOf(node).time, 2.0F);
    // Alpha is the opposite of transparency: 1 - 0.3 = 0.7.
    EXPECT_FLOAT_EQ(TrailOf(node).GetMaterial().color.a, 0.7F);
}

TEST_F(CharacterManagerTest, EachTraceModeKeepsItsOwnSettings) {
    const platform::Node& node = AddCharacter({1.0F, 0.0F, 1.0F});
    characters->SetTraceMode(TraceMode::trail);
    characters->SetTraceLength(0.5F);
    characters->SetTraceTransparency(0.25F);
    EXPECT_FLOAT_EQ(TrailOf(node).GetMaterial().color.a, 0.75F);

    characters->SetTraceMode(TraceMode::ghostHumanoid);
    EXPECT_FALSE(TrailOf(node).IsEnabled());
    EXPECT_EQ(characters->traceLengthSettings.at(TraceMode::ghostHumanoid), 0.1F);
    // Ghost settings leave the trail alone.
    characters->SetTraceLength(0.9F);
    characters->SetTraceTransparency(0.6F);
    EXPECT_FLOAT_EQ(TrailOf(node).time, 10.0F);
    EXPECT_FLOAT_EQ(TrailOf(node).GetMaterial().color.a, 0.75F);

    // Coming back restores the entries stored earlier. The defaults are used on the first choice
    // of a mode and do not overwrite what the user has set since.
    characters->SetTraceMode(TraceMode::trail);
    EXPECT_TRUE(TrailOf(node).IsEnabled());
    EXPECT_FLOAT_EQ(TrailOf(node).time, 10.0F);
    EXPECT_EQ(characters->GetTraceLengthSetting(TraceMode::trail), 0.5F);
    EXPECT_EQ(characters->GetTraceTransparencySetting(TraceMode::trail), 0.25F);
    EXPECT_EQ(characters->GetTraceLengthSetting(TraceMode::ghostHumanoid), 0.9F);
}

TEST_F(CharacterManagerTest, TraceModeNoneReachesNoPart) {
    const platform::Node& node = AddCharacter({1.0F, 0.0F, 1.0F});
    characters->SetTraceMode(TraceMode::trail);
    characters->SetTraceLength(0.5F);
    characters->SetTraceMode(TraceMode::none);
    // The values are stored under `none` like those of any other mode, but no renderer gets them.
    // The trail keeps its 10 s although the new setting would mean 0 s.
    characters->SetTraceLength(0.0F);
    characters->SetTraceTransparency(1.0F);
    EXPECT_FALSE(TrailOf(node).IsEnabled());
    EXPECT_FLOAT_EQ(TrailOf(node).time, 10.0F);
    EXPECT_EQ(characters->traceLengthSettings.at(TraceMode::none), 0.0F);
    EXPECT_EQ(characters->traceLengthSettings.at(TraceMode::trail), 0.5F);
}

TEST_F(CharacterManagerTest, VisualizationModeReachesEveryCharacter) {
    const platform::Node& a = AddCharacter({1.0F, 0.0F, 1.0F});
    const platform::Node& b = AddCharacter({-1.0F, 0.0F, 1.0F});
    characters->SetVisualizationMode(Character::VisualizationMode::sphere);
    EXPECT_EQ(characters->activeVisualization, Character::VisualizationMode::sphere);
    // Two characters are used so that a change applied to just the first or the last one would be
    // noticed.
    for (const platform::Node* node : {&a, &b}) {
        EXPECT_TRUE(SphereOf(*node).GetNode().IsActiveSelf());
        EXPECT_FALSE(CharacterOf(*node).animator->IsEnabled());
    }
}

}  // namespace
}  // namespace roomevac::testing
