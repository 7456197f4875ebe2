#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "app/runner/RunReport.h"
#include "content/Materials.h"
#include "content/PassthroughRoom.h"
#include "content/PassthroughRoomModel.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Scene.h"
#include "platform/xr/RoomModel.h"

namespace roomevac::testing {

/// The stand-in room as a person walking in it meets it: its walls (0.1 m thick outside the inner
/// faces, open at the doors) and the footprints of its furniture.
class StandInRoom {
public:
    static constexpr float WALL = 0.1F;
    static constexpr float MIN_X = PassthroughRoom::MIN_X;
    static constexpr float MAX_X = PassthroughRoom::MIN_X + PassthroughRoom::WIDTH;
    static constexpr float MIN_Z = PassthroughRoom::MIN_Z;
    static constexpr float MAX_Z = PassthroughRoom::MIN_Z + PassthroughRoom::DEPTH;

    StandInRoom() {
        platform::Node& room = PassthroughRoom::Build(scene, {}, Materials::Create());
        for (const platform::RoomElement& element : PassthroughRoomModel(scene, room).ReadElements()) {
            if (element.box.has_value()) {
                furniture.push_back(element);
            }
        }
    }

    [[nodiscard]] static bool Inside(const platform::Vec3& p) {
        return p.x > MIN_X && p.x < MAX_X && p.z > MIN_Z && p.z < MAX_Z;
    }
    [[nodiscard]] static bool InDoor(const platform::Vec3& p) {
        const float half = PassthroughRoom::DOOR_WIDTH / 2.0F;
        return (p.x < 0.0F && std::fabs(p.z - PassthroughRoom::LEFT_DOOR_Z) < half) ||
               (p.x > 0.0F && std::fabs(p.z - PassthroughRoom::RIGHT_DOOR_Z) < half);
    }
    [[nodiscard]] static bool InWall(const platform::Vec3& p) {
        const bool inOuter =
            p.x > MIN_X - WALL && p.x < MAX_X + WALL && p.z > MIN_Z - WALL && p.z < MAX_Z + WALL;
        return inOuter && !Inside(p) && !InDoor(p);
    }
    /// The piece of furniture whose footprint holds `p`, or none.
    [[nodiscard]] const platform::RoomElement* FurnitureAt(const platform::Vec3& p) const {
        for (const platform::RoomElement& piece : furniture) {
            const platform::Vec3 local = piece.pose.rotation.Inverse() * (p - piece.pose.position);
            const auto& box = *piece.box;
            if (local.x > box.offset.x && local.x < box.offset.x + box.extent.x && local.z > box.offset.z &&
                local.z < box.offset.z + box.extent.z) {
                return &piece;
            }
        }
        return nullptr;
    }

    /// Expects every character of `report` to start inside the room, arrive outside it, never stand in
    /// a wall or a piece of furniture, and leave the room only through a door. Returns how many left
    /// through the left and through the right door.
    [[nodiscard]] std::array<int, 2> ExpectEveryoneLeavesThroughADoor(const RunReport& report) const {
        std::array<int, 2> throughDoor{};
        for (std::size_t i = 0; i < report.characters.size(); ++i) {
            SCOPED_TRACE("character " + std::to_string(i));
            const RunReport::CharacterRecord& character = report.characters[i];
            EXPECT_TRUE(character.arrived);
            if (character.trajectory.empty()) {
                ADD_FAILURE() << "no trajectory";
                continue;
            }
            EXPECT_TRUE(Inside(character.trajectory.front().position));
            EXPECT_FALSE(Inside(character.position));
            EXPECT_FALSE(InWall(character.position));
            for (std::size_t k = 0; k < character.trajectory.size(); ++k) {
                const platform::Vec3& p = character.trajectory[k].position;
                if (InWall(p) || FurnitureAt(p) != nullptr) {
                    ADD_FAILURE() << "in a wall or a piece of furniture at " << p.x << ", " << p.z;
                    break;
                }
                if (k > 0 && Inside(character.trajectory[k - 1].position) && !Inside(p)) {
                    EXPECT_TRUE(InDoor(p)) << "left the room at " << p.x << ", " << p.z;
                    ++throughDoor.at(p.x < 0.0F ? 0 : 1);
                }
            }
        }
        return throughDoor;
    }

private:
    platform::Scene scene;
    std::vector<platform::RoomElement> furniture;
};

}  // namespace roomevac::testing
