#pragma once

#include <array>
#include <vector>

#include "platform/math/Quat.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/scene/Node.h"

namespace roomevac {

/// The first two set-up steps: the floor height taken at the controller tip, then the optional
/// three-point alignment that places `alignmentTarget` (a model of the room) over the real room.
/// The floor node is the height reference of the whole system.
class AlignmentManager : public platform::Component {
public:
    // Scene settings.
    platform::NodeHandle floor;  ///< The virtual floor: a mesh renderer and a collider on the floor layer.
    std::vector<platform::NodeHandle> positionVisualizers;  ///< Markers of the collected points. [>= 3]
    platform::NodeHandle alignmentTarget;                   ///< The object the alignment places.
    platform::Vec3 alignmentTranslationOffset;  ///< Added to the second point, metres, world axes.
    platform::Vec3 alignmentRotationOffset;     ///< Euler degrees applied after the target is turned.
    float delayForFloorHiding = 5.0F;           ///< Seconds the floor's visual stays once set. [>= 0]
    /// The target's floor outline from its origin along its own +x and +z, metres; (0, 0): not known,
    /// and the first point is not checked against it.
    platform::Vec2 alignmentFootprint;
    /// Least horizontal distance between the second and the third point, metres; 0: not checked.
    float minAlignmentSpan = 0.0F;

    /// How three points would place the target.
    enum class Fit {
        good,            ///< The first point lies within the placed outline.
        pointsTooClose,  ///< The second and third point are closer than `minAlignmentSpan`.
        mirrored,  ///< The outline lies on the other side of the line from the second point to the third.
        outside,   ///< The first point lies outside the placed outline, not only mirrored.
        notLevel,  ///< The second and third point differ in height: the outline would tilt.
    };
    struct Pose {
        platform::Vec3 position;
        platform::Quat rotation;
    };

    // Run-time state.
    std::array<platform::Vec3, 3> alignmentPositions{};  ///< The collected points P0, P1, P2.
    int alignmentPositionsCollected = 0;                 ///< 0..3 while collecting; 4 once the alignment ran.
    bool floorHeightSet = false;                         ///< The floor step is over.
    bool performObjectAlignment = false;  ///< The object alignment is part of set-up; given by Init.

    /// Stores the flag; without object alignment the target node is destroyed at the end of the frame.
    void Init(bool performObjectAlignment);
    [[nodiscard]] bool GetFloorHeightSet() const { return floorHeightSet; }
    [[nodiscard]] platform::Node* GetFloor() const { return floor.Get(); }
    [[nodiscard]] int GetAlignmentPositionsCollected() const { return alignmentPositionsCollected; }
    /// The floor follows the controller tip (all three coordinates); an invalid tip changes nothing.
    void MoveFloorWithControllerTip(bool controller);
    /// Sets the floor where the controller tip is and ends the floor step.
    void AdjustFloorHeightToCurrentTip(bool controller);
    /// Sets the floor at (0, height, 0) without the user and ends the floor step.
    void SetFloorHeightTo(float height);
    /// Removes the floor's mesh renderer after `delay` seconds (0: at the end of the frame).
    void DestroyFloorVisuals(float delay);
    /// One primary press of the object alignment: the next point, or the alignment itself.
    void HandleAlignmentInput(bool controller);
    /// Where the target goes for the corner `origin` and the point `ahead` along its wall.
    [[nodiscard]] Pose AlignmentPose(const platform::Vec3& origin, const platform::Vec3& ahead) const;
    /// Whether `inside` (the first point), `origin` and `ahead` place the target over the room.
    [[nodiscard]] Fit CheckFit(const platform::Vec3& inside, const platform::Vec3& origin,
                               const platform::Vec3& ahead) const;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void DoAlignment();
    /// Tells the user why the points do not fit and goes back to the point to touch again.
    void RefuseAlignment(Fit fit);
};

}  // namespace roomevac
