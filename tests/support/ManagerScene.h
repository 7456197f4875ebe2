#pragma once

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "alignment/AlignmentManager.h"
#include "characters/CharacterManager.h"
#include "core/GameManager.h"
#include "environment/FireManager.h"
#include "environment/ObstacleManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "support/FakeHmd.h"
#include "ui/StatusTextManager.h"

namespace roomevac::testing {

/// A scene with the managers of the interaction core on one node, a FakeHmd and the nodes their
/// settings refer to: a 20 m x 20 m floor at height 0 on FLOOR_LAYER, the head camera, the pointer marker,
/// the status, timer and message panels, one tooltip group, the creation-mode toggle and three alignment
/// markers. Settings may be changed before the first Tick, which runs the managers' start-up.
class ManagerScene {
public:
    static constexpr int FLOOR_LAYER = 8;
    static constexpr int OBSTACLE_LAYER = 9;
    static constexpr int FLOOR_MASK = 1 << FLOOR_LAYER;
    static constexpr int OBSTACLE_MASK = 1 << OBSTACLE_LAYER;
    /// A frame length that is exact in binary, so cooldown boundaries fall exactly on frames.
    static constexpr float FRAME = 0.125F;

    platform::Scene scene;
    GameManager* game = nullptr;
    AlignmentManager* alignment = nullptr;
    ObstacleManager* obstacles = nullptr;
    FireManager* fires = nullptr;
    CharacterManager* characters = nullptr;
    StatusTextManager* status = nullptr;
    FakeHmd* hmd = nullptr;

    platform::Node* floor = nullptr;
    platform::Node* floorPointer = nullptr;
    platform::Node* head = nullptr;  ///< The main camera at (0, 1.6, 0) looking along +z.
    platform::Node* canvas = nullptr;
    platform::TextLabel* statusLabel = nullptr;
    platform::Node* timerParent = nullptr;
    platform::TextLabel* timerLabel = nullptr;
    platform::Node* errorParent = nullptr;
    platform::TextLabel* errorLabel = nullptr;
    platform::Node* successParent = nullptr;
    platform::TextLabel* successLabel = nullptr;
    platform::Node* tooltips = nullptr;
    platform::Toggle* creationModeToggle = nullptr;
    platform::Node* alignmentTarget = nullptr;
    std::array<platform::Node*, 3> alignmentMarkers{};

    ManagerScene() {
        scene.Build([this] {
            floor = &scene.CreateNode("Floor");
            floor->SetLayer(FLOOR_LAYER);
            floor->AddComponent<platform::MeshRenderer>();
            auto& floorBox = floor->AddComponent<platform::BoxCollider>();
            floorBox.SetSize({20.0F, 0.02F, 20.0F});
            floorBox.SetCenter({0.0F, -0.01F, 0.0F});
            floorPointer = &scene.CreateNode("FloorPointer");
            head = &scene.CreateNode("Head");
            head->SetPosition({0.0F, 1.6F, 0.0F});
            head->AddComponent<platform::Camera>();

            canvas = &scene.CreateNode("StatusCanvas");
            statusLabel = &canvas->AddComponent<platform::TextLabel>();
            timerParent = &scene.CreateNode("Timer");
            timerLabel = &scene.CreateNode("TimerText", timerParent).AddComponent<platform::TextLabel>();
            timerParent->SetActive(false);
            errorParent = &scene.CreateNode("Error");
            errorLabel = &errorParent->AddComponent<platform::TextLabel>();
            errorParent->SetActive(false);
            successParent = &scene.CreateNode("Success");
            successLabel = &successParent->AddComponent<platform::TextLabel>();
            successParent->SetActive(false);
            tooltips = &scene.CreateNode("Tooltips");
            tooltips->SetActive(false);
            creationModeToggle = &scene.CreateNode("CreationModeToggle").AddComponent<platform::Toggle>();
            creationModeToggle->SetIsOnWithoutNotify(true);
            alignmentTarget = &scene.CreateNode("RoomModel");
            for (std::size_t i = 0; i < alignmentMarkers.size(); ++i) {
                alignmentMarkers[i] = &scene.CreateNode("AlignmentMarker");
                alignmentMarkers[i]->SetActive(false);
            }

            hmd = &scene.CreateNode("Device").AddComponent<FakeHmd>();
            platform::Node& managers = scene.CreateNode("Managers");
            game = &managers.AddComponent<GameManager>();
            alignment = &managers.AddComponent<AlignmentManager>();
            obstacles = &managers.AddComponent<ObstacleManager>();
            fires = &managers.AddComponent<FireManager>();
            characters = &managers.AddComponent<CharacterManager>();
            status = &managers.AddComponent<StatusTextManager>();
        });

        game->hmd = hmd;
        game->floorPointer = floorPointer;
        game->floorLayer = FLOOR_MASK;
        game->fireSpawnLayers = FLOOR_MASK | OBSTACLE_MASK;
        game->creationModeToggle = creationModeToggle;
        game->tooltipParents = {tooltips};

        alignment->floor = floor;
        alignment->alignmentTarget = alignmentTarget;
        for (platform::Node* marker : alignmentMarkers) {
            alignment->positionVisualizers.emplace_back(marker);
        }

        obstacles->obstacleLayer = OBSTACLE_MASK;
        obstacles->obstacleParent = &scene.CreateNode("ObstacleParent");
        obstacles->obstaclePrefab = {"Obstacle", [](platform::Node& root) {
                                         platform::Node& body = root.GetScene().CreateNode("Body", &root);
                                         body.SetLayer(OBSTACLE_LAYER);
                                         body.AddComponent<platform::BoxCollider>();
                                         body.AddComponent<platform::MeshRenderer>();
                                     }};
        obstacles->arcadePrefab = {"Arcade", nullptr};
        fires->fireParent = &scene.CreateNode("FireParent");
        fires->firePrefab = {"Fire", nullptr};

        status->canvas = canvas;
        status->text = statusLabel;
        status->timerParent = timerParent;
        status->errorParent = errorParent;
        status->errorText = errorLabel;
        status->successParent = successParent;
        status->successText = successLabel;

        // Right controller at the usual start pose, pointing ahead and down at the floor.
        hmd->Aim(true, {0.2F, 1.3F, 0.35F}, {0.2F, 0.0F, 1.5F});
        hmd->Aim(false, {-0.2F, 1.3F, 0.35F}, {-0.2F, 0.0F, 1.5F});
    }

    void Tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            scene.Tick(FRAME);
        }
    }
    /// Runs frames until the next frame is the first in which `cooldown` seconds have passed since the
    /// last interaction; the next Tick is then the first that accepts the control.
    /// A control that keeps restarting the cooldown would make this wait forever: it gives up after
    /// a cooldown's worth of frames and fails the test.
    void TickUntilCooldownPasses(float cooldown) {
        const int limit = static_cast<int>(cooldown / FRAME) + 2;
        for (int frames = 0; scene.GetTime() + FRAME - game->lastInteraction <= cooldown; ++frames) {
            if (frames == limit) {
                ADD_FAILURE() << "the cooldown of " << cooldown << " s kept being restarted";
                return;
            }
            Tick();
        }
    }
    [[nodiscard]] const std::string& StatusText() const { return statusLabel->text; }
};

}  // namespace roomevac::testing
