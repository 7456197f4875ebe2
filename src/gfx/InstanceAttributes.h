#pragma once

#include <cstddef>

namespace gfx {

/// Points the per-copy attributes of the bound vertex array at the bound array buffer, from copy
/// `first`: MeshInstance at locations 4-8 (model matrix, colour), SkinInstance at 4-5 (colour, palette).
void PointMeshInstances(std::size_t first);
void PointSkinInstances(std::size_t first);

}  // namespace gfx
