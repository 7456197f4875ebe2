#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "alignment/AlignmentManager.h"
#include "core/GameManager.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshFilter.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/PrimitiveMeshes.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TextLabel.h"
#include "support/FakeHmd.h"
#include "support/FixtureBasics.h"
#include "ui/StatusTextManager.h"

namespace roomevac::testing {

inline constexpr int FLOOR_LAYER = 8;
inline constexpr int OBSTACLE_LAYER = 9;
inline constexpr int HEIGHT_CUBE_LAYER = 10;
inline constexpr int OBSTACLE_TOP_LAYER = 11;

/// Height of the obstacle template's root scale.
inline constexpr float TEMPLATE_HEIGHT = 0.8F;
/// The height cube's own y scale; taller than any obstacle.
inline constexpr float HEIGHT_CUBE_HEIGHT = 3.0F;

/// A room with the managers of the environment objects, a floor, a head camera and a fake device whose
/// rays are real ray casts. The interaction controller is present but not ticking, so only the calls a
/// test makes act; its `lastInteraction` shows when the cooldown was restarted.
class EnvironmentScene : public ::testing::Test {
protected:
    platform::Scene scene;
    GameManager* game = nullptr;
    FakeHmd* hmd = nullptr;
    AlignmentManager* alignment = nullptr;
    StatusTextManager* status = nullptr;
    ObstacleManager* obstacleManager = nullptr;
    FireManager* fireManager = nullptr;
    platform::TextLabel* statusText = nullptr;
    platform::Node* head = nullptr;
    platform::Node* floor = nullptr;
    platform::Node* heightCube = nullptr;
    platform::Node* obstacleParent = nullptr;
    platform::Node* fireParent = nullptr;
    std::vector<platform::Node*> markers;

    std::shared_ptr<platform::Material> templateMaterial = MakeMaterial("template");
    std::shared_ptr<platform::Material> defaultMaterial = MakeMaterial("default");
    std::shared_ptr<platform::Material> editMaterial = MakeMaterial("edit");
    std::shared_ptr<platform::Material> deletedMaterial = MakeMaterial("deleted");
    std::shared_ptr<platform::Material> maskMaterial = MakeMaterial("mask");

    void SetUp() override {
        head = &scene.CreateNode("Head");
        head->SetPosition({0.0F, 1.6F, 0.0F});
        head->AddComponent<platform::Camera>();

        floor = &scene.CreateNode("Floor");
        floor->SetLayer(FLOOR_LAYER);
        auto& floorBox = floor->AddComponent<platform::BoxCollider>();
        floorBox.SetCenter({0.0F, -0.05F, 0.0F});
        floorBox.SetSize({20.0F, 0.1F, 20.0F});

        platform::Node& device = scene.CreateNode("Device");
        hmd = &device.AddComponent<FakeHmd>();

        platform::Node& statusPanel = scene.CreateNode("StatusPanel");
        statusText = &statusPanel.AddComponent<platform::TextLabel>();

        platform::Node& managers = scene.CreateNode("Managers");
        game = &managers.AddComponent<GameManager>();
        game->hmd = hmd;
        // Only the calls a test makes act: the frame loop would drive the same managers.
        game->SetEnabled(false);
        alignment = &managers.AddComponent<AlignmentManager>();
        alignment->floor = floor;
        status = &managers.AddComponent<StatusTextManager>();
        status->canvas = statusPanel;
        status->text = statusText;

        obstacleParent = &scene.CreateNode("ObstacleParent");
        fireParent = &scene.CreateNode("FireParent");
        heightCube = &scene.CreateNode("HeightCube");
        BuildBox(*heightCube, HEIGHT_CUBE_LAYER, {1.0F, HEIGHT_CUBE_HEIGHT, 1.0F});
        heightCube->SetActive(false);
        for (int i = 0; i < 3; ++i) {
            platform::Node& marker = scene.CreateNode("Marker");
            marker.SetActive(false);
            markers.push_back(&marker);
        }

        obstacleManager = &managers.AddComponent<ObstacleManager>();
        obstacleManager->obstacleLayer = MaskOf(OBSTACLE_LAYER);
        obstacleManager->obstacleHeightCube = heightCube;
        obstacleManager->obstacleHeightCubeLayer = MaskOf(HEIGHT_CUBE_LAYER);
        obstacleManager->obstacleParent = obstacleParent;
        for (platform::Node* marker : markers) {
            obstacleManager->positionVisualizers.emplace_back(marker);
        }
        obstacleManager->obstaclePrefab = {"Obstacle", [this](platform::Node& root) {
                                               BuildBox(root, OBSTACLE_LAYER, {1.0F, TEMPLATE_HEIGHT, 1.0F});
                                           }};
        obstacleManager->arcadePrefab = {
            "Arcade", [this](platform::Node& root) {
                platform::Node& shape = root.GetScene().CreateNode("Shape", &root);
                shape.AddComponent<platform::MeshFilter>().SetMesh(platform::MakeBoxMesh({1.0F, 2.0F, 0.2F}));
                shape.AddComponent<platform::MeshRenderer>().SetSharedMaterial(templateMaterial);
            }};
        obstacleManager->obstacleMaterialDefault = defaultMaterial;
        obstacleManager->obstacleMaterialEditMode = editMaterial;
        obstacleManager->obstacleMaterialDeleted = deletedMaterial;
        obstacleManager->obstacleMaterialMask = maskMaterial;

        fireManager = &managers.AddComponent<FireManager>();
        fireManager->fireParent = fireParent;
        fireManager->firePrefab = {
            "Fire", [](platform::Node& root) { root.AddComponent<platform::ParticleEffect>(); }};
        fireManager->obstacleTopLayer = MaskOf(OBSTACLE_TOP_LAYER);

        scene.Tick(FRAME_TIME);
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME_TIME);
        }
    }

    /// Points the primary controller from in front of the head at `target`.
    void PointAt(const platform::Vec3& target, const platform::Vec3& from = {0.2F, 1.3F, 0.35F}) {
        hmd->Aim(POINTER, from, target);
    }
    /// Points the primary controller straight up: nothing is hit.
    void PointAtNothing() { PointAt({0.2F, 10.0F, 0.35F}); }

    /// Forgets the last interaction so that a test can see whether a call restarts the cooldown.
    void ForgetInteraction() { game->lastInteraction = -100.0F; }
    [[nodiscard]] bool InteractionRecordedNow() const { return game->lastInteraction == scene.GetTime(); }

    /// The three corner presses and the height press of one obstacle, each pointing at its point.
    platform::Node& PlaceObstacle(const platform::Vec3& c0, const platform::Vec3& c1,
                                  const platform::Vec3& c2) {
        for (const platform::Vec3& corner : {c0, c1, c2}) {
            PointAt(corner);
            obstacleManager->HandleObstaclePlacement(POINTER, MaskOf(FLOOR_LAYER));
        }
        return *obstacleManager->obstacles.back().Get();
    }

    /// The renderer whose material the obstacle manager switches.
    static platform::MeshRenderer& SwitchedRenderer(platform::Node& obstacle) {
        return *obstacle.GetComponentInChildren<platform::MeshRenderer>(true);
    }

    static std::shared_ptr<platform::Material> MakeMaterial(const char* name) {
        auto material = std::make_shared<platform::Material>();
        material->name = name;
        return material;
    }

    /// The obstacle shape: the root's scale spans a unit box over -1..0 x, 0..1 y, 0..1 z, whose collider
    /// and renderer sit on a direct child.
    void BuildBox(platform::Node& root, int layer, const platform::Vec3& rootScale) {
        root.SetLocalScale(rootScale);
        platform::Node& box = root.GetScene().CreateNode("Box", &root);
        box.SetLayer(layer);
        auto& collider = box.AddComponent<platform::BoxCollider>();
        collider.SetCenter({-0.5F, 0.5F, 0.5F});
        box.AddComponent<platform::MeshFilter>().SetMesh(platform::MakeBoxMesh());
        box.AddComponent<platform::MeshRenderer>().SetSharedMaterial(templateMaterial);
    }
};

}  // namespace roomevac::testing
