#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "environment/RoomObstacleLayout.h"
#include "platform/scene/Component.h"
#include "platform/scene/Handle.h"
#include "platform/xr/RoomModel.h"

namespace roomevac {

class ObstacleManager;

/// The set-up action "Obstacles from the room": asks the device's room model for the room and makes
/// ordinary obstacles from it (a box behind every stretch of wall between door frames and around every
/// piece of furniture) and an exit a little outside each door frame. What it made earlier and still
/// stands is not made again, nor is anything that already stands where it would go; what the user
/// deleted comes back with the next run of the action.
class RoomObstacleMaker : public platform::Component {
public:
    static constexpr const char* NO_ROOM_MODEL = "This headset offers no room model";
    static constexpr const char* ROOM_MODEL_FAILED = "The room model could not be read";

    // Scene settings.
    std::shared_ptr<platform::RoomModel> roomModel;  ///< The device's room model; none: the device has none.
    float wallThickness = 0.1F;  ///< Depth of a wall's obstacle behind the wall, metres. [Limit: > 0]
    /// Far enough that who arrives first stands clear of the door for those who follow.
    /// How far outside a door frame its exit lies, metres: people stop their stopping distance short of
    /// it, just outside the doorway. [Limit: >= 0]
    float exitDistance = 1.2F;
    /// How far the boxes stand clear of the room's own surfaces, so both can be drawn, metres. [>= 0]
    float clearance = 0.01F;
    float samePlaceTolerance =
        0.02F;  ///< An obstacle this close in place and size counts as the same, metres.

    // Run-time state.
    bool requestPending = false;  ///< The room model has been asked and has not answered yet.
    /// What the last runs made: the box and the obstacle node made for it.
    std::vector<std::pair<RoomObstacleLayout::Box, platform::NodeHandle>> made;

    /// The action: asks the room model; obstacles and exits follow when it answers, in a later frame.
    void CreateObstaclesFromRoom();

protected:
    /// Delivers the room model's answers: the maker is the model's one reader.
    void Update() override;

private:
    void OnRoomModel(const std::optional<std::vector<platform::RoomElement>>& elements);
    /// Makes what is missing of `layout`; the number of obstacles and of exits made.
    std::pair<int, int> Apply(const RoomObstacleLayout& layout);
    /// Made by an earlier run and still there, or an obstacle of the same place and size stands there.
    [[nodiscard]] bool Stands(const RoomObstacleLayout::Box& box,
                              const ObstacleManager& obstacleManager) const;
    [[nodiscard]] bool SameBox(const RoomObstacleLayout::Box& a, const RoomObstacleLayout::Box& b) const;
};

}  // namespace roomevac
