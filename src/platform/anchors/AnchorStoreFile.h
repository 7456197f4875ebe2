#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anchors/AnchorPose.h"
#include "platform/anchors/Uuid.h"

namespace platform {

/// One anchor of the local store: its UUID and its pose in room coordinates.
struct StoredAnchor {
    Uuid uuid;
    AnchorPose roomPose;

    bool operator==(const StoredAnchor&) const = default;
};

/// The text of the local anchor store: {"anchors": [{"uuid", "position", "rotation"}, ...]}.
class AnchorStoreFile {
public:
    /// About 150 bytes an anchor: room for MAX_ANCHORS and hand-written indentation.
    static constexpr std::size_t MAX_FILE_BYTES = std::size_t{1024} * 1024;
    /// One anchor per save file; far more than anyone keeps.
    static constexpr std::size_t MAX_ANCHORS = 4096;
    /// The store nests three deep.
    static constexpr std::size_t MAX_DEPTH = 8;

    /// Reads the store's text; `where` (the file) starts every error message, followed by the member.
    /// Throws JsonError for a malformed value: not JSON, a missing or duplicate member, a UUID that
    /// does not parse, a number that is not finite, a rotation that is zero, too many anchors.
    [[nodiscard]] static std::vector<StoredAnchor> Parse(std::string_view text, const std::string& where);
    /// The compact text of `anchors`; Parse reads it back to the same values.
    [[nodiscard]] static std::string Write(const std::vector<StoredAnchor>& anchors);
};

}  // namespace platform
