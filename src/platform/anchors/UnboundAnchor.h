#pragma once

#include <cstdint>

#include "platform/anchors/Uuid.h"

namespace platform {

/// A stored anchor found by a load request and not yet bound to a handle. A plain value; the service
/// that found it knows it by its id.
class UnboundAnchor {
public:
    UnboundAnchor() = default;
    UnboundAnchor(std::uint64_t id, const Uuid& uuid) : id(id), uuid(uuid) {}

    [[nodiscard]] std::uint64_t GetId() const { return id; }
    [[nodiscard]] const Uuid& GetUuid() const { return uuid; }

    bool operator==(const UnboundAnchor&) const = default;

private:
    std::uint64_t id = 0;  ///< Unique within the service that found it; 0 is never used.
    Uuid uuid;
};

}  // namespace platform
