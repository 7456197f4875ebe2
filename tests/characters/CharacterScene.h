/*
 * Builds a small, self-contained room scene in which tests drive the character manager through
 * real components instead of mocks. The constructor creates the nodes, wires the managers'
 * references, runs one frame and sets the opacity, so a test starts with a settled scene. From
 * there a test aims the fake device or calls a manager, advances time with the tick helpers, and
 * reads the outcome through the static accessors. Those accessors depend on the node layout that
 * BuildCharacter gives each character, so the two have to change together.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alignment/AlignmentManager.h"
#include "characters/Character.h"
#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "platform/animation/ProceduralHumanoid.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavigationWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TextLabel.h"
#include "support/FakeHmd.h"
#include "support/FixtureBasics.h"
#include "ui/StatusTextManager.h"

namespace roomevac::testing {

// These are layer indices: nodes take them as they are, while the manager's fields receive them
// through MaskOf. They have to stay distinct, or a ray cast meant for one kind of object would
// also accept another.
inline constexpr int FLOOR_LAYER = 8;
inline constexpr int CHARACTER_LAYER = 12;
inline constexpr int CAPSULE_LAYER = 13;
inline constexpr int TRAIL_LAYER = 14;

inline constexpr float STOPPING_DISTANCE = 0.5F;
inline constexpr float RUN_SPEED = 3.0F;
/// The trail material's alpha on the template.
inline constexpr float TEMPLATE_TRAIL_ALPHA = 0.8F;

/// A room with the managers the characters talk to, a navigation mesh over a 10 m x 10 m floor at height
/// 0, the head camera at (0, 1.6, 0) looking along +z, a fake device whose rays are real ray casts, and a
/// character template of the usual shape: a capsule collider, an agent and the Character on the root, a
/// sphere look, a procedural human figure (body, then joints) and a trail. The interaction controller is
/// present but not ticking, so only the calls a test makes act.
class CharacterScene {
public:
    // Declared first because members initialise in declaration order and the navigation reference
    // below is obtained from it.
    platform::Scene scene;
    platform::NavigationWorld& navigation = scene.GetOrAddSystem<platform::NavigationWorld>();
    // Non-owning shortcuts to nodes and components that live in the scene; they are null until the
    // constructor fills them and must not be deleted here.
    GameManager* game = nullptr;
    FakeHmd* hmd = nullptr;
    AlignmentManager* alignment = nullptr;
    StatusTextManager* status = nullptr;
    ObstacleManager* obstacles = nullptr;
    FireManager* fires = nullptr;
    CharacterManager* manager = nullptr;
    platform::Node* head = nullptr;
    platform::Node* floor = nullptr;
    platform::Node* capsule = nullptr;
    platform::Node* characterParent = nullptr;
    platform::Node* indicatorParent = nullptr;
    platform::Node* timerParent = nullptr;
    platform::TextLabel* timerText = nullptr;

    // Kept as members so a test can compare a renderer's current material with the exact object
    // that was handed out, not just with its colour.
    std::shared_ptr<platform::Material> sphereTemplateMaterial =
        MakeMaterial("sphereTemplate", {0.9F, 0.8F, 0.7F});
    std::shared_ptr<platform::Material> trailTemplateMaterial =
        MakeMaterial("trailTemplate", {0.5F, 0.5F, 0.5F, TEMPLATE_TRAIL_ALPHA});
    std::shared_ptr<platform::Material> bodyDefault = MakeMaterial("bodyDefault");
    std::shared_ptr<platform::Material> bodyTransparent =
        MakeMaterial("bodyTransparent", {}, platform::Material::Kind::transparent);
    std::shared_ptr<platform::Material> bodyEdit = MakeMaterial("bodyEdit");
    std::shared_ptr<platform::Material> bodyDeleted = MakeMaterial("bodyDeleted");
    std::shared_ptr<platform::Material> jointDefault = MakeMaterial("jointDefault", {0.2F, 0.2F, 0.2F});

    CharacterScene() {
        platform::NavigationWorld::Settings settings;
        settings.areaSize = {10.0F, 10.0F};
        // The size has to be set before BuildAt, which makes the mesh from the current settings.
        navigation.SetSettings(settings);
        navigation.BuildAt(0.0F);

        head = &scene.CreateNode("Head");
        head->SetPosition({0.0F, 1.6F, 0.0F});
        head->AddComponent<platform::Camera>();

        floor = &scene.CreateNode("Floor");
        floor->SetLayer(FLOOR_LAYER);
        auto& floorBox = floor->AddComponent<platform::BoxCollider>();
        // With a thickness of 0.1 the centre at -0.05 puts the top face at -0.05 + 0.05 = 0, level
        // with the navigation mesh. The box is 20 m wide against 10 m for the mesh, so a ray can
        // hit floor that has no mesh under it.
        floorBox.SetCenter({0.0F, -0.05F, 0.0F});
        floorBox.SetSize({20.0F, 0.1F, 20.0F});

        hmd = &scene.CreateNode("Device").AddComponent<FakeHmd>();

        platform::Node& canvas = scene.CreateNode("StatusPanel");
        auto& statusText = canvas.AddComponent<platform::TextLabel>();
        timerParent = &scene.CreateNode("Timer");
        timerText = &scene.CreateNode("TimerText", timerParent).AddComponent<platform::TextLabel>();
        timerParent->SetActive(false);

        capsule = &scene.CreateNode("HeightCapsule");
        capsule->SetLayer(CAPSULE_LAYER);
        auto& capsuleCollider = capsule->AddComponent<platform::CapsuleCollider>();
        capsuleCollider.SetRadius(0.3F);
        capsuleCollider.SetHeight(4.0F);
        // Centred at half of its 4 m height, so the capsule stands on the node's origin rather
        // than straddling it.
        capsuleCollider.SetCenter({0.0F, 2.0F, 0.0F});
        capsule->SetActive(false);
        characterParent = &scene.CreateNode("CharacterParent");
        indicatorParent = &scene.CreateNode("IndicatorParent");

        platform::Node& managers = scene.CreateNode("Managers");
        game = &managers.AddComponent<GameManager>();
        game->hmd = hmd;
        // Disabled before the first frame below. The object still holds the device and the time of
        // the last interaction, which the helpers further down access directly.
        game->SetEnabled(false);
        alignment = &managers.AddComponent<AlignmentManager>();
        alignment->floor = floor;
        status = &managers.AddComponent<StatusTextManager>();
        status->canvas = canvas;
        status->text = statusText;
        status->timerParent = timerParent;
        obstacles = &managers.AddComponent<ObstacleManager>();
        obstacles->obstacleParent = &scene.CreateNode("ObstacleParent");
        fires = &managers.AddComponent<FireManager>();
        fires->fireParent = &scene.CreateNode("FireParent");
        fires->firePrefab = {"Fire", nullptr};

        manager = &managers.AddComponent<CharacterManager>();
        manager->characterLayer = MaskOf(CHARACTER_LAYER);
        manager->rewindTrailLayer = MaskOf(TRAIL_LAYER);
        manager->characterHeightCapsule = capsule;
        manager->characterHeightCapsuleLayer = MaskOf(CAPSULE_LAYER);
        manager->characterParent = characterParent;
        // The same constant sizes the template's collider and figure, so the manager's idea of a
        // character's height agrees with what is built.
        manager->characterHeight = platform::ProceduralHumanoid::HEIGHT;
        manager->indicatorParent = indicatorParent;
        // The builder captures this object's address and runs when a character is made, not here,
        // so the fixture must stay in place for as long as the manager can create characters.
        manager->characterPrefab = {"Character", [this](platform::Node& root) { BuildCharacter(root); }};
        manager->destinationIndicatorPrefab = {
            "Indicator", [](platform::Node& root) { root.AddComponent<platform::LineRenderer>(); }};
        manager->bodyMaterialDefault = bodyDefault;
        manager->bodyMaterialTransparent = bodyTransparent;
        manager->bodyMaterialEditMode = bodyEdit;
        manager->bodyMaterialDeleted = bodyDeleted;
        manager->jointMaterialDefault = jointDefault;
        manager->characterColors = {{1.0F, 0.0F, 0.0F}, {0.0F, 1.0F, 0.0F}, {0.0F, 0.0F, 1.0F}};

        // Comes after all the wiring, so whatever the components do in their first frame finds its
        // references set.
        scene.Tick(FRAME_TIME);
        // What the settings menu does when it starts.
        manager->HandleOpacityInput(1.0F);
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME_TIME);
        }
    }
    /// Runs frames until `done` holds after one; false when `maxFrames` ran out first.
    bool TickUntil(const std::function<bool()>& done, int maxFrames) {
        // The frame comes before the check, so a condition that already holds still costs one
        // frame. With maxFrames at 0 the result is false and the condition is not evaluated.
        for (int i = 0; i < maxFrames; ++i) {
            scene.Tick(FRAME_TIME);
            if (done()) {
                return true;
            }
        }
        return false;
    }

    /// Points the primary controller from `from` at `target`.
    void PointAt(const platform::Vec3& target, const platform::Vec3& from = {0.2F, 1.3F, 0.35F}) {
        // PointAtNothing relies on the default origin: its target shares x = 0.2 and z = 0.35,
        // which makes the ray vertical. Change both places together.
        hmd->Aim(POINTER, from, target);
    }
    /// Points the primary controller straight down onto the floor point below `target`.
    void PointDownAt(const platform::Vec3& target) {
        // The target's height is ignored: (1, 0.5, 3) gives a ray from (1, 2, 3) to (1, 0, 3). A
        // collider standing on that spot can be met before the floor.
        PointAt({target.x, 0.0F, target.z}, {target.x, 2.0F, target.z});
    }
    /// Points the primary controller straight up: nothing is hit.
    void PointAtNothing() { PointAt({0.2F, 10.0F, 0.35F}); }

    /// A finished character at `position` (below the character parent at the origin), built as a load does.
    platform::Node& AddCharacter(const platform::Vec3& position) {
        manager->RecreateCharacter(position, platform::Quat::Identity(), platform::Vec3::One());
        // Relies on the call above appending the new character at the end of the list; the node
        // belongs to the scene, not to the caller.
        return *manager->characters.back().Get();
    }

    // This accessor and the ones below dereference without a check, so they are meant for nodes
    // laid out like the character template.
    static Character& CharacterOf(const platform::Node& node) { return *node.GetComponent<Character>(); }
    static platform::NavMeshAgent& AgentOf(const platform::Node& node) {
        return *node.GetComponent<platform::NavMeshAgent>();
    }
    // BuildCharacter creates the sphere before the other children, so a search in child order
    // meets its renderer first.
    static platform::MeshRenderer& SphereOf(const platform::Node& node) {
        return *node.GetComponentInChildren<platform::MeshRenderer>(true);
    }
    static std::vector<platform::SkinnedMeshRenderer*> SkinnedOf(const platform::Node& node) {
        return node.GetComponentsInChildren<platform::SkinnedMeshRenderer>(true);
    }
    static platform::TrailRenderer& TrailOf(const platform::Node& node) {
        return *node.GetComponentInChildren<platform::TrailRenderer>(true);
    }
    // Returns a copy, so a list taken before some frames can be compared with one taken after
    // them.
    static std::vector<platform::Vec3> DestinationsOf(const platform::Node& node) {
        return CharacterOf(node).destinations;
    }
    // Reads the animator's flag, not actual movement. Running and walking are separate flags, so
    // one being false does not imply that the other is true.
    static bool IsRunning(const platform::Node& node) {
        return CharacterOf(node).animator->GetBool(Character::IS_RUNNING);
    }
    static bool IsWalking(const platform::Node& node) {
        return CharacterOf(node).animator->GetBool(Character::IS_WALKING);
    }

    /// Forgets the last interaction so that a test can see whether a call restarts the cooldown.
    void ForgetInteraction() const { game->lastInteraction = -100.0F; }
    // The comparison is exact, so ask before the next tick: once the scene's time advances, an
    // interaction recorded in the previous frame no longer matches. After ForgetInteraction the
    // stored -100 cannot equal a scene time that counts up from zero.
    [[nodiscard]] bool InteractionRecordedNow() const { return game->lastInteraction == scene.GetTime(); }

    // Each call makes a new object, so two materials with equal colours still differ by pointer.
    // Being static, it can also be used in the member initialisers above.
    static std::shared_ptr<platform::Material> MakeMaterial(
        const char* name, const platform::Rgba& color = {},
        platform::Material::Kind kind = platform::Material::Kind::opaque) {
        auto material = std::make_shared<platform::Material>();
        material->name = name;
        material->color = color;
        material->kind = kind;
        return material;
    }

private:
    // Fills the root node it is given. Children are created in the scene that owns this root, and
    // the Character component comes last because its fields refer to the agent, figure, sphere and
    // trail made before it.
    void BuildCharacter(platform::Node& root) {
        platform::Scene& owner = root.GetScene();
        root.SetLayer(CHARACTER_LAYER);
        auto& collider = root.AddComponent<platform::CapsuleCollider>();
        collider.SetRadius(0.25F);
        collider.SetHeight(platform::ProceduralHumanoid::HEIGHT);
        // Half the height as centre puts the collider's foot at the root's origin, so a character
        // placed at height 0 stands on the floor.
        collider.SetCenter({0.0F, platform::ProceduralHumanoid::HEIGHT / 2.0F, 0.0F});
        auto& agent = root.AddComponent<platform::NavMeshAgent>();
        agent.speed = RUN_SPEED;
        agent.stoppingDistance = STOPPING_DISTANCE;

        platform::Node& sphere = owner.CreateNode("Sphere", &root);
        sphere.SetLocalPosition({0.0F, 0.875F, 0.0F});
        sphere.AddComponent<platform::MeshFilter>().SetMesh(platform::MakeSphereMesh(0.3F, 8, 4));
        // The material is shared, not copied: characters built from this template start with the
        // same object, and writing to it directly would show on all that still use it.
        sphere.AddComponent<platform::MeshRenderer>().SetSharedMaterial(sphereTemplateMaterial);

        const platform::ProceduralHumanoid::Parts figure = platform::ProceduralHumanoid::Build(owner, root);

        platform::Node& trailNode = owner.CreateNode("Trail", &root);
        auto& trail = trailNode.AddComponent<platform::TrailRenderer>();
        trail.SetSharedMaterial(trailTemplateMaterial);

        auto& character = root.AddComponent<Character>();
        character.navMeshAgent = agent;
        character.animator = figure.animator;
        // Body and joints are listed together as the human look, apart from the sphere, which has
        // its own field.
        character.humanoidParts = {&figure.body->GetNode(), &figure.joints->GetNode()};
        character.spherePart = sphere;
        character.trailRenderer = trail;
    }
};

}  // namespace roomevac::testing
