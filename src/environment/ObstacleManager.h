#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"
#include "platform/scene/Template.h"

namespace roomevac {

/// Box obstacles built from three floor corners and a pointed height, their edit mode (move and turn
/// with the thumbsticks), deletion and looks; also the arcades dropped onto the floor in demo mode.
///
/// The obstacle template's root is the obstacle: its local scale is (front edge, height, side edge),
/// its origin the front right corner, and its unit box spans -1..0 in x, 0..1 in y and 0..1 in z. Its
/// pickable collider sits on a direct child of the root; the first box collider in the tree is the
/// turning pivot and the first mesh renderer in the tree is the one whose material is switched.
class ObstacleManager : public platform::Component {
public:
    // Scene settings.
    int obstacleLayer = 0;  ///< Layer mask of the obstacles' colliders (pointing).
    platform::NodeHandle
        obstacleHeightCube;               ///< Box shown in the height step; the ray reads the height on it.
    int obstacleHeightCubeLayer = 0;      ///< Layer mask of the height cube's collider.
    platform::NodeHandle obstacleParent;  ///< Parent of every obstacle and arcade.
    std::vector<platform::NodeHandle>
        positionVisualizers;                  ///< Corner markers; entry i marks corner i. [>= 3]
    platform::Template obstaclePrefab;        ///< Obstacle template.
    platform::Template arcadePrefab;          ///< Arcade template.
    float obstacleTranslationSpeed = 1.0F;    ///< Edit movement at full deflection, metres per second.
    float obstacleRotationSpeed = 100.0F;     ///< Edit turning at full deflection, degrees per second.
    float obstacleDeleteDestroyDelay = 2.0F;  ///< Seconds from deleting an obstacle to destroying it. [>= 0]
    std::shared_ptr<platform::Material> obstacleMaterialDefault;   ///< Normal look (creation mode).
    std::shared_ptr<platform::Material> obstacleMaterialEditMode;  ///< Look of the obstacle being edited.
    std::shared_ptr<platform::Material>
        obstacleMaterialDeleted;  ///< Look of a deleted obstacle until destroyed.
    std::shared_ptr<platform::Material>
        obstacleMaterialMask;  ///< Look of every obstacle outside creation mode.

    // Run-time state.
    /// Collected corners in world space: 0 front left, 1 front right, 2 back right.
    std::array<platform::Vec3, 3> obstaclePositions{};
    int obstaclePositionsCollected = 0;  ///< Corners collected so far. [0..3]
    std::vector<platform::NodeHandle>
        obstacles;                        ///< Obstacle roots in creation order (recreated ones appended).
    platform::NodeHandle obstacleToEdit;  ///< Obstacle in edit mode; none outside edit mode.
    std::vector<platform::NodeHandle> arcades;  ///< Arcades in placement order.

    // Placement.
    /// One primary press of obstacle placement: the next corner, or the height once three are collected.
    void HandleObstaclePlacement(bool pointerController, int floorLayer);
    /// Height step, every frame: the newest obstacle's height follows the ray's hit on the height cube.
    void UpdateNewObstacleHeight(platform::Node* visualizer, bool pointerController);
    /// The height cube is shown (the height step is under way).
    [[nodiscard]] bool GetHeightAdjustmentInProgress() const;
    /// At least one corner of a new obstacle has been collected.
    [[nodiscard]] bool GetCreationInProgress() const;
    /// Back to the first corner: hides the height cube and the corner markers, shows prompt 0.
    void RestartObstaclePlacement();

    // Picking and editing.
    /// Node of the first collider of `obstacleLayer` on the controller ray, or nullptr.
    [[nodiscard]] platform::Node* GetObstacleHitByRay(bool pointerController) const;
    void EnterObstacleEditMode(platform::Node* obstacle);
    void ExitObstacleEditMode();
    /// `obstacleToEdit` refers to a live node.
    [[nodiscard]] bool GetEditModeActive() const;
    /// Edit mode, every frame: left stick moves over the floor, right stick turns about the pivot.
    void HandleObstacleEditInput();
    /// Shows the deleted look and destroys the node after the delay (end of frame when `instant`).
    void DeleteObstacle(platform::Node* obstacle, bool instant);
    /// Default look for creation mode (true), mask look otherwise (false). Arcades keep theirs.
    void SetObstacleVisibility(bool visibility);

    // Save and load.
    /// The live obstacle roots in list order (a copy).
    [[nodiscard]] std::vector<platform::Node*> GetObstacles() const;
    /// A template copy below `obstacleParent` with the given local pose, appended to `obstacles`.
    void RecreateObstacle(const platform::Vec3& localPos, const platform::Quat& localRot,
                          const platform::Vec3& localScale);
    /// A template copy below `obstacleParent` at a world pose with the given local scale (front edge,
    /// height, side edge), appended to `obstacles` with the look of the present mode: what the
    /// placement makes, shaped by other means.
    platform::Node& AddObstacle(const platform::Vec3& position, const platform::Quat& rotation,
                                const platform::Vec3& localScale);
    /// Destroys every obstacle at once and every arcade, and forgets placement and edit state.
    void RemoveAllObstaclesAndArcades();

    // Arcades.
    /// Places one arcade at the pointed floor spot, turned horizontally towards the head.
    void HandleArcadePlacement(bool pointerController, int floorLayer);
    /// Builds an arcade from saved local pose values below `obstacleParent`.
    void RecreateArcade(const platform::Vec3& localPos, const platform::Quat& localRot,
                        const platform::Vec3& localScale);
    /// Destroys every arcade (end of frame) and empties the list.
    void RemoveAllArcades();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void CreateObstacle();
    /// Shapes `go` so that its box covers the three corners: scale from the edges, +x along the front edge.
    static void ApplyCubeTransformations(platform::Node& go, const platform::Vec3& pos0,
                                         const platform::Vec3& pos1, const platform::Vec3& pos2);
    /// Local y scale of the newest obstacle; nothing when the list is empty.
    void SetCurrentObstacleHeight(float height);
    /// Gives the obstacle's switched mesh renderer (the first in its tree) `material`.
    static void SetObstacleMaterial(platform::Node& obstacle,
                                    const std::shared_ptr<platform::Material>& material);
};

}  // namespace roomevac
