#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "persistence/CharacterData.h"
#include "persistence/ObstacleData.h"
#include "persistence/ParentData.h"
#include "platform/anchors/Uuid.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/storage/Json.h"

namespace roomevac {

/// The root record of a save file: the environment relative to the anchored node, and the UUID of the
/// spatial anchor that puts the anchored node back at its place in the room.
struct SaveData {
    // Limits of one file, checked before anything of it is built or rebuilt.
    /// A full file (MAX_OBSTACLES, MAX_CHARACTERS and MAX_DESTINATIONS entries) is about 500 KB in the
    /// compact form; this leaves room for indented files written by hand and refuses anything else
    /// before it is read.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t{2} * 1024 * 1024;
    /// The navigation mesh carves at most 2048 box pieces and a room-sized box takes up to eight.
    static constexpr std::size_t MAX_OBSTACLES = 256;
    /// The crowd grows with the people placed, and a few thousand still run within a frame; more than a
    /// room can hold is not an environment.
    static constexpr std::size_t MAX_CHARACTERS = 4096;
    /// Every person weighs every destination at the start of a run; a room has a handful of exits.
    static constexpr std::size_t MAX_DESTINATIONS = 64;
    /// Every person weighs every fire at the start of a run.
    static constexpr std::size_t MAX_FIRES = 64;
    /// Arcades carve the navigation mesh as obstacles do.
    static constexpr std::size_t MAX_ARCADES = 64;
    /// The anchor spot is touched in the room: its floor is within reach of it, metres.
    static constexpr float MAX_FLOOR_OFFSET = 10.0F;
    /// The records nest four deep; deeper text is not a save file.
    static constexpr std::size_t MAX_DEPTH = 8;

    std::vector<ObstacleData> obstacleData;    ///< One entry per obstacle, in the obstacle manager's order.
    std::vector<CharacterData> characterData;  ///< One entry per character, in the character manager's order.
    ParentData obstacleParentData;             ///< Pose of the obstacles' parent.
    ParentData characterParentData;            ///< Pose of the characters' parent.
    std::vector<platform::Vec3> destinations;  ///< Destinations in the anchored node's local space, in order.
    std::string anchorUUID;                    ///< 36 characters: lower-case hex digits in groups 8-4-4-4-12.
    /// Height of the floor in the anchored node's local space, metres: the anchor spot need not be on the
    /// floor. Optional: files written before it was kept have none.
    std::optional<float> floorHeight;
    /// The scenario of the run, optional (older files have none, older readers skip it): the fires in
    /// the anchored node's local space, and the arcades relative to `obstacleParent`.
    std::vector<platform::Vec3> fires;
    std::vector<ObstacleData> arcadeData;

    SaveData() = default;
    /// The six values in field order; the UUID is stored in its text form.
    SaveData(std::vector<ObstacleData> obstacleData, std::vector<CharacterData> characterData,
             ParentData obstacleParentData, ParentData characterParentData,
             std::vector<platform::Vec3> destinations, const platform::Uuid& anchorUUID);

    /// The file's object: "obstacleData", "characterData", "obstacleParentData", "characterParentData",
    /// "destinations", "anchorUUID", in this order, then the optional members that are set.
    [[nodiscard]] platform::Json ToJson() const;
    /// Reads the file's object; `where` (the file) starts every error message. Throws
    /// platform::JsonError for a missing or malformed member, also for an `anchorUUID` that is not a UUID.
    [[nodiscard]] static SaveData FromJson(const platform::Json& json, const std::string& where);

    /// The floor's height in the anchored node's local space: `floorHeight`, else that of the
    /// destinations (each was put on the floor when it was added); none when the file has neither.
    [[nodiscard]] std::optional<float> FloorHeight() const;
    /// The fires' floor positions (x, z) in the file's frame, that of the anchored node.
    [[nodiscard]] std::vector<platform::Vec2> FloorFires() const;

    /// Throws platform::JsonError, starting with `where`, when the record holds more entries of a
    /// kind than a file may.
    void CheckLimits(const std::string& where) const;

    bool operator==(const SaveData&) const = default;
};

}  // namespace roomevac
