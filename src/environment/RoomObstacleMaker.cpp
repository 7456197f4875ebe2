/*
 * Turns a room model into obstacles and exit destinations, adding only what is not there yet. A
 * press on CreateObstaclesFromRoom sends one request; Update lets the room model deliver its
 * completions, and OnRoomModel converts the answer into a layout, applies it and reports the
 * counts. The list made pairs each generated box with its node, so repeating the run on the same
 * room does not duplicate an obstacle the user has moved. requestPending holds back further
 * presses until the answer arrives.
 */
#include "environment/RoomObstacleMaker.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/CharacterManager.h"
#include "core/ManagerCollection.h"
#include "core/ManagerQueries.h"
#include "environment/ObstacleManager.h"
#include "platform/scene/Log.h"
#include "ui/StatusTextManager.h"

namespace roomevac {

using Box = RoomObstacleLayout::Box;

namespace {

/// Rotations closer than about half a degree count as the same.
constexpr float SAME_ROTATION_DOT = 0.99999F;

void ShowError(const std::string& text) {
    platform::Log::Error(text);
    if (StatusTextManager* status = ManagerCollection::statusTextManager; status != nullptr) {
        status->ShowErrorMessage(text);
    }
}

/// "1 new exit", "2 new exits".
std::string NewCount(int count, const std::string& thing) {
    return std::to_string(count) + " new " + thing + (count == 1 ? "" : "s");
}

float HorizontalDistance(const platform::Vec3& a, const platform::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

void RoomObstacleMaker::CreateObstaclesFromRoom() {
    managers::RecordInteraction();
    if (!roomModel || !roomModel->IsAvailable()) {
        ShowError(NO_ROOM_MODEL);
        return;
    }
    if (requestPending) {
        return;  // the answer to the last press is on its way
    }
    // The callback holds a handle, not this, so an answer arriving after the component is gone
    // finds null and is dropped.
    const platform::Handle<RoomObstacleMaker> self(this);
    const bool accepted =
        roomModel->Request([self](const std::optional<std::vector<platform::RoomElement>>& elements) {
            if (RoomObstacleMaker* maker = self.Get()) {
                maker->OnRoomModel(elements);
            }
        });
    if (!accepted) {
        ShowError(ROOM_MODEL_FAILED);
        return;
    }
    // Set only once the request is accepted; after a refusal the next press can try again.
    requestPending = true;
}

void RoomObstacleMaker::Update() {
    if (roomModel) {
        roomModel->DeliverCompletions();
    }
}

void RoomObstacleMaker::OnRoomModel(const std::optional<std::vector<platform::RoomElement>>& elements) {
    // Cleared before the failure check, because a failed answer would otherwise block every later
    // press.
    requestPending = false;
    if (!elements.has_value()) {
        ShowError(ROOM_MODEL_FAILED);
        return;
    }
    RoomObstacleLayout::Settings settings;
    // The floor height is read when the answer arrives, not at the press; doorPlaneTolerance and
    // minWallPiece keep their defaults.
    settings.floorHeight = managers::FloorHeight();
    settings.wallThickness = wallThickness;
    settings.exitDistance = exitDistance;
    settings.clearance = clearance;
    const auto [obstacles, exits] = Apply(RoomObstacleLayout::FromElements(*elements, settings));
    const std::string text =
        "Obstacles from the room: " + NewCount(obstacles, "obstacle") + ", " + NewCount(exits, "exit");
    platform::Log::Info(text);
    if (StatusTextManager* status = ManagerCollection::statusTextManager; status != nullptr) {
        status->ShowSuccessMessage(text);
    }
}

std::pair<int, int> RoomObstacleMaker::Apply(const RoomObstacleLayout& layout) {
    std::pair<int, int> count{0, 0};
    if (ObstacleManager* obstacleManager = ManagerCollection::obstacleManager; obstacleManager != nullptr) {
        // Forget what the user has deleted since: it is made again below.
        const std::vector<platform::Node*> live = obstacleManager->GetObstacles();
        std::erase_if(made, [&live](const std::pair<Box, platform::NodeHandle>& entry) {
            return std::find(live.begin(), live.end(), entry.second.Get()) == live.end();
        });
        for (const Box& box : layout.obstacles) {
            if (Stands(box, *obstacleManager)) {
                continue;
            }
            platform::Node& node = obstacleManager->AddObstacle(box.position, box.rotation, box.scale);
            // The layout's box is remembered, not the node's current pose. If the user drags the
            // obstacle a metre away, the next run still matches this entry and adds nothing.
            made.emplace_back(box, platform::NodeHandle(node));
            ++count.first;
        }
    }
    if (CharacterManager* characters = ManagerCollection::characterManager; characters != nullptr) {
        for (const platform::Vec3& exit : layout.exits) {
            // Read again for each exit, so that one added earlier in this loop can count as
            // present for the next.
            const std::vector<platform::Vec3> present = characters->GetCurrentDestinations();
            const bool known = std::any_of(present.begin(), present.end(), [&](const platform::Vec3& dest) {
                return HorizontalDistance(dest, exit) <= characters->maxDestinationDeleteDistance;
            });
            if (!known) {
                characters->AddDestination(exit, false);
                ++count.second;
            }
        }
    }
    return count;
}

// Relies on Apply having pruned made first; a stale entry would keep a deleted obstacle from being
// made again.
bool RoomObstacleMaker::Stands(const Box& box, const ObstacleManager& obstacleManager) const {
    // Made by an earlier run and still there, wherever the user has moved it since.
    if (std::any_of(made.begin(), made.end(), [&](const auto& entry) { return SameBox(entry.first, box); })) {
        return true;
    }
    // Or an obstacle of the same place and size, as a loaded environment brings back.
    for (const platform::Node* obstacle : obstacleManager.GetObstacles()) {
        if (SameBox({obstacle->GetPosition(), obstacle->GetRotation(), obstacle->GetLocalScale()}, box)) {
            return true;
        }
    }
    return false;
}

bool RoomObstacleMaker::SameBox(const Box& a, const Box& b) const {
    // For unit quaternions the dot product is the cosine of half the angle between the rotations,
    // and q and -q mean the same rotation, hence the absolute value. The limit 0.99999 corresponds
    // to about 0.51 degrees.
    const float turn = std::fabs(a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y +
                                 a.rotation.z * b.rotation.z + a.rotation.w * b.rotation.w);
    return platform::Vec3::Distance(a.position, b.position) <= samePlaceTolerance &&
           platform::Vec3::Distance(a.scale, b.scale) <= samePlaceTolerance && turn >= SAME_ROTATION_DOT;
}

}  // namespace roomevac
