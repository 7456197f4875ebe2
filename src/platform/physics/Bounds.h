#pragma once

#include "platform/math/Vec3.h"

namespace platform {

/// Axis-aligned box in world space, given by its centre and half sizes.
struct Bounds {
    Vec3 center;   ///< Middle of the box, metres.
    Vec3 extents;  ///< Half the size along each world axis, metres. [Limit: >= 0]

    [[nodiscard]] Vec3 GetMin() const { return center - extents; }
    [[nodiscard]] Vec3 GetMax() const { return center + extents; }
    [[nodiscard]] Vec3 GetSize() const { return extents * 2.0F; }
};

}  // namespace platform
