#pragma once

#include <array>
#include <vector>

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

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void DoAlignment();
};

}  // namespace roomevac
