#pragma once

#include <cstddef>

namespace platform {

/// A hand or controller side.
enum class XrSide { left, right };

/// 0 for left, 1 for right: the index of a side in per-side arrays.
constexpr std::size_t SideIndex(XrSide side) {
    return side == XrSide::right ? 1 : 0;
}

}  // namespace platform
